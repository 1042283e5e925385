/*
 * Stores the visited node's local-to-world matrix before traversing its subgraph, and marks it
 * valid once that traversal returns.
 */
#include "terrain/ExcavatorUpdateAccumulatedMatrix.h"

#include <osg/NodeVisitor>
#include <osg/Transform>

namespace quorvis
{
namespace terrain
{

void ExcavatorUpdateAccumulatedMatrix::operator()(osg::Node* node, osg::NodeVisitor* visitor)
{
    matrix = osg::computeLocalToWorld(visitor->getNodePath(), true);
    traverse(node, visitor);
    valid = true;
}

} // namespace terrain
} // namespace quorvis
