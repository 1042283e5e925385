/*
 * Adapts one btRigidBody to the body interface, converting between gmtl and Bullet types. Bullet
 * works relative to the world's origin: positions have it subtracted on the way in and added on
 * the way out. Shapes grow in stages, from none to one lone shape to a compound; topShape is the
 * one in use, while shapes and shapeTransforms describe the compound's parts. Filter group and
 * mask are kept here and, while the body has a broadphase proxy, in that proxy too.
 */
#include "dynamics_bullet/BulletDynamicsBody.h"

#include "dynamics_bullet/BulletDynamicsCollisionShape.h"
#include "dynamics_bullet/BulletDynamicsWorld.h"
#include "logging/Logger.h"
#include "platform/gmtl/BulletConvert.h"
#include "platform/gmtl/Generate.h"
#include "platform/gmtl/QuatOps.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

QUORVIS_LOG_CATEGORY(dynamicsLog, "dynamics");

namespace quorvis::dynamics_bullet
{

namespace
{
// Bullet's activation states.
constexpr int kActive = ACTIVE_TAG;
constexpr int kWantsDeactivation = WANTS_DEACTIVATION;
constexpr int kDisableDeactivation = DISABLE_DEACTIVATION;
} // namespace

// Takes ownership of the rigid body. A null body is accepted, but adoptRigidBody must then supply
// one before the methods that forward to Bullet are used, since they dereference it unchecked.
BulletDynamicsBody::BulletDynamicsBody(btRigidBody* body, BulletDynamicsWorld* world)
    : rigidBody(body), world(world)
{
    // Stored as a DynamicsBody pointer, so code that reads the void pointer back must cast to
    // exactly that type; another base could sit at a different address.
    if (rigidBody)
        rigidBody->setUserPointer(static_cast<dynamics::DynamicsBody*>(this));
    if (world)
        world->track(this);
}

BulletDynamicsBody::~BulletDynamicsBody()
{
    if (world)
        world->untrack(this);
    // Bullet does not delete a motion state along with its body, so it is freed here, while
    // rigidBody can still be asked for it.
    if (rigidBody)
        delete rigidBody->getMotionState();
}

void BulletDynamicsBody::adoptRigidBody(btRigidBody* body)
{
    // The new body must not be null, as its user pointer is set at once. That pointer belongs to
    // the Bullet object, so each adopted body needs it set anew.
    rigidBody.reset(body);
    rigidBody->setUserPointer(static_cast<dynamics::DynamicsBody*>(this));
}

void BulletDynamicsBody::adoptBulletShape(btCollisionShape* shape)
{
    // Only ties the shape's lifetime to this body; it is not attached to the rigid body here.
    ownedBulletShape.reset(shape);
}

void BulletDynamicsBody::adoptCompound(std::unique_ptr<BulletDynamicsCollisionShape> compound)
{
    topShape = compound.get();
    // Switches the rigid body over before ownedCompound is assigned, because the assignment
    // destroys an earlier compound that Bullet might still point to.
    rigidBody->setCollisionShape(compound->getBulletCollisionShape());
    ownedCompound = std::move(compound);
}

gmtl::Vec3d BulletDynamicsBody::worldOrigin() const
{
    // Without a world the origin counts as zero, so local and world positions are the same.
    return world ? world->getOrigin() : gmtl::Vec3d();
}

void BulletDynamicsBody::setTargetName(const std::string& name)
{
    targetName = name;
}

const std::string& BulletDynamicsBody::getTargetName() const
{
    return targetName;
}

dynamics::DynamicsWorld* BulletDynamicsBody::getDynamicsWorld()
{
    return world;
}

void BulletDynamicsBody::setUserData(dynamics::DynamicsUserData* data)
{
    userData = data;
}

dynamics::DynamicsUserData* BulletDynamicsBody::getUserData()
{
    return userData;
}

void BulletDynamicsBody::getMatrix(btRigidBody* body, const gmtl::Vec3d& origin, gmtl::Matrix44f& out)
{
    // A copy, so adding the origin does not move the body. The sum is made in btScalar and ends in
    // a float matrix; the double overload is the one that keeps fine digits far from zero.
    btTransform t = body->getWorldTransform();
    t.getOrigin() += btVector3(btScalar(origin[0]), btScalar(origin[1]), btScalar(origin[2]));
    out = gmtl::fromBullet(t);
}

void BulletDynamicsBody::getMatrix(btRigidBody* body, const gmtl::Vec3d& origin, gmtl::Matrix44d& out)
{
    // Bullet never integrates static and kinematic bodies, so only their current transform is up to date.
    const btTransform& t = body->isStaticOrKinematicObject() ? body->getWorldTransform()
                                                             : body->getInterpolationWorldTransform();
    // Converts the rotation alone and adds the position to the origin in double. An origin of
    // 500000 plus a local 0.01 stays 500000.01, where a float would round to 500000.
    out = gmtl::Matrix44d(gmtl::fromBullet(btTransform(t.getBasis())));
    const btVector3& p = t.getOrigin();
    gmtl::setTrans(out, origin + gmtl::Vec3d(p.x(), p.y(), p.z()));
}

void BulletDynamicsBody::getTransform(gmtl::Matrix44d& out)
{
    getMatrix(rigidBody.get(), worldOrigin(), out);
}

void BulletDynamicsBody::setTransform(gmtl::Matrix44d& transform)
{
    const gmtl::Quatd rotation = gmtl::makeRot<gmtl::Quatd>(transform);
    // The origin comes off in double, before conversion to Bullet: a world position of 1005 with
    // an origin of 1000 becomes 5.
    const gmtl::Vec3d local = gmtl::makeTrans<gmtl::Vec3d>(transform) - worldOrigin();
    rigidBody->setWorldTransform(btTransform(gmtl::toBullet(rotation), gmtl::toBullet(local)));
}

void BulletDynamicsBody::scale(float factor)
{
    // The scaling belongs to the shape, so other bodies using the same shape change too. The
    // factor replaces the previous one: calling scale(2) twice still gives 2.
    if (btCollisionShape* shape = rigidBody->getCollisionShape())
        shape->setLocalScaling(btVector3(factor, factor, factor));
}

void BulletDynamicsBody::setVelocity(const gmtl::Vec3f& v)
{
    rigidBody->setLinearVelocity(gmtl::toBullet(v));
}

gmtl::Vec3f BulletDynamicsBody::getVelocity()
{
    return gmtl::fromBullet(rigidBody->getLinearVelocity());
}

void BulletDynamicsBody::setAngularVelocity(const gmtl::Vec3f& v)
{
    rigidBody->setAngularVelocity(gmtl::toBullet(v));
}

gmtl::Vec3f BulletDynamicsBody::getAngularVelocity()
{
    return gmtl::fromBullet(rigidBody->getAngularVelocity());
}

void BulletDynamicsBody::setPosition(const gmtl::Point3d& position)
{
    const gmtl::Vec3f local(gmtl::Vec3d(position - worldOrigin()));
    QUORVIS_LOG(dynamicsLog, LEVEL_INFO,
                "Setting object position at " << local[0] << " " << local[1] << " " << local[2]);
    // getWorldTransform returns a reference here, so only the translation changes and the rotation
    // stays.
    rigidBody->getWorldTransform().setOrigin(gmtl::toBullet(local));
}

void BulletDynamicsBody::setRotation(const gmtl::Quatd& rotation)
{
    setRotation(gmtl::Quatf(rotation));
}

void BulletDynamicsBody::setRotation(const gmtl::Quatf& rotation)
{
    rigidBody->getWorldTransform().setRotation(gmtl::toBullet(rotation));
}

void BulletDynamicsBody::setFriction(float friction)
{
    rigidBody->setFriction(friction);
}

float BulletDynamicsBody::getFriction() const
{
    return rigidBody->getFriction();
}

void BulletDynamicsBody::setRestitution(float restitution)
{
    rigidBody->setRestitution(restitution);
}

float BulletDynamicsBody::getRestitution() const
{
    return rigidBody->getRestitution();
}

void BulletDynamicsBody::setDamping(float linear, float angular)
{
    rigidBody->setDamping(linear, angular);
}

float BulletDynamicsBody::getLinearDamping() const
{
    return rigidBody->getLinearDamping();
}

float BulletDynamicsBody::getAngularDamping() const
{
    return rigidBody->getAngularDamping();
}

void BulletDynamicsBody::setAdditionalDamping(float, float, float, float) {}

void BulletDynamicsBody::clearForces()
{
    rigidBody->clearForces();
}

void BulletDynamicsBody::applyImpulse(const gmtl::Vec3f& impulse, const gmtl::Vec3f& relativePosition)
{
    rigidBody->applyImpulse(gmtl::toBullet(impulse), gmtl::toBullet(relativePosition));
}

void BulletDynamicsBody::applyCentralImpulse(const gmtl::Vec3f& impulse)
{
    rigidBody->applyCentralImpulse(gmtl::toBullet(impulse));
}

void BulletDynamicsBody::applyForce(const gmtl::Vec3f& force, const gmtl::Vec3f& relativePosition)
{
    rigidBody->applyForce(gmtl::toBullet(force), gmtl::toBullet(relativePosition));
}

void BulletDynamicsBody::applyCentralForce(const gmtl::Vec3f& force)
{
    rigidBody->applyCentralForce(gmtl::toBullet(force));
}

gmtl::Vec3f BulletDynamicsBody::getGravity()
{
    return gmtl::fromBullet(rigidBody->getGravity());
}

void BulletDynamicsBody::setGravity(const gmtl::Vec3f& gravity)
{
    rigidBody->setGravity(gmtl::toBullet(gravity));
}

void BulletDynamicsBody::setUseAdditionalDamping(bool) {}

void BulletDynamicsBody::setEnableDeactivation(bool enable)
{
    // Forcing is needed because Bullet's setActivationState refuses to leave DISABLE_DEACTIVATION.
    // Enabling resets only a body in that state; a sleeping one is not woken.
    if (!enable)
        rigidBody->forceActivationState(kDisableDeactivation);
    else if (rigidBody->getActivationState() == kDisableDeactivation)
        rigidBody->forceActivationState(kActive);
}

bool BulletDynamicsBody::isActive()
{
    const int state = rigidBody->getActivationState();
    // A body that wants deactivation is still being simulated, so it counts as active; sleeping
    // and disabled bodies do not.
    return state == kActive || state == kWantsDeactivation || state == kDisableDeactivation;
}

void BulletDynamicsBody::activate()
{
    if (rigidBody->getActivationState() != kDisableDeactivation)
        rigidBody->activate();
}

void BulletDynamicsBody::setMass(float mass)
{
    // The finite test catches NaN, for which `mass < 0` is false. Zero is accepted and makes the
    // body static; a refused value leaves the old mass in place.
    if (!std::isfinite(mass) || mass < 0.0f)
    {
        QUORVIS_LOG(dynamicsLog, LEVEL_ERROR,
                    "setMass: mass " << mass << " of body " << targetName
                                     << " is not a finite, non-negative number");
        return;
    }
    applyMass(mass);
}

float BulletDynamicsBody::getMass() const
{
    const float inverse = rigidBody->getInvMass();
    // Bullet stores the inverse, with 0 for a body that cannot be moved; that is answered as mass
    // 0 instead of dividing by zero. An inverse of 0.5 gives 2.
    return inverse == 0.0f ? 0.0f : 1.0f / inverse;
}

float BulletDynamicsBody::getInvMass() const
{
    return rigidBody->getInvMass();
}

dynamics::BODY_TYPE BulletDynamicsBody::getBodyType() const
{
    const btBroadphaseProxy* proxy = rigidBody->getBroadphaseHandle();
    // The proxy has the value Bullet filters with; the member stands in while there is no proxy.
    return proxy ? proxy->m_collisionFilterGroup : group;
}

void BulletDynamicsBody::setBodyType(dynamics::BODY_TYPE type)
{
    // Keeps 16 bits, so -1 becomes 65535, and remembers the value even when there is no proxy to
    // write to.
    group = type & 0xffff;
    if (btBroadphaseProxy* proxy = rigidBody->getBroadphaseHandle())
        proxy->m_collisionFilterGroup = group;
}

dynamics::BODY_TYPE BulletDynamicsBody::getCollisionFilterMask()
{
    const btBroadphaseProxy* proxy = rigidBody->getBroadphaseHandle();
    return proxy ? proxy->m_collisionFilterMask : mask;
}

void BulletDynamicsBody::setCollisionFilterMask(dynamics::BODY_TYPE newMask)
{
    mask = newMask & 0xffff;
    if (btBroadphaseProxy* proxy = rigidBody->getBroadphaseHandle())
        proxy->m_collisionFilterMask = mask;
}

void BulletDynamicsBody::addCollidableBodyType(dynamics::BODY_TYPE type)
{
    setCollisionFilterMask(getCollisionFilterMask() | type);
}

void BulletDynamicsBody::removeCollidableBodyType(dynamics::BODY_TYPE type)
{
    // Clears just the given bits: taking 4 from 0xffff leaves 0xfffb, and a bit that is not set
    // changes nothing.
    setCollisionFilterMask(getCollisionFilterMask() & ~type);
}

void BulletDynamicsBody::updateAabb()
{
    if (auto* compound = dynamic_cast<btCompoundShape*>(rigidBody->getCollisionShape()))
    {
        compound->recalculateLocalAabb();
        compound->setLocalScaling(btVector3(1.0f, 1.0f, 1.0f));
    }
    // Only a static body may be marked kinematic: the flag would freeze a moving body for good.
    if (rigidBody->isStaticObject())
        rigidBody->setCollisionFlags(rigidBody->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    // Bullet updates the box through the body's broadphase proxy, so a body outside the world is
    // skipped.
    if (world && world->isInWorld(this))
        world->getWorld()->updateSingleAabb(rigidBody.get());
}

void BulletDynamicsBody::makeCompound()
{
    // The argument turns on Bullet's bounding-box tree over the children. The compound starts
    // empty, so the caller has to add the shapes and then renew the inertia.
    auto* compound = new btCompoundShape(true);
    ownedCompound =
        std::make_unique<BulletDynamicsCollisionShape>(compound, dynamics::DynamicsShapeType::COMPOUND);
    topShape = ownedCompound.get();
    rigidBody->setCollisionShape(compound);
}

// topShape must already be a compound, since the cast is unchecked. Only `shapes` grows here; the
// caller adds the matching entry to shapeTransforms, and the two lists must agree by index for
// getShapes and forgetShape.
void BulletDynamicsBody::addToCompound(const gmtl::Matrix44f& localTransform,
                                       BulletDynamicsCollisionShape* shape)
{
    static_cast<btCompoundShape*>(topShape->getBulletCollisionShape())
        ->addChildShape(gmtl::toBulletRigid(localTransform), shape->getBulletCollisionShape());
    shapes.push_back(shape);
}

// Adds a shape and turns a lone one into a compound when a second arrives. A first shape at
// identity is attached directly: one transform is stored and `shapes` stays empty. The second call
// makes the compound, enters the first shape with its stored transform, then the new one, so both
// lists hold two entries.
void BulletDynamicsBody::addShape(const gmtl::Matrix44f& localTransform,
                                  dynamics::DynamicsCollisionShape* shape)
{
    // The cast gives null for a null pointer as well as for a foreign shape, so one branch refuses
    // both before any state changes.
    auto* bulletShape = dynamic_cast<BulletDynamicsCollisionShape*>(shape);
    if (!bulletShape || !bulletShape->getBulletCollisionShape())
    {
        QUORVIS_LOG(dynamicsLog, LEVEL_ERROR,
                    "addShape: " << (shape ? "not a shape of this physics library" : "no shape given")
                                 << " for body " << targetName);
        return;
    }
    // Reads gmtl's state tag rather than comparing the numbers; a matrix tagged otherwise goes
    // into a compound, which holds the offset that a lone shape could not.
    if (!topShape && localTransform.mState == gmtl::Matrix44f::IDENTITY)
    {
        topShape = bulletShape;
        rigidBody->setCollisionShape(topShape->getBulletCollisionShape());
        shapeTransforms.push_back(localTransform);
        QUORVIS_LOG(dynamicsLog, LEVEL_INFO, "Add Shape to body at 0,0,0");
    }
    else
    {
        if (!topShape)
            makeCompound();
        else if (topShape->getShapeType() != dynamics::DynamicsShapeType::COMPOUND)
        {
            // The lone shape so far becomes the compound's first child, at the transform it came with.
            BulletDynamicsCollisionShape* previous = topShape;
            // Overwrites topShape, which is why the lone shape was saved first.
            makeCompound();
            addToCompound(shapeTransforms.front(), previous);
        }
        shapeTransforms.push_back(localTransform);
        // gmtl stores matrices column by column, so elements 12 to 14 are the translation.
        QUORVIS_LOG(dynamicsLog, LEVEL_INFO,
                    "Add Shape to body at " << localTransform.mData[12] << " " << localTransform.mData[13]
                                            << " " << localTransform.mData[14]);
        addToCompound(localTransform, bulletShape);
    }
    // The mass stays the same, but the inertia depends on the shape and has to be computed again.
    applyMass(getMass());
}

void BulletDynamicsBody::applyMass(float mass)
{
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    // For mass 0 the inertia stays zero and the shape is not asked, as Bullet's static-only shapes
    // cannot compute one.
    if (btCollisionShape* shape = rigidBody->getCollisionShape(); shape && mass != 0.0f)
        shape->calculateLocalInertia(mass, inertia);
    rigidBody->setMassProps(mass, inertia);
    // setMassProps sets the inertia in the body's own axes; the world-space tensor has to be
    // brought up to date separately.
    rigidBody->updateInertiaTensor();
}

void BulletDynamicsBody::removeShape(dynamics::DynamicsCollisionShape*)
{
    QUORVIS_LOG(dynamicsLog, LEVEL_ERROR, "Not implemented: BulletDynamicsBody::removeShape");
}

int BulletDynamicsBody::getShapeCount()
{
    if (!topShape)
        return 0;
    if (topShape->getShapeType() == dynamics::DynamicsShapeType::COMPOUND)
        return static_cast<int>(shapes.size());
    // A lone shape is not listed in `shapes`, so it is counted here.
    return 1;
}

void BulletDynamicsBody::getShapes(std::vector<gmtl::Matrix44f>& transforms,
                                   std::vector<dynamics::DynamicsCollisionShape*>& out)
{
    if (!topShape)
        return;
    if (topShape->getShapeType() == dynamics::DynamicsShapeType::COMPOUND)
    {
        // The lists run in parallel: transforms[i] places out[i].
        transforms = shapeTransforms;
        out = shapes;
        return;
    }
    transforms.push_back(shapeTransforms.front());
    out.push_back(topShape);
}

void BulletDynamicsBody::addOwnedShape(const gmtl::Matrix44f& localTransform,
                                       dynamics::DynamicsCollisionShape* shape)
{
    // Ownership is taken first, so a shape that addShape refuses is still released with this body.
    ownedShapes.emplace_back(shape);
    addShape(localTransform, shape);
}

void BulletDynamicsBody::forgetShape(dynamics::DynamicsCollisionShape* shape)
{
    for (std::size_t i = 0; i < shapes.size(); ++i)
        if (shapes[i] == shape)
        {
            // Both lists lose the same index, which keeps shapes and transforms paired. Only this
            // bookkeeping changes, not Bullet's compound, and an unknown shape is ignored.
            shapes.erase(shapes.begin() + static_cast<std::ptrdiff_t>(i));
            shapeTransforms.erase(shapeTransforms.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

btCollisionShape* BulletDynamicsBody::getBulletCollisionShape() const
{
    // Answers from topShape, not from the rigid body, so it is null until addShape or
    // adoptCompound has set one.
    return topShape ? topShape->getBulletCollisionShape() : nullptr;
}

btDynamicsWorld* BulletDynamicsBody::getBulletWorld() const
{
    return world ? world->getWorld() : nullptr;
}

} // namespace quorvis::dynamics_bullet
