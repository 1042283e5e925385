/*
 * Keeps the shown text equal to the current state's text, with both ways of changing state ending
 * in show.
 */
#include "platform/application/EnumStateLabel.h"

namespace quorvis
{
namespace application
{

EnumStateLabel::EnumStateLabel(const QString& text, bool flag, const osg::Vec4& colour)
{
    // This first entry keeps the list from being empty, which the modulo in changeState relies on.
    addState(text, flag, colour);
    label.text = text;
}

void EnumStateLabel::addState(const QString& text, bool flag, const osg::Vec4& colour)
{
    states.push_back({text, flag, colour});
}

void EnumStateLabel::changeState()
{
    // With three states, state 2 leads to (2 + 1) % 3 = 0.
    show((current + 1) % int(states.size()));
}

void EnumStateLabel::setEnumState(int state)
{
    if (state >= 0 && state < int(states.size()) && state != current)
        show(state);
}

void EnumStateLabel::setText(const QString& text)
{
    states[current].text = text;
    label.text = text;
}

void EnumStateLabel::show(int state)
{
    current = state;
    label.text = states[current].text;
    if (listener)
        listener(current);
}

} // namespace application
} // namespace quorvis
