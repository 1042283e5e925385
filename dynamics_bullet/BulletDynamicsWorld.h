// The physics world on a Bullet discrete dynamics world, with its origin and fixed substeps.
#pragma once

#include "dynamics/DynamicsWorld.h"
#include "platform/gmtl/Vec.h"

#include <LinearMath/btTransform.h>

#include <memory>
#include <set>
#include <vector>

namespace quorvis::dynamics
{
class ModelKeeper;
}

class btBroadphaseInterface;
class btCollisionShape;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btDynamicsWorld;
class btRigidBody;
class btSequentialImpulseConstraintSolver;
class btTypedConstraint;

namespace quorvis::dynamics_bullet
{

class BulletDrawer;
class BulletDynamicsBody;
class BulletDynamicsJoint;
class BulletDynamicsUserControlledBody;
class MyCollisionDispatcher;

/// Inside Bullet every position is a float relative to the origin ("world-local"). Bodies and joints made
/// by this world are owned by their callers, except those of a model loaded without a receiver, which the
/// world deletes first when it goes; the world keeps track of the others so that deleting one that is
/// still registered takes it out first, and so that they are detached when the world goes first.
class BulletDynamicsWorld : public dynamics::DynamicsWorld
{
public:
    explicit BulletDynamicsWorld(const gmtl::Vec3d& origin);
    ~BulletDynamicsWorld() override;

    BulletDynamicsWorld(const BulletDynamicsWorld&) = delete;
    BulletDynamicsWorld& operator=(const BulletDynamicsWorld&) = delete;

    MODEL_LOAD_STATUS loadModel(const std::string& path, const gmtl::Matrix44d& transform,
                                dynamics::DynamicsBodyFunctor* functor) override;
    dynamics::DynamicsHeightFieldBody* createHeightField() override;
    dynamics::DynamicsBody* createClump(dynamics::DynamicsUserData* userData, float size, float friction,
                                        float restitution) override;
    dynamics::DynamicsBody* createBox(const gmtl::Vec3f& halfExtents) override;
    dynamics::DynamicsUserControlledBody* createUserControlledBody(dynamics::DynamicsBody* body) override;
    void stepSimulation(float seconds) override;
    void updateAabbs() override;
    const gmtl::Vec3f toLocal(const gmtl::Vec3d& position) const override;
    void setGravity(const gmtl::Vec3f& gravity) override;
    gmtl::Vec3f getGravity() const override;
    void setTimeScale(float scale) override;
    void setCollisionHandler(dynamics::CollisionHandler* handler) override;
    void setDynamicsUpdateHandler(dynamics::DynamicsUpdateHandler* handler) override;
    void processCollision(dynamics::DynamicsBody* a, dynamics::DynamicsBody* b,
                          dynamics::DynamicsCollisionData& data) override;
    /// null removes the drawer.
    void setDebugDrawer(dynamics::DynamicsDebugDrawer* drawer) override;
    dynamics::DynamicsDebugDrawer* getDebugDrawer() override;
    void debugDrawWorld() override;
    bool rayTest(const gmtl::Vec3f& from, const gmtl::Vec3f& to, gmtl::Vec3f& hit) override;
    dynamics::DynamicsCollisionShape* createCollisionShape(const dynamics::Geom& geom) override;
    void deleteCollisionShape(dynamics::DynamicsCollisionShape* shape) override;
    dynamics::DynamicsJoint* createJoint(dynamics::DynamicsJointType::Enum type, bool spring,
                                         dynamics::DynamicsBody* a, const gmtl::Matrix44f& frameA,
                                         dynamics::DynamicsBody* b, const gmtl::Matrix44f& frameB) override;
    /// A joint already in the world is left as it is.
    void addJoint(dynamics::DynamicsJoint* joint) override;
    void removeJoint(dynamics::DynamicsJoint* joint) override;
    void deleteJoint(dynamics::DynamicsJoint* joint) override;
    const std::set<dynamics::DynamicsJoint*>& getJoints() const override;
    /// null (with an error logged) for a negative or non-finite mass.
    dynamics::DynamicsBody* createBody(float mass, const gmtl::Matrix44d& transform) override;
    void addBody(dynamics::DynamicsBody* body, dynamics::BODY_TYPE group, dynamics::BODY_TYPE mask) override;
    void addBody(dynamics::DynamicsBody* body, short group, short mask) override;
    void addBody(dynamics::DynamicsBody* body) override;
    void removeBody(dynamics::DynamicsBody* body) override;
    void deleteBody(dynamics::DynamicsBody* body) override;
    const std::set<dynamics::DynamicsBody*>& getBodies() const override;
    const gmtl::Vec3d getOrigin() const override;
    void setOrigin(const gmtl::Vec3d& origin) override;

    /// A rigid body with Bullet's defaults; inertia from the shape when mass is not 0.
    btRigidBody* createRigidBody(float mass, const btTransform& transform, btCollisionShape* shape);
    btDynamicsWorld* getWorld();
    /// Bullet-level registration of a rigid body (group 1 and all bits, or the given 16-bit values).
    void addBody(btRigidBody* body);
    void addBody(btRigidBody* body, short group, short mask);
    void remove(btRigidBody* body);
    /// Inserts into the body set only.
    void addToBodyList(dynamics::DynamicsBody* body);

    /// A world position as a world-local Bullet vector (difference in double, then narrowed).
    btVector3 toBulletLocal(const gmtl::VecBase<double, 3>& position) const;
    /// A world-local Bullet vector as a world position.
    gmtl::Vec3d toWorld(const btVector3& local) const;
    /// A world transform as a world-local Bullet transform: rotation through a quaternion of the rotation
    /// part, translation minus the origin.
    btTransform toBulletLocal(const gmtl::Matrix44d& transform) const;

    bool isInWorld(const dynamics::DynamicsBody* body) const;
    bool isInWorld(const dynamics::DynamicsJoint* joint) const;
    /// Re-registers a joint's constraint, as its interpenetration flag changed; nothing unless it is added.
    void readdJoint(BulletDynamicsJoint* joint);

    // Lifetime bookkeeping of the objects this world made (see the class comment).
    void track(BulletDynamicsBody* body);
    void untrack(BulletDynamicsBody* body);
    void track(BulletDynamicsJoint* joint);
    void untrack(BulletDynamicsJoint* joint);

private:
    static void preTickCallback(btDynamicsWorld* world, float timeStep);
    static void postTickCallback(btDynamicsWorld* world, float timeStep);
    void removeConstraintsOf(btRigidBody* body);
    void registerBody(dynamics::DynamicsBody* body, int group, int mask);

    dynamics::DynamicsDebugDrawer* debugDrawer = nullptr;
    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<MyCollisionDispatcher> dispatcher;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::unique_ptr<BulletDrawer> drawerAdapter;
    gmtl::Vec3d origin;
    float timeScale = 1.0f;
    dynamics::CollisionHandler* collisionHandler = nullptr;
    dynamics::DynamicsUpdateHandler* updateHandler = nullptr;
    std::set<dynamics::DynamicsBody*> bodies;
    std::set<dynamics::DynamicsJoint*> joints;
    std::set<BulletDynamicsBody*> liveBodies;
    std::set<BulletDynamicsJoint*> liveJoints;
    std::vector<std::unique_ptr<BulletDynamicsUserControlledBody>> userControlledBodies;
    // Models loaded without a receiver; released first when the world goes.
    std::unique_ptr<dynamics::ModelKeeper> keptModels;
};

} // namespace quorvis::dynamics_bullet
