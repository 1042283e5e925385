/*
 * An update traversal reaches the group's callback first, which stores the matrix and only then
 * goes on to the child, whose own callback therefore sees this frame's value.
 */
#include "sceneutils/TransformAccumulator.h"

#include <osg/NodeVisitor>
#include <osg/Transform>

namespace quorvis
{
namespace sceneutils
{

void UpdateAccumlatedMatrix::operator()(osg::Node* node, osg::NodeVisitor* visitor)
{
    matrix = osg::computeWorldToLocal(visitor->getNodePath(), true);
    traverse(node, visitor);
}

TransformAccumulator::TransformAccumulator()
    : node(new osg::Group), child(new osg::Node), callback(new UpdateAccumlatedMatrix)
{
    node->setUpdateCallback(callback);
    node->addChild(child);
}

bool TransformAccumulator::attachToGroup(osg::Group* group)
{
    if (!group)
        return false;
    // removeChild takes out one entry per call and returns false when none is left, so a node
    // added to the old parent several times leaves it completely.
    if (parent)
        while (parent->removeChild(node.get()))
        {
        }
    group->addChild(node);
    parent = group;
    return true;
}

void TransformAccumulator::addUpdateCallbackToChild(osg::NodeCallback* childCallback)
{
    child->setUpdateCallback(childCallback);
}

osg::Matrixd TransformAccumulator::getMatrix()
{
    return callback->matrix;
}

} // namespace sceneutils
} // namespace quorvis
