// Small physics scenes for the back end's tests, built through the interfaces only.
#pragma once

#include "dynamics/DynamicsBody.h"
#include "dynamics/DynamicsCollisionShape.h"
#include "dynamics/Geom.h"
#include "dynamics_bullet/BulletDynamicsWorld.h"
#include "platform/gmtl/Generate.h"
#include "platform/gmtl/Output.h"

#include <memory>
#include <vector>

namespace quorvis::dynamics_bullet::testing
{

/// A world with an optional static ground slab whose top is at z = 0 (world), and helpers that keep
/// every body and shape they make alive until the scene goes (bodies leave the world first).
class Scene
{
public:
    explicit Scene(const gmtl::Vec3d& origin = gmtl::Vec3d())
        : world(std::make_unique<BulletDynamicsWorld>(origin))
    {
    }
    ~Scene()
    {
        for (auto& body : bodies)
            world->removeBody(body.get());
    }

    /// A box body of the given half extents and mass at a world position, in the world.
    dynamics::DynamicsBody* addBox(const gmtl::Vec3f& halfExtents, float mass, const gmtl::Vec3d& at)
    {
        dynamics::DynamicsBody* body = makeBox(halfExtents, mass, at);
        world->addBody(body);
        return body;
    }

    /// The same, not added to the world.
    dynamics::DynamicsBody* makeBox(const gmtl::Vec3f& halfExtents, float mass, const gmtl::Vec3d& at)
    {
        shapes.emplace_back(world->createCollisionShape(dynamics::BoxGeom(halfExtents)));
        bodies.emplace_back(world->createBody(mass, gmtl::makeTrans<gmtl::Matrix44d>(at)));
        bodies.back()->addShape(gmtl::Matrix44f(), shapes.back().get());
        return bodies.back().get();
    }

    /// A static slab 200 m wide and 1 m thick whose top face is at world height topZ under (x, y).
    dynamics::DynamicsBody* addGround(double x = 0.0, double y = 0.0, double topZ = 0.0)
    {
        return addBox(gmtl::Vec3f(100.0f, 100.0f, 0.5f), 0.0f, gmtl::Vec3d(x, y, topZ - 0.5));
    }

    /// Steps by seconds of simulated time in frames of 1/60 s.
    void run(double seconds)
    {
        for (int i = 0; i < int(seconds * 60.0 + 0.5); ++i)
            world->stepSimulation(1.0f / 60.0f);
    }

    static gmtl::Vec3d position(dynamics::DynamicsBody* body)
    {
        gmtl::Matrix44d m;
        body->getTransform(m);
        return gmtl::makeTrans<gmtl::Vec3d>(m);
    }

    std::unique_ptr<BulletDynamicsWorld> world;
    std::vector<std::unique_ptr<dynamics::DynamicsCollisionShape>> shapes;
    std::vector<std::unique_ptr<dynamics::DynamicsBody>> bodies;
};

} // namespace quorvis::dynamics_bullet::testing
