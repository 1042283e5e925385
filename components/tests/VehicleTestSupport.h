// Shared pieces of the physics-backed component tests: boxes as agents, hinge angles, body axes, pacing.
#pragma once

#include "agent/AgentNode.h"
#include "agent/JointComponent.h"
#include "agent/RigidBodyComponent.h"
#include "components/testing/VehicleScene.h"
#include "dynamics/DynamicsBody.h"
#include "dynamics/DynamicsCollisionShape.h"
#include "dynamics/DynamicsRevoluteJoint.h"
#include "dynamics/DynamicsWorld.h"
#include "dynamics/Geom.h"
#include "platform/gmtl/Generate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

namespace quorvis::components::test
{

constexpr double pi = 3.14159265358979323846;
constexpr float frameSeconds = 1.0f / 60.0f;

// A box body of that mass at a world position, in the scene's world, held by a rigid-body component of a new
// child agent of `parent`.
inline dynamics::DynamicsBody* addBoxAgent(testing::VehicleScene& scene, agent::AgentNode& parent,
                                           const std::string& name, const gmtl::Vec3f& halfExtents,
                                           float mass, const gmtl::Vec3d& at)
{
    dynamics::DynamicsWorld* world = scene.getWorld();
    dynamics::DynamicsBody* body = world->createBody(mass, gmtl::makeTrans<gmtl::Matrix44d>(at));
    body->addOwnedShape(gmtl::Matrix44f(), world->createCollisionShape(dynamics::BoxGeom(halfExtents)));
    body->setEnableDeactivation(false);
    world->addBody(body);
    auto* rigidBody = new agent::RigidBodyComponent;
    rigidBody->setBody(body);
    parent.addChild(name)->addComponent(rigidBody);
    return body;
}

inline gmtl::Matrix44d lifted(double z)
{
    return gmtl::makeTrans<gmtl::Matrix44d>(gmtl::Vec3d(0.0, 0.0, z));
}

inline dynamics::DynamicsRevoluteJoint* hinge(agent::AgentNode& vehicle, const std::string& name)
{
    auto* component = dynamic_cast<agent::JointComponent*>(vehicle.getComponent(name));
    return component ? component->getRevoluteJoint() : nullptr;
}

inline dynamics::DynamicsBody* bodyOf(agent::AgentNode* agent)
{
    return agent && agent->getRigidBody() ? agent->getRigidBody()->getBody() : nullptr;
}

// The world direction of one of the body's axes (0 X, 1 Y, 2 Z).
inline gmtl::Vec3d axisOf(dynamics::DynamicsBody& body, unsigned column)
{
    gmtl::Matrix44d m;
    body.getTransform(m);
    return gmtl::Vec3d(m(0, column), m(1, column), m(2, column));
}

inline gmtl::Vec3d positionOf(dynamics::DynamicsBody& body)
{
    gmtl::Matrix44d m;
    body.getTransform(m);
    return gmtl::makeTrans<gmtl::Vec3d>(m);
}

// Runs frames in real time (the hinge controllers integrate wall time), calling `each` after every frame.
template <class Each> void runPaced(testing::VehicleScene& scene, float seconds, Each each)
{
    const auto start = std::chrono::steady_clock::now();
    const int frames = int(std::lround(seconds / frameSeconds));
    for (int i = 1; i <= frames; ++i)
    {
        scene.runFrame(frameSeconds);
        each();
        std::this_thread::sleep_until(start + std::chrono::duration<double>(i * double(frameSeconds)));
    }
}

} // namespace quorvis::components::test
