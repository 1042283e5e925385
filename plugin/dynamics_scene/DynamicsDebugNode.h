// The transform that carries the physics debug drawing, kept at the physics world's origin.
#pragma once

#include <osg/MatrixTransform>
#include <osg/Vec3f>

#include <memory>

namespace quorvis
{
namespace dynamics
{
class DynamicsWorld;
}

namespace plugin
{
namespace dynamics_scene
{

class OsgDynamicsDebugDrawer;

class DynamicsDebugNode : public osg::MatrixTransform
{
public:
    // Owns an enabled drawer registered with the world, debug mode 0, placed at the position.
    DynamicsDebugNode(dynamics::DynamicsWorld* world, const osg::Vec3f& position);

    // The matrix becomes a translation to the position.
    void setPosition(const osg::Vec3f& position);
    void setDebugMode(int mode);
    OsgDynamicsDebugDrawer* getDrawer() const { return drawer.get(); }

protected:
    ~DynamicsDebugNode() override;

private:
    std::unique_ptr<OsgDynamicsDebugDrawer> drawer;
};

} // namespace dynamics_scene
} // namespace plugin
} // namespace quorvis
