// Replaces LODs that can never switch by plain groups.
#pragma once

#include <osg/NodeVisitor>

#include <map>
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
// recorded during the traversal and replaced afterwards, deepest first so that an LOD inside another is
// replaced while its parent still holds it, in each parent it was reached through, by a group that keeps
// the LOD's name, state, callbacks and descriptions. The top node is never replaced (it has no parent
// here). A parent that no longer holds its LOD keeps what it has, with a warning, and the LOD its child.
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
    struct Reached
    {
        std::vector<osg::Node*> parents; // in traversal order, each once
        std::size_t depth = 0;           // the deepest node path it was reached at
    };
    // Puts a group with the LOD's child in the place of `lod` in each parent.
    static void replace(osg::LOD& lod, const std::vector<osg::Node*>& parents);

    float enclosingMinimum;
    float enclosingMaximum;
    std::set<std::pair<osg::Node*, osg::LOD*>> uselessLODs;
    std::map<osg::LOD*, Reached> reached;
};

} // namespace sceneutils
} // namespace quorvis
