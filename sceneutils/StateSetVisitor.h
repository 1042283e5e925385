// Hands the state set of every node and every drawable of a subgraph to one operation.
#pragma once

#include <osg/NodeVisitor>

namespace osg
{
class StateSet;
}

namespace quorvis
{
namespace sceneutils
{

// Walks the children itself (traversal mode NONE), so every child is reached: inactive switch children and
// every LOD range included; only node masks can skip one. A node's own state set comes before those of its
// children and drawables; a shared state set is handed over once for every place that refers to it.
class StateSetVisitor : public osg::NodeVisitor
{
public:
    StateSetVisitor();
    ~StateSetVisitor() override;

    void apply(osg::Group& group) override;
    void apply(osg::Geode& geode) override;
    void apply(osg::Node& node) override;
    virtual void apply(osg::StateSet& stateSet) = 0;
};

} // namespace sceneutils
} // namespace quorvis
