/*
 * Runs a chain of passes over one graph, where earlier ones prepare later ones: copying shared
 * nodes lets transforms be flattened for each place, and dissolving small groups brings geodes and
 * LODs together for merging. The two visitors here queue the nodes they find and change them after
 * the walk, so that child lists stay intact while being walked. Merging sibling LODs may also
 * happen during the walk, but only once the group's own children have been visited.
 */
#include "sceneutils/OptimizeBatches.h"

#include "sceneutils/FlattenUselessLODs.h"

#include <osg/LOD>
#include <osg/Notify>
#include <osgUtil/Optimizer>

#include <list>
#include <map>
#include <typeinfo>
#include <vector>

namespace quorvis
{
namespace sceneutils
{

namespace
{

// Gives every extra parent of a shared node its own deep copy, so that transforms above can be flattened.
class MyCopySharedSubgraphsVisitor : public osgUtil::BaseOptimizerVisitor
{
public:
    explicit MyCopySharedSubgraphsVisitor(osgUtil::Optimizer* optimizer)
        : osgUtil::BaseOptimizerVisitor(optimizer, osgUtil::Optimizer::COPY_SHARED_NODES)
    {
    }

    void apply(osg::Node& node) override
    {
        if (node.getNumParents() > 1 && isOperationPermissibleForObject(&node))
            sharedNodes.insert(&node);
        traverse(node);
    }
    // Drawables shared between geodes are copied with their geodes, not on their own.
    void apply(osg::Drawable&) override {}

    void copySharedNodes()
    {
        OSG_INFO << "Shared node " << sharedNodes.size() << std::endl;
        for (osg::Node* node : sharedNodes)
        {
            osg::ref_ptr<osg::Node> keep(node);
            OSG_INFO << "   No parents " << node->getNumParents() << std::endl;
            // Counting down keeps the remaining indexes valid while replaceChild shortens the
            // parent list. With three parents, indexes 2 and 1 get copies and parent 0 keeps the
            // original, so the raw pointers in the set stay valid.
            for (unsigned int i = node->getNumParents(); i-- > 1;)
            {
                if (i >= node->getNumParents())
                    continue;
                osg::ref_ptr<osg::Node> copy = static_cast<osg::Node*>(node->clone(
                    osg::CopyOp(osg::CopyOp::DEEP_COPY_NODES | osg::CopyOp::DEEP_COPY_DRAWABLES |
                                osg::CopyOp::DEEP_COPY_ARRAYS | osg::CopyOp::DEEP_COPY_PRIMITIVES)));
                node->getParent(i)->replaceChild(node, copy);
            }
        }
        sharedNodes.clear();
    }

private:
    std::set<osg::Node*> sharedNodes;
};

bool isPlainGroup(const osg::Node& node)
{
    // typeid matches the exact class: a transform, LOD or switch is also a Group but has behaviour
    // that dissolving would lose.
    return typeid(node) == typeid(osg::Group);
}

using RangeList = osg::LOD::RangeList;

// Merges sibling LODs (exact type, one parent) that switch over the same ranges into one LOD "new lod".
void mergeSiblingLODs(osg::Group& group)
{
    std::map<RangeList, std::vector<osg::ref_ptr<osg::LOD>>> byRanges;
    for (unsigned int i = 0; i < group.getNumChildren(); ++i)
    {
        osg::Node* child = group.getChild(i);
        // An LOD with a second parent is left out, because its children are taken away below and
        // the other parent would lose them too.
        if (typeid(*child) == typeid(osg::LOD) && child->getNumParents() == 1)
        {
            osg::LOD* lod = static_cast<osg::LOD*>(child);
            byRanges[lod->getRangeList()].push_back(lod);
        }
    }
    for (auto& [ranges, lods] : byRanges)
    {
        if (lods.size() < 2)
            continue;
        osg::ref_ptr<osg::LOD> merged = new osg::LOD;
        merged->setName("new lod");
        merged->setRangeMode(lods.front()->getRangeMode());
        merged->setCenterMode(osg::LOD::USER_DEFINED_CENTER);
        group.addChild(merged);
        osg::BoundingSphere bound;
        for (unsigned int i = 0; i < ranges.size(); ++i)
        {
            // Level i collects child i of each LOD that has one. Two LODs with ranges 0-100 and
            // 100-500 become one LOD with two groups of two children.
            osg::ref_ptr<osg::Group> level = new osg::Group;
            merged->addChild(level, ranges[i].first, ranges[i].second);
            for (const osg::ref_ptr<osg::LOD>& lod : lods)
                if (i < lod->getNumChildren())
                    level->addChild(lod->getChild(i));
            bound.expandBy(level->getBound());
        }
        merged->setCenter(bound.center());
        merged->setRadius(bound.radius());
        for (const osg::ref_ptr<osg::LOD>& lod : lods)
        {
            group.removeChild(lod.get());
            lod->removeChildren(0, lod->getNumChildren());
        }
    }
}

// Dissolves small plain groups into their parents, children first. Groups that carry anything of their own
// (state, callbacks, a node mask, a name, descriptions) are kept: dissolving them would change the drawing
// or lose a name that must survive.
class UnspatializeSmallAreas : public osg::NodeVisitor
{
public:
    explicit UnspatializeSmallAreas(double radius) : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN), radius(radius)
    {
    }

