// Replaces LODs that can never switch by plain groups.
#pragma once

#include <osg/NodeVisitor>

#include <set>
#include <utility>
#include <vector>

namespace osg
{
class LOD;
}

namespace quorvis
{
namespace sceneutils
{

// An LOD with one child and one range covering the whole range in which it can be seen (the enclosing
// ranges of the LODs above it, starting from the range given) always shows its child. Such LODs are
// recorded during the traversal and replaced afterwards, innermost first, each by a group that keeps the
// LOD's name, state, callbacks and descriptions. The top node is never replaced (it has no parent here).
class FlattenUselessLODs : public osg::NodeVisitor
{
public:
    FlattenUselessLODs(float minimum, float maximum);
    ~FlattenUselessLODs() override;

    static void process(osg::Node* node, float minimum, float maximum);

    void apply(osg::LOD& lod) override;

    // Replaces the recorded LODs; the record is emptied.
    void replaceRecorded();

private:
    float enclosingMinimum;
    float enclosingMaximum;
    std::set<std::pair<osg::Node*, osg::LOD*>> uselessLODs;
    std::vector<std::pair<osg::Node*, osg::LOD*>> inTraversalOrder;
};

} // namespace sceneutils
} // namespace quorvis
