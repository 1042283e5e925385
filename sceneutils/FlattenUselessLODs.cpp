#include "sceneutils/FlattenUselessLODs.h"

#include <osg/LOD>

#include <map>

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
        if (path.size() > 1 && a >= lo && hi >= b)
        {
            const std::pair<osg::Node*, osg::LOD*> pair(path[path.size() - 2], &lod);
            if (uselessLODs.insert(pair).second)
                inTraversalOrder.push_back(pair);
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
    enclosingMinimum = a;
    enclosingMaximum = b;
}

void FlattenUselessLODs::replaceRecorded()
{
    // An LOD shared by two parents gives its child away once; later parents get a group sharing it.
    std::map<osg::LOD*, osg::ref_ptr<osg::Node>> children;
    // Reverse traversal order handles inner LODs before the LODs holding them, so no replacement is lost.
    for (auto it = inTraversalOrder.rbegin(); it != inTraversalOrder.rend(); ++it)
    {
        osg::Group* parent = it->first->asGroup();
        osg::ref_ptr<osg::LOD> lod = it->second;
        if (!parent)
            continue;
        osg::ref_ptr<osg::Node>& child = children[lod.get()];
        if (!child)
        {
            if (lod->getNumChildren() == 0)
                continue;
            child = lod->getChild(0);
            lod->removeChildren(0, lod->getNumChildren());
        }
        osg::ref_ptr<osg::Group> group = new osg::Group(*lod, osg::CopyOp::SHALLOW_COPY);
        group->removeChildren(0, group->getNumChildren());
        group->addChild(child);
        parent->replaceChild(lod.get(), group);
    }
    uselessLODs.clear();
    inTraversalOrder.clear();
}

} // namespace sceneutils
} // namespace quorvis