    void apply(osg::Group& group) override
    {
        traverse(group);
        // The test is strict: with radius 50 a bound of 49 passes and one of 50 does not. An empty
        // group has a bound radius of -1 and passes as well.
        if (!isPlainGroup(group) || !(radius > group.getBound().radius()))
            return;
        if (group.getNumParents() == 1 && carriesNothing(group))
        {
            osg::Group* parent = group.getParent(0);
            // Under an LOD or switch a child's position selects its range or state, so moving
            // several children up there would break the pairing.
            if (parent->asTransform() || isPlainGroup(*parent))
                groupsToDissolve.push_back(&group);
        }
        mergeSiblingLODs(group);
    }

    void dissolveQueuedGroups()
    {
        for (const osg::ref_ptr<osg::Group>& group : groupsToDissolve)
        {
            // A group reached by two paths is queued twice; the first entry has already taken it
            // from its parent.
            if (group->getNumParents() == 0)
                continue;
            osg::ref_ptr<osg::Group> parent = group->getParent(0);
            std::vector<osg::ref_ptr<osg::Node>> children;
            for (unsigned int i = 0; i < group->getNumChildren(); ++i)
                children.push_back(group->getChild(i));
            group->removeChildren(0, group->getNumChildren());
            parent->removeChild(group.get());
            for (const osg::ref_ptr<osg::Node>& child : children)
                parent->addChild(child);
            // LODs from different dissolved groups may only now have become siblings.
            mergeSiblingLODs(*parent);
        }
        groupsToDissolve.clear();
    }

private:
    static bool carriesNothing(const osg::Group& group)
    {
        return !group.getStateSet() && !group.getUpdateCallback() && !group.getEventCallback() &&
               !group.getCullCallback() && group.getNodeMask() == 0xffffffff && group.getName().empty() &&
               group.getDescriptions().empty();
    }

    std::list<osg::ref_ptr<osg::Group>> groupsToDissolve;
    double radius;
};

void unspatialize(osg::Node* node, double radius)
{
    UnspatializeSmallAreas visitor(radius);
    // Merging LODs moves their children from an LOD into plain level groups, so a small group that
    // could not be dissolved in the first round can be in the second.
    for (int round = 0; round < 2; ++round)
    {
        node->accept(visitor);
        visitor.dissolveQueuedGroups();
    }
}

} // namespace

OptimizeBatches::OptimizeBatches() = default;

void OptimizeBatches::setMaxTransformMagnitudeToFlatten(double magnitude)
{
    maxTransformMagnitude = magnitude;
}

double OptimizeBatches::getMaxTransformMagnitudeToFlatten() const
{
    return maxTransformMagnitude;
}

void OptimizeBatches::setUnspatializeRadius(double radius)
{
    unspatializeRadius = radius;
}

double OptimizeBatches::getUnspatializeRadius() const
{
    return unspatializeRadius;
}

void OptimizeBatches::preserveNames(const std::set<std::string>& names)
{
    removeNames.preserveNames(names);
}

void OptimizeBatches::process(osg::Node* node)
{
    if (!node)
        return;
    FlattenUselessLODs::process(node, 0.0f, 20000.0f);
    // Has to come before unspatialize, which keeps any group that still has a name or description.
    node->accept(removeNames);

    osgUtil::Optimizer optimizer;
    MyCopySharedSubgraphsVisitor copyShared(&optimizer);
    // Shared nodes must be split before flattening, since one set of vertices cannot hold the
    // matrices of two parents.
    node->accept(copyShared);
    copyShared.copySharedNodes();

    optimizer.optimize(node, osgUtil::Optimizer::FLATTEN_STATIC_TRANSFORMS);
    optimizer.optimize(node, osgUtil::Optimizer::REMOVE_REDUNDANT_NODES);
    if (unspatializeRadius > 0.0)
        unspatialize(node, unspatializeRadius);
    // MERGE_GEOMETRY joins geometries inside one geode, so the geodes have to be merged first.
    optimizer.optimize(node, osgUtil::Optimizer::MERGE_GEODES);
    optimizer.optimize(node, osgUtil::Optimizer::MERGE_GEOMETRY);
}

} // namespace sceneutils
} // namespace quorvis
