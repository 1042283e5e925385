// The physics world: factories for bodies, shapes and joints, registration, stepping and queries.
#pragma once

#include "dynamics/Types.h"
#include "platform/gmtl/Matrix.h"
#include "platform/gmtl/Vec.h"

#include <set>
#include <string>

namespace quorvis::dynamics
{

class CollisionHandler;
class DynamicsBody;
class DynamicsBodyFunctor;
class DynamicsCollisionData;
class DynamicsCollisionShape;
class DynamicsDebugDrawer;
class DynamicsHeightFieldBody;
class DynamicsJoint;
class DynamicsUpdateHandler;
class DynamicsUserControlledBody;
class DynamicsUserData;
class Geom;

/// Made only by a back end's exported createDynamicsWorld. The world owns neither bodies nor joints nor
/// shapes: their creators do, and remove them (joints first) before deleting them; a body owns the shapes
/// given to its addOwnedShape. The one exception is a model loaded without a receiver (see loadModel).
/// Callback objects stay owned by their creators and must outlive their registration. Inside the world
/// positions are floats relative to getOrigin(); operations taking world positions use doubles.
class DynamicsWorld
{
public:
    enum MODEL_LOAD_STATUS
    {
        MODEL_LOADED = 0,
        NO_RIGID_BODIES = 1
    };

    virtual ~DynamicsWorld() = default;

    /// Creates the bodies and joints of a physics model file placed at transform (world), adds them to the
    /// world (bodies in group 1 colliding with all) and hands each to functor: every joint, then every
    /// body. The functor owns them from then on and removes them (joints first) before deleting them; each
    /// body owns its shapes. With a null functor the model stays in the world, owned by the world, which
    /// deletes it with itself.
    virtual MODEL_LOAD_STATUS loadModel(const std::string& path, const gmtl::Matrix44d& transform,
                                        DynamicsBodyFunctor* functor) = 0;
    /// A new, empty terrain height field, not in the world.
    virtual DynamicsHeightFieldBody* createHeightField() = 0;
    /// A small box body for loose soil, not in the world; userData is handed back by the body.
    virtual DynamicsBody* createClump(DynamicsUserData* userData, float size, float friction,
                                      float restitution) = 0;
    /// A box body of mass 1 at the origin, not in the world.
    virtual DynamicsBody* createBox(const gmtl::Vec3f& halfExtents) = 0;
    /// Pulls body (one of this world's) towards target poses; released by the world.
    virtual DynamicsUserControlledBody* createUserControlledBody(DynamicsBody* body) = 0;
    /// Advances by seconds in fixed substeps, calling the update handler around each.
    virtual void stepSimulation(float seconds) = 0;
    virtual void updateAabbs() = 0;
    /// A world position relative to the origin.
    virtual const gmtl::Vec3f toLocal(const gmtl::Vec3d& position) const = 0;
    virtual void setGravity(const gmtl::Vec3f& gravity) = 0;
    virtual gmtl::Vec3f getGravity() const = 0;
    /// Factor applied to every step; takes effect at the next one.
    virtual void setTimeScale(float scale) = 0;
    /// null stops both the pair veto and the contact reports.
    virtual void setCollisionHandler(CollisionHandler* handler) = 0;
    virtual void setDynamicsUpdateHandler(DynamicsUpdateHandler* handler) = 0;
    /// Appends the contacts between a and b, as they stand, to data (one of this back end's records).
    virtual void processCollision(DynamicsBody* a, DynamicsBody* b, DynamicsCollisionData& data) = 0;
    virtual void setDebugDrawer(DynamicsDebugDrawer* drawer) = 0;
    virtual DynamicsDebugDrawer* getDebugDrawer() = 0;
    virtual void debugDrawWorld() = 0;
    /// Casts a ray between world-local points; on a hit, hit receives the closest point and the answer is
    /// true, otherwise hit is left unchanged.
    virtual bool rayTest(const gmtl::Vec3f& from, const gmtl::Vec3f& to, gmtl::Vec3f& hit) = 0;
    /// A shape for geom (copied), owned by the caller; null for an unknown kind.
    virtual DynamicsCollisionShape* createCollisionShape(const Geom& geom) = 0;
    virtual void deleteCollisionShape(DynamicsCollisionShape* shape) = 0;
    /// A joint of the given kind between a and b at frames relative to each body, not in the world; a
    /// spring joint is always six-degree-of-freedom. null for an unknown kind.
    virtual DynamicsJoint* createJoint(DynamicsJointType::Enum type, bool spring, DynamicsBody* a,
                                       const gmtl::Matrix44f& frameA, DynamicsBody* b,
                                       const gmtl::Matrix44f& frameB) = 0;
    virtual void addJoint(DynamicsJoint* joint) = 0;
    virtual void removeJoint(DynamicsJoint* joint) = 0;
    /// Deletes the joint (null does nothing); remove it first.
    virtual void deleteJoint(DynamicsJoint* joint) = 0;
    virtual const std::set<DynamicsJoint*>& getJoints() const = 0;
    /// A body without shapes at a world transform, not in the world.
    virtual DynamicsBody* createBody(float mass, const gmtl::Matrix44d& transform) = 0;
    /// Adds body with a collision group and mask (low 16 bits of each).
    virtual void addBody(DynamicsBody* body, BODY_TYPE group, BODY_TYPE mask) = 0;
    virtual void addBody(DynamicsBody* body, short group, short mask) = 0;
    /// Adds body in group 1, colliding with all groups.
    virtual void addBody(DynamicsBody* body) = 0;
    virtual void removeBody(DynamicsBody* body) = 0;
    /// Deletes the body (null does nothing); remove it first.
    virtual void deleteBody(DynamicsBody* body) = 0;
    virtual const std::set<DynamicsBody*>& getBodies() const = 0;
    /// The world position of the world-local origin.
    virtual const gmtl::Vec3d getOrigin() const = 0;
    /// Moves the origin without moving bodies in world-local terms: their world positions shift with it.
    virtual void setOrigin(const gmtl::Vec3d& origin) = 0;
};

} // namespace quorvis::dynamics
