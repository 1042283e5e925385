/*
 * Ties the lifetime of a physics debug drawer to a scene node whose translation places the drawing
 * in the scene.
 */
#include "plugin/dynamics_scene/DynamicsDebugNode.h"
#include "plugin/dynamics_scene/OsgDynamicsDebugDrawer.h"

namespace quorvis
{
namespace plugin
{
namespace dynamics_scene
{

DynamicsDebugNode::DynamicsDebugNode(dynamics::DynamicsWorld* world, const osg::Vec3f& position)
    : drawer(std::make_unique<OsgDynamicsDebugDrawer>(world, this))
{
    drawer->setEnabled(true);
    setDebugMode(0);
    setPosition(position);
}

// Defined here because unique_ptr needs the complete drawer type to delete it, and the header only
// forward-declares it.
DynamicsDebugNode::~DynamicsDebugNode() = default;

void DynamicsDebugNode::setPosition(const osg::Vec3f& position)
{
    setMatrix(osg::Matrix::translate(position));
}

void DynamicsDebugNode::setDebugMode(int mode)
{
    drawer->setDebugMode(mode);
}

} // namespace dynamics_scene
} // namespace plugin
} // namespace quorvis
