/*
 * Replaces single-child LODs whose range check can never hide anything with plain groups. The
 * traversal carries the range of the nearest enclosing LOD and records candidates with their
 * parents; the graph is changed only afterwards, so no child list changes while it is being
 * walked.
 */
#include "sceneutils/FlattenUselessLODs.h"

#include <osg/LOD>
#include <osg/Notify>

#include <algorithm>

namespace quorvis
{
namespace sceneutils
{

FlattenUselessLODs::FlattenUselessLODs(float minimum, float maximum)
    : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN), enclosingMinimum(minimum), enclosingMaximum(maximum)
{
}

FlattenUselessLODs::~FlattenUselessLODs() = default;

void FlattenUselessLODs::process(osg::Node* node, float minimum, float maximum)
{
    if (!node)
        return;
    FlattenUselessLODs visitor(minimum, maximum);
    node->accept(visitor);
    visitor.replaceRecorded();
}

void FlattenUselessLODs::apply(osg::LOD& lod)
{
    const float a = enclosingMinimum, b = enclosingMaximum;
    if (lod.getNumRanges() == 1 && lod.getNumChildren() == 1)
    {
        const float lo = lod.getMinRange(0), hi = lod.getMaxRange(0);
        enclosingMinimum = lo;
        enclosingMaximum = hi;
        const osg::NodePath& path = getNodePath();
        // The LOD is useless when its range covers the enclosing one: 0 to 5000 inside 0 to 1000
        // always passes, 0 to 500 does not. A path of length one means there is no parent to put a
        // group into.
        if (path.size() > 1 && a >= lo && hi >= b)
        {
            osg::Node* parent = path[path.size() - 2];
            Reached& record = reached[&lod];
            // A parent reached by several routes is recorded once, as its child can be replaced
            // only once.
            if (uselessLODs.insert({parent, &lod}).second)
                record.parents.push_back(parent);
            // The longest path counts, so a shared LOD still sorts below the LODs above it.
            record.depth = std::max(record.depth, path.size());
        }
        lod.getChild(0)->accept(*this);
    }
    else
    {
        for (unsigned int i = 0; i < lod.getNumRanges(); ++i)
        {
            enclosingMinimum = lod.getMinRange(i);
            enclosingMaximum = lod.getMaxRange(i);
            if (i < lod.getNumChildren())
                lod.getChild(i)->accept(*this);
        }
    }
    // Restored so that the next sibling is compared with the range around this LOD, not with one
    // inside it.
    enclosingMinimum = a;
    enclosingMaximum = b;
}

void FlattenUselessLODs::replaceRecorded()
{
    std::vector<std::pair<osg::LOD*, Reached>> deepestFirst(reached.begin(), reached.end());
    // With one useless LOD inside another, the outer one must still hold the inner when that is
    // replaced; outer first would empty it, and the inner replacement would fail.
    std::stable_sort(deepestFirst.begin(), deepestFirst.end(),
                     [](const auto& a, const auto& b) { return a.second.depth > b.second.depth; });
    for (const auto& [lod, record] : deepestFirst)
        replace(*lod, record.parents);
    uselessLODs.clear();
    reached.clear();
}

void FlattenUselessLODs::replace(osg::LOD& lod, const std::vector<osg::Node*>& parents)
{
    if (lod.getNumChildren() == 0)
        return;
    // Replacing the LOD in its last parent could destroy it while it is still used below.
    const osg::ref_ptr<osg::LOD> keptAlive = &lod;
    const osg::ref_ptr<osg::Node> child = lod.getChild(0);
    bool replacedEverywhere = true;
    // A shared LOD gives each parent a group of its own, all sharing the child.
    for (osg::Node* parentNode : parents)
    {
        osg::Group* parent = parentNode->asGroup();
        // Copying the LOD as a group keeps its name, mask and state set but drops the ranges. The
        // copy brings its children along, so they are cleared before the one child is added.
        osg::ref_ptr<osg::Group> group = new osg::Group(lod, osg::CopyOp::SHALLOW_COPY);
        group->removeChildren(0, group->getNumChildren());
        group->addChild(child);
        if (!parent || !parent->replaceChild(&lod, group))
        {
            OSG_WARN << "FlattenUselessLODs: the LOD \"" << lod.getName()
                     << "\" is no longer a child of its parent; it stays there" << std::endl;
            group->removeChildren(0, group->getNumChildren());
            replacedEverywhere = false;
        }
    }
    // If a replacement failed, that parent still shows the LOD, which therefore keeps its child.
    if (replacedEverywhere)
        lod.removeChildren(0, lod.getNumChildren());
}

} // namespace sceneutils
} // namespace quorvis
