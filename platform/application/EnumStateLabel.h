// HUD labels: a text at a window position, and a label that steps through a list of named states.
#pragma once

#include <QString>

#include <osg/Vec4>

#include <functional>
#include <vector>

namespace quorvis
{
namespace application
{
namespace hud
{

// Window pixels from the top left, as Qt's painter counts.
struct TextLabel
{
    int x = 0;
    int y = 0;
    QString text;
};

} // namespace hud

// The shown text is the current state's. Main thread only.
class EnumStateLabel
{
public:
    struct State
    {
        QString text;
        bool flag = false;
        osg::Vec4 colour;
    };

    EnumStateLabel(const QString& text, bool flag, const osg::Vec4& colour);

    void addState(const QString& text, bool flag, const osg::Vec4& colour);
    // The next state, after the last the first; tells the listener.
    void changeState();
    // That state; an index outside the states is ignored. Tells the listener when the state changes.
    void setEnumState(int state);
    int getEnumState() const { return current; }
    int getNumStates() const { return int(states.size()); }
    bool getFlag() const { return states[current].flag; }
    const osg::Vec4& getColour() const { return states[current].colour; }

    // Replaces the current state's text (labels with one state carry changing texts this way).
    void setText(const QString& text);
    hud::TextLabel& getTextLabel() { return label; }
    const hud::TextLabel& getTextLabel() const { return label; }

    // Called with the new state index after each change.
    void setListener(std::function<void(int)> onChange) { listener = std::move(onChange); }

private:
    void show(int state);

    std::vector<State> states;
    int current = 0;
    hud::TextLabel label;
    std::function<void(int)> listener;
};

} // namespace application
} // namespace quorvis
