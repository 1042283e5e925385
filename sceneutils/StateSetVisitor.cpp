/*
 * Each overload hands over its node's own state set first and then goes down by itself: a group
 * sends the visitor into its children, a geode goes through its drawables directly.
 */
#include "sceneutils/StateSetVisitor.h"

#include <osg/Geode>

namespace quorvis
{
namespace sceneutils
{

StateSetVisitor::StateSetVisitor() : osg::NodeVisitor(TRAVERSE_NONE) {}

StateSetVisitor::~StateSetVisitor() = default;

void StateSetVisitor::apply(osg::Group& group)
{
    if (osg::StateSet* stateSet = group.getStateSet())
        apply(*stateSet);
    for (unsigned int i = 0; i < group.getNumChildren(); ++i)
        group.getChild(i)->accept(*this);
}

void StateSetVisitor::apply(osg::Geode& geode)
{
    if (osg::StateSet* stateSet = geode.getStateSet())
        apply(*stateSet);
    for (unsigned int i = 0; i < geode.getNumDrawables(); ++i)
    {
        osg::Drawable* drawable = geode.getDrawable(i);
        if (drawable && drawable->getStateSet())
            apply(*drawable->getStateSet());
    }
}

// Also takes drawables placed straight under a group, since OSG's default overloads for them end
// here.
void StateSetVisitor::apply(osg::Node& node)
{
    if (osg::StateSet* stateSet = node.getStateSet())
        apply(*stateSet);
    traverse(node);
}

} // namespace sceneutils
} // namespace quorvis
