// Test double of the physics world: records calls, keeps registrations and makes fake bodies and joints.
#pragma once

#include "dynamics/DynamicsWorld.h"
#include "dynamics/ModelKeeper.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quorvis::dynamics::testing
{

/// The contents loadModel hands out for one path: joint names with their kinds, then body names.
struct FakeModel
{
    std::vector<std::pair<std::string, DynamicsJointType::Enum>> joints;
    std::vector<std::string> bodies;
};

/// Factories return new fakes (FakeDynamicsBody, the FakeXxxJoint kinds, FakeCollisionShape) owned by the
/// caller, as the real world does. stepSimulation calls the update handler once around the whole step and
/// moves nothing. Public fields hold the state for tests to preset and inspect.
class FakeDynamicsWorld : public DynamicsWorld
{
public:
    explicit FakeDynamicsWorld(const gmtl::Vec3d& origin = gmtl::Vec3d()) : origin(origin) {}
    ~FakeDynamicsWorld() override;

    /// Makes models[path] as the real world does: its bodies (group 1, all groups) and joints are added to
    /// the world and handed out, joints first; with a null functor the world keeps them and deletes them
    /// with itself. A path without a model has no rigid bodies.
    MODEL_LOAD_STATUS loadModel(const std::string& path, const gmtl::Matrix44d& transform,
                                DynamicsBodyFunctor* functor) override;
    DynamicsHeightFieldBody* createHeightField() override;
    DynamicsBody* createClump(DynamicsUserData* userData, float size, float friction,
                              float restitution) override;
    DynamicsBody* createBox(const gmtl::Vec3f& halfExtents) override;
    /// Not supported by the fake: records the call and answers null.
    DynamicsUserControlledBody* createUserControlledBody(DynamicsBody* body) override;
    void stepSimulation(float seconds) override;
    void updateAabbs() override;
    const gmtl::Vec3f toLocal(const gmtl::Vec3d& position) const override;
    void setGravity(const gmtl::Vec3f& g) override;
    gmtl::Vec3f getGravity() const override { return gravity; }
    void setTimeScale(float scale) override;
    void setCollisionHandler(CollisionHandler* handler) override;
    void setDynamicsUpdateHandler(DynamicsUpdateHandler* handler) override;
    void processCollision(DynamicsBody* a, DynamicsBody* b, DynamicsCollisionData& data) override;
    void setDebugDrawer(DynamicsDebugDrawer* drawer) override;
    DynamicsDebugDrawer* getDebugDrawer() override { return debugDrawer; }
    void debugDrawWorld() override;
    /// Answers rayHit: when it holds a point, hit receives it.
    bool rayTest(const gmtl::Vec3f& from, const gmtl::Vec3f& to, gmtl::Vec3f& hit) override;
    DynamicsCollisionShape* createCollisionShape(const Geom& geom) override;
    void deleteCollisionShape(DynamicsCollisionShape* shape) override;
    DynamicsJoint* createJoint(DynamicsJointType::Enum type, bool spring, DynamicsBody* a,
                               const gmtl::Matrix44f& frameA, DynamicsBody* b,
                               const gmtl::Matrix44f& frameB) override;
    void addJoint(DynamicsJoint* joint) override;
    void removeJoint(DynamicsJoint* joint) override;
    void deleteJoint(DynamicsJoint* joint) override;
    const std::set<DynamicsJoint*>& getJoints() const override { return joints; }
    DynamicsBody* createBody(float mass, const gmtl::Matrix44d& transform) override;
    void addBody(DynamicsBody* body, BODY_TYPE group, BODY_TYPE mask) override;
    void addBody(DynamicsBody* body, short group, short mask) override;
    void addBody(DynamicsBody* body) override;
    void removeBody(DynamicsBody* body) override;
    void deleteBody(DynamicsBody* body) override;
    const std::set<DynamicsBody*>& getBodies() const override { return bodies; }
    const gmtl::Vec3d getOrigin() const override { return origin; }
    void setOrigin(const gmtl::Vec3d& o) override;

    /// Names of the state-changing calls, in order.
    std::vector<std::string> calls;
    std::map<std::string, FakeModel> models;
    /// The placement of each loadModel call, in order.
    std::vector<gmtl::Matrix44d> loadedTransforms;
    /// The seconds of each stepSimulation call, in order.
    std::vector<float> steps;
    /// Group and mask given to addBody, by body.
    std::map<DynamicsBody*, std::pair<int, int>> filters;
    bool rayHits = false;
    gmtl::Vec3f rayHit;

    gmtl::Vec3d origin;
    gmtl::Vec3f gravity{0.0f, 0.0f, -9.8f};
    float timeScale = 1.0f;
    CollisionHandler* collisionHandler = nullptr;
    DynamicsUpdateHandler* updateHandler = nullptr;
    DynamicsDebugDrawer* debugDrawer = nullptr;
    std::set<DynamicsBody*> bodies;
    std::set<DynamicsJoint*> joints;

private:
    void record(const char* call) { calls.emplace_back(call); }

    std::unique_ptr<ModelKeeper> keptModels;
};

} // namespace quorvis::dynamics::testing
