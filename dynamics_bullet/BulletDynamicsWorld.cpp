/*
 * Wraps a Bullet dynamics world whose coordinates are floats relative to a double-precision
 * origin, converting where world positions come in or go out. Two kinds of record are kept: the
 * live sets hold bodies and joints that have signed on, while bodies and joints hold those
 * registered for simulation. Creating an object and adding it are separate steps. Deleting an
 * object ends in untrack, which takes it out of the simulation first, and the world's destructor
 * detaches the survivors so that they can be deleted later.
 */
#include "dynamics_bullet/BulletDynamicsWorld.h"

#include "dynamics/DynamicsUpdateHandler.h"
#include "dynamics/ModelKeeper.h"
#include "dynamics_bullet/BulletDrawer.h"
#include "dynamics_bullet/BulletDynamicsBody.h"
#include "dynamics_bullet/BulletDynamicsCollisionData.h"
#include "dynamics_bullet/BulletDynamicsCollisionShape.h"
#include "dynamics_bullet/BulletDynamicsJoint.h"
#include "dynamics_bullet/BulletDynamicsTriMeshHeightFieldBody.h"
#include "dynamics_bullet/BulletDynamicsUserControlledBody.h"
#include "dynamics_bullet/JointFactory.h"
#include "dynamics_bullet/MyCollisionDispatcher.h"
#include "logging/Logger.h"
#include "platform/collada/ColladaModelLoader.h"
#include "platform/gmtl/BulletConvert.h"
#include "platform/gmtl/Generate.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

QUORVIS_LOG_CATEGORY(dynamicsLog, "dynamics");

namespace quorvis::dynamics_bullet
{

namespace
{
// Fixed substeps of 1/300 s of scaled time, at most 30 a call.
constexpr float kSubstepsPerSecond = 300.0f;
constexpr int kMaxSubsteps = 30;

// The user info is the pointer passed to setInternalTickCallback. Both calls in the constructor
// must pass this, since the second overwrites what the first stored.
BulletDynamicsWorld* fromBullet(btDynamicsWorld* world)
{
    return static_cast<BulletDynamicsWorld*>(world->getWorldUserInfo());
}

// Contacts reported by a pair test, appended to a record (no engine contact, no manifold).
struct MyContactResultCallback : btCollisionWorld::ContactResultCallback
{
    MyContactResultCallback(BulletDynamicsCollisionData& data, const BulletDynamicsWorld& world)
        : data(data), world(world)
    {
    }
    // Bullet calls this for each contact it finds. Positions arrive relative to the origin and are
    // stored as world positions; a negative distance means the bodies overlap.
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override
    {
        data.addContactPoint(BulletDynamicsContactPoint(gmtl::fromBullet(cp.m_normalWorldOnB),
                                                        cp.getDistance(),
                                                        world.toWorld(cp.getPositionWorldOnB()), nullptr));
        return 0;
    }
    BulletDynamicsCollisionData& data;
    const BulletDynamicsWorld& world;
};

// Answers null for a null argument and for a body of another type, and logs which of the two it
// was under the caller's operation name.
BulletDynamicsBody* asBulletBody(dynamics::DynamicsBody* body, const char* operation)
{
    auto* bulletBody = dynamic_cast<BulletDynamicsBody*>(body);
    if (!bulletBody)
        QUORVIS_LOG(dynamicsLog, LEVEL_ERROR,
                    operation << ": " << (body ? "not a body of this physics library" : "no body given"));
    return bulletBody;
}
} // namespace

BulletDynamicsWorld::BulletDynamicsWorld(const gmtl::Vec3d& origin) : origin(origin)
{
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 8192;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 4096;
    configuration = std::make_unique<btDefaultCollisionConfiguration>(info);
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    // A dynamic tree has no bounds, unlike a sweep-and-prune box, so bodies kilometres from the origin
    // still get their pairs.
    broadphase = std::make_unique<btDbvtBroadphase>();
    dispatcher = std::make_unique<MyCollisionDispatcher>(configuration.get(), this);
    // The world keeps plain pointers to the four parts made above, so they must exist before it
    // and outlive it.
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                      configuration.get());
    world->setGravity(btVector3(0.0f, 0.0f, -9.8f));
    // The last argument picks the moment: true runs the callback before each substep, false after
    // it.
    world->setInternalTickCallback(&BulletDynamicsWorld::preTickCallback, this, true);
    world->setInternalTickCallback(&BulletDynamicsWorld::postTickCallback, this, false);
}

BulletDynamicsWorld::~BulletDynamicsWorld()
{
    // Kept models and controllers go while the Bullet world is still complete, because a
    // controller's destructor takes its constraint out of it.
    keptModels.reset();
    userControlledBodies.clear();
    // Joints come before bodies, so no constraint in the world refers to a body already removed.
    // Objects that were never added only need detaching. None are deleted here: with their world
    // pointer cleared, their owners can delete them later without calling into a world that is
    // gone.
    for (BulletDynamicsJoint* joint : liveJoints)
    {
        if (joints.count(joint))
            world->removeConstraint(joint->getBulletConstraint());
        joint->detachWorld();
    }
    for (BulletDynamicsBody* body : liveBodies)
    {
        if (bodies.count(body))
            world->removeRigidBody(body->getRigidBody());
        body->detachWorld();
    }
    // Bullet drops its pointer to the drawer adapter before the adapter is destroyed.
    world->setDebugDrawer(nullptr);
}

// Runs once per substep with the substep's length, not once per stepSimulation call: a call of
// 1/60 s at time scale 1 normally brings five ticks of 1/300 s.
void BulletDynamicsWorld::preTickCallback(btDynamicsWorld* bulletWorld, float timeStep)
{
    BulletDynamicsWorld* self = fromBullet(bulletWorld);
    if (self->updateHandler)
        self->updateHandler->preTick(timeStep);
}

void BulletDynamicsWorld::postTickCallback(btDynamicsWorld* bulletWorld, float timeStep)
{
    BulletDynamicsWorld* self = fromBullet(bulletWorld);
    if (self->updateHandler)
        self->updateHandler->postTick(timeStep);
}

dynamics::DynamicsWorld::MODEL_LOAD_STATUS
BulletDynamicsWorld::loadModel(const std::string& path, const gmtl::Matrix44d& transform,
                               dynamics::DynamicsBodyFunctor* functor)
{
    // Without a functor the world supplies its own keeper, made on first use and shared by later
    // loads.
    if (!functor)
    {
        if (!keptModels)
            keptModels = std::make_unique<dynamics::ModelKeeper>(*this);
        functor = keptModels.get();
    }
    return dynamics_utils::loadColladaModel(*this, path, transform, functor);
}

dynamics::DynamicsHeightFieldBody* BulletDynamicsWorld::createHeightField()
{
    return new BulletDynamicsTriMeshHeightFieldBody(this);
}

dynamics::DynamicsBody* BulletDynamicsWorld::createClump(dynamics::DynamicsUserData* userData, float size,
                                                         float friction, float restitution)
{
    // A cube with half extents of 1, scaled afterwards: size 2 gives a scale of 2.6 and so sides
    // of 5.2. The scaling must come before createRigidBody, which works out the inertia from the
    // scaled shape.
    auto* box = new btBoxShape(btVector3(1.0f, 1.0f, 1.0f));
    const float scale = 1.3f * size;
    box->setLocalScaling(btVector3(scale, scale, scale));
    // Relative to the origin: with the world's origin at (100, 200, 50), the clump starts at (100,
    // 200, 40.2).
    const btTransform at(btQuaternion::getIdentity(), btVector3(0.0f, 0.0f, -9.8f));
    btRigidBody* rigidBody = createRigidBody(0.1f, at, box);
    rigidBody->setFriction(friction);
    rigidBody->setRestitution(restitution);
    auto* body = new BulletDynamicsBody(rigidBody, this);
    body->adoptBulletShape(box);
    body->setUserData(userData);
    return body;
}

// The body has mass 1 and starts at the world's origin, unrotated.
dynamics::DynamicsBody* BulletDynamicsWorld::createBox(const gmtl::Vec3f& halfExtents)
{
    auto* box = new btBoxShape(gmtl::toBullet(halfExtents));
    auto* body = new BulletDynamicsBody(createRigidBody(1.0f, btTransform::getIdentity(), box), this);
    body->adoptBulletShape(box);
    return body;
}

dynamics::DynamicsUserControlledBody*
BulletDynamicsWorld::createUserControlledBody(dynamics::DynamicsBody* body)
{
    BulletDynamicsBody* bulletBody = asBulletBody(body, "createUserControlledBody");
    if (!bulletBody)
        return nullptr;
    // The world owns the controller. The returned pointer stays valid when the vector grows,
    // because the vector moves the unique_ptr and not the object, and it ends when the body is
    // untracked or the world goes.
    userControlledBodies.push_back(std::make_unique<BulletDynamicsUserControlledBody>(bulletBody));
    return userControlledBodies.back().get();
}

void BulletDynamicsWorld::stepSimulation(float seconds)
{
    // Step and elapsed time are both scaled, so the number of substeps depends on real time alone:
    // 1/60 s needs 5, whether the time scale is 1 or 0.5. A slower scale gives shorter substeps
    // instead of fewer.
    const float fixedStep = timeScale / kSubstepsPerSecond;
    const float scaled = timeScale * seconds;
    // Thirty substeps cover less than or up to 0.1 s of real time. A call of 0.25 s would need 75,
    // so 45 are dropped and the simulation falls behind. Exactly 0.1 s is logged too.
    if (!(kMaxSubsteps * fixedStep > scaled))
        QUORVIS_LOG(dynamicsLog, LEVEL_DEBUG, "Physics simulation has lost time");
    // Bullet carries a remainder shorter than one substep over to the next call.
    world->stepSimulation(scaled, kMaxSubsteps, fixedStep);
}

void BulletDynamicsWorld::updateAabbs()
{
    world->updateAabbs();
}

const gmtl::Vec3f BulletDynamicsWorld::toLocal(const gmtl::Vec3d& position) const
{
    return gmtl::fromBullet(toBulletLocal(position));
}

// Bullet passes the new value at once to the active bodies it holds and to others when they are
// added; a sleeping body keeps its earlier gravity.
void BulletDynamicsWorld::setGravity(const gmtl::Vec3f& gravity)
{
    world->setGravity(gmtl::toBullet(gravity));
}

gmtl::Vec3f BulletDynamicsWorld::getGravity() const
{
    return gmtl::fromBullet(world->getGravity());
}

void BulletDynamicsWorld::setTimeScale(float scale)
{
    timeScale = scale;
}

// The dispatcher holds its own copy of the pointer, so both must change together.
void BulletDynamicsWorld::setCollisionHandler(dynamics::CollisionHandler* handler)
{
    collisionHandler = handler;
    dispatcher->setCollisionHandler(handler);
}

void BulletDynamicsWorld::setDynamicsUpdateHandler(dynamics::DynamicsUpdateHandler* handler)
{
    updateHandler = handler;
}

// Tests the two bodies at their current poses without a step and appends the contacts to the
// record; it causes no collision response. Both bodies are checked before returning, so two bad
// arguments give two log entries.
void BulletDynamicsWorld::processCollision(dynamics::DynamicsBody* a, dynamics::DynamicsBody* b,
                                           dynamics::DynamicsCollisionData& data)
{
    BulletDynamicsBody* bodyA = asBulletBody(a, "processCollision");
    BulletDynamicsBody* bodyB = asBulletBody(b, "processCollision");
    auto* record = dynamic_cast<BulletDynamicsCollisionData*>(&data);
    if (!bodyA || !bodyB || !record)
        return;
    MyContactResultCallback callback(*record, *this);
    world->contactPairTest(bodyA->getRigidBody(), bodyB->getRigidBody(), callback);
}

void BulletDynamicsWorld::setDebugDrawer(dynamics::DynamicsDebugDrawer* drawer)
{
    debugDrawer = drawer;
    // Bullet is switched to the new adapter before the last line frees the old one, so it never
    // points at a deleted drawer. A null drawer turns drawing off.
    std::unique_ptr<BulletDrawer> adapter = drawer ? std::make_unique<BulletDrawer>(drawer) : nullptr;
    world->setDebugDrawer(adapter.get());
    drawerAdapter = std::move(adapter);
}

dynamics::DynamicsDebugDrawer* BulletDynamicsWorld::getDebugDrawer()
{
    return debugDrawer;
}

void BulletDynamicsWorld::debugDrawWorld()
{
    if (drawerAdapter)
        world->debugDrawWorld();
}

// Both ends and the hit point are relative to the origin, as no conversion is made here. The
// closest hit wins, and hit is left untouched on a miss.
bool BulletDynamicsWorld::rayTest(const gmtl::Vec3f& from, const gmtl::Vec3f& to, gmtl::Vec3f& hit)
{
    const btVector3 start = gmtl::toBullet(from);
    const btVector3 end = gmtl::toBullet(to);
    // The callback keeps Bullet's default filter, group 1 with a full mask, so a body whose mask
    // lacks bit 1 is passed over: a mask of 6 is not hit.
    btCollisionWorld::ClosestRayResultCallback callback(start, end);
    world->rayTest(start, end, callback);
    if (!callback.hasHit())
        return false;
    hit = gmtl::fromBullet(callback.m_hitPointWorld);
    return true;
}

dynamics::DynamicsCollisionShape* BulletDynamicsWorld::createCollisionShape(const dynamics::Geom& geom)
{
    return BulletDynamicsCollisionShape::create(geom);
}

void BulletDynamicsWorld::deleteCollisionShape(dynamics::DynamicsCollisionShape*) {}

dynamics::DynamicsJoint* BulletDynamicsWorld::createJoint(dynamics::DynamicsJointType::Enum type, bool spring,
                                                          dynamics::DynamicsBody* a,
                                                          const gmtl::Matrix44f& frameA,
                                                          dynamics::DynamicsBody* b,
                                                          const gmtl::Matrix44f& frameB)
{
    BulletDynamicsBody* bodyA = asBulletBody(a, "createJoint");
    BulletDynamicsBody* bodyB = asBulletBody(b, "createJoint");
    if (!bodyA || !bodyB)
        return nullptr;
    return JointFactory::create(this, type, spring, *bodyA, frameA, *bodyB, frameB);
}

void BulletDynamicsWorld::addJoint(dynamics::DynamicsJoint* joint)
{
    auto* bulletJoint = dynamic_cast<BulletDynamicsJoint*>(joint);
    if (!bulletJoint)
    {
        QUORVIS_LOG(dynamicsLog, LEVEL_ERROR,
                    "addJoint: " << (joint ? "not a joint of this physics library" : "no joint given"));
        return;
    }
    // Adding twice would put the same constraint into Bullet twice, so a repeat is logged and
    // ignored.
    if (joints.count(joint))
    {
        QUORVIS_LOG(dynamicsLog, LEVEL_WARN, "addJoint: joint " << joint->name << " is already in the world");
        return;
    }
    // Bullet's second argument switches off collisions between the two linked bodies, which is
    // what allowing interpenetration means here.
    world->addConstraint(bulletJoint->getBulletConstraint(), bulletJoint->getInterpenetrationAllowed());
    joints.insert(joint);
}

// The erase doubles as the membership test, so a null, foreign or unregistered joint is ignored
// and Bullet is asked to remove only what it holds.
void BulletDynamicsWorld::removeJoint(dynamics::DynamicsJoint* joint)
{
    auto* bulletJoint = dynamic_cast<BulletDynamicsJoint*>(joint);
    if (!bulletJoint || !joints.erase(joint))
        return;
    world->removeConstraint(bulletJoint->getBulletConstraint());
}

// Bullet reads the collision flag only when a constraint is added, so a changed flag needs a
// removal and a new addition. Joints outside the world pick it up in addJoint.
void BulletDynamicsWorld::readdJoint(BulletDynamicsJoint* joint)
{
    if (!joints.count(joint))
        return;
    world->removeConstraint(joint->getBulletConstraint());
    world->addConstraint(joint->getBulletConstraint(), joint->getInterpenetrationAllowed());
}

// The joint's destructor calls untrack, so a registered joint needs no removeJoint first. Null
// does nothing.
void BulletDynamicsWorld::deleteJoint(dynamics::DynamicsJoint* joint)
{
    delete joint;
}

const std::set<dynamics::DynamicsJoint*>& BulletDynamicsWorld::getJoints() const
{
    return joints;
}

dynamics::DynamicsBody* BulletDynamicsWorld::createBody(float mass, const gmtl::Matrix44d& transform)
{
    // Refuses NaN, infinity and negative masses. Zero passes and makes a static body in Bullet.
    if (!std::isfinite(mass) || mass < 0.0f)
    {
        QUORVIS_LOG(dynamicsLog, LEVEL_ERROR,
                    "createBody: mass " << mass << " is not a finite, non-negative number");
        return nullptr;
    }
    const btTransform start = toBulletLocal(transform);
    const btVector3& at = start.getOrigin();
    QUORVIS_LOG(dynamicsLog, LEVEL_INFO, "Create Body at " << at.x() << " " << at.y() << " " << at.z());
    // The body starts with no shape and no inertia; registerBody turns it away until it has a
    // shape.
    btRigidBody::btRigidBodyConstructionInfo info(mass, new btDefaultMotionState(start), nullptr,
                                                  btVector3(0.0f, 0.0f, 0.0f));
    return new BulletDynamicsBody(new btRigidBody(info), this);
}

// The public addBody overloads for wrapped bodies meet here. The body enters the set only after it
// has passed the checks and been handed to Bullet, which keeps the two in step.
void BulletDynamicsWorld::registerBody(dynamics::DynamicsBody* body, int group, int mask)
{
    BulletDynamicsBody* bulletBody = asBulletBody(body, "addBody");
    if (!bulletBody)
        return;
    if (bodies.count(body))
    {
        QUORVIS_LOG(dynamicsLog, LEVEL_WARN,
                    "addBody: body " << body->getTargetName() << " is already in the world");
        return;
    }
    // Bullet skips a body without a shape, so without this check it would be listed here but not
    // simulated.
    if (!bulletBody->getRigidBody()->getCollisionShape())
    {
        QUORVIS_LOG(dynamicsLog, LEVEL_ERROR, "addBody: body " << body->getTargetName() << " has no shape");
        return;
    }
    addBody(bulletBody->getRigidBody(), short(group), short(mask));
    bodies.insert(body);
}

void BulletDynamicsWorld::addBody(dynamics::DynamicsBody* body, dynamics::BODY_TYPE group,
                                  dynamics::BODY_TYPE mask)
{
    registerBody(body, group, mask);
}

void BulletDynamicsWorld::addBody(dynamics::DynamicsBody* body, short group, short mask)
{
    registerBody(body, group, mask);
}

void BulletDynamicsWorld::addBody(dynamics::DynamicsBody* body)
{
    // Group 1 with a full mask: the body accepts contact with whatever group the other body has,
    // provided that body's mask includes bit 1.
    registerBody(body, 1, -1);
}

// Joints attached to the body stay registered; taking those out as well is done by untrack,
// through removeConstraintsOf.
void BulletDynamicsWorld::removeBody(dynamics::DynamicsBody* body)
{
    auto* bulletBody = dynamic_cast<BulletDynamicsBody*>(body);
    if (!bulletBody || !bodies.erase(body))
        return;
    world->removeRigidBody(bulletBody->getRigidBody());
}

void BulletDynamicsWorld::deleteBody(dynamics::DynamicsBody* body)
{
    delete body;
}

const std::set<dynamics::DynamicsBody*>& BulletDynamicsWorld::getBodies() const
{
    return bodies;
}

const gmtl::Vec3d BulletDynamicsWorld::getOrigin() const
{
    return origin;
}

// Changes the offset alone and moves no body: one at local (1, 0, 0) reads as world x 1 with the
// origin at 0, and as 101 once the origin's x is 100.
void BulletDynamicsWorld::setOrigin(const gmtl::Vec3d& newOrigin)
{
    origin = newOrigin;
}

btRigidBody* BulletDynamicsWorld::createRigidBody(float mass, const btTransform& transform,
                                                  btCollisionShape* shape)
{
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    // Zero mass means static, which needs no inertia. A moving body needs it from its shape,
    // because Bullet treats zero inertia as unable to turn.
    if (mass != 0.0f && shape)
        shape->calculateLocalInertia(mass, inertia);
    return new btRigidBody(mass, new btDefaultMotionState(transform), shape, inertia);
}

btDynamicsWorld* BulletDynamicsWorld::getWorld()
{
    return world.get();
}

// Works on Bullet's world alone: the bodies set does not change, so getBodies and isInWorld do not
// see the addition. addToBodyList is the other half, recording a body without adding it to Bullet.
void BulletDynamicsWorld::addBody(btRigidBody* body)
{
    world->addRigidBody(body, 1, -1);
}

void BulletDynamicsWorld::addBody(btRigidBody* body, short group, short mask)
{
    // Bullet keeps the filter bits in ints; keep only the low 16 of each.
    world->addRigidBody(body, int(group) & 0xffff, int(mask) & 0xffff);
}

void BulletDynamicsWorld::remove(btRigidBody* body)
{
    world->removeRigidBody(body);
}

void BulletDynamicsWorld::addToBodyList(dynamics::DynamicsBody* body)
{
    bodies.insert(body);
}

btVector3 BulletDynamicsWorld::toBulletLocal(const gmtl::VecBase<double, 3>& position) const
{
    // Subtracted in double and narrowed afterwards. Near 500000 a float moves in steps of about
    // 0.03, so converting first would lose a centimetre that survives in the small difference.
    const gmtl::Vec3d local = position - origin;
    return btVector3(btScalar(local[0]), btScalar(local[1]), btScalar(local[2]));
}

gmtl::Vec3d BulletDynamicsWorld::toWorld(const btVector3& local) const
{
    return origin + gmtl::Vec3d(local.x(), local.y(), local.z());
}

// Only the translation depends on the origin, which shifts the axes without turning them.
btTransform BulletDynamicsWorld::toBulletLocal(const gmtl::Matrix44d& transform) const
{
    const gmtl::Quatd rotation = gmtl::makeRot<gmtl::Quatd>(transform);
    return btTransform(gmtl::toBullet(rotation), toBulletLocal(gmtl::makeTrans<gmtl::Vec3d>(transform)));
}

bool BulletDynamicsWorld::isInWorld(const dynamics::DynamicsBody* body) const
{
    // The set is keyed by non-const pointers; the cast serves the lookup and nothing is written
    // through it.
    return bodies.count(const_cast<dynamics::DynamicsBody*>(body)) != 0;
}

bool BulletDynamicsWorld::isInWorld(const dynamics::DynamicsJoint* joint) const
{
    return joints.count(const_cast<dynamics::DynamicsJoint*>(joint)) != 0;
}

// Records that the body exists so that the destructor can detach it; it does not add the body to
// the simulation.
void BulletDynamicsWorld::track(BulletDynamicsBody* body)
{
    liveBodies.insert(body);
}

// Controllers go first, whether or not the body is registered, because their destructors still use
// it. Constraints follow, and the body leaves last, so Bullet never holds a constraint on a body
// it no longer has.
void BulletDynamicsWorld::untrack(BulletDynamicsBody* body)
{
    liveBodies.erase(body);
    btRigidBody* rigidBody = body->getRigidBody();
    for (auto it = userControlledBodies.begin(); it != userControlledBodies.end();)
        it = (*it)->controls(rigidBody) ? userControlledBodies.erase(it) : std::next(it);
    if (bodies.count(body))
    {
        QUORVIS_LOG(dynamicsLog, LEVEL_WARN,
                    "Body " << body->getTargetName() << " deleted while in the world; taking it out first");
        removeConstraintsOf(rigidBody);
        removeBody(body);
    }
}

void BulletDynamicsWorld::track(BulletDynamicsJoint* joint)
{
    liveJoints.insert(joint);
}

// Called from the joint's destructor. By then the derived part is gone, but the
// BulletDynamicsJoint part is intact, so the cast and the constraint lookup in removeJoint still
// work.
void BulletDynamicsWorld::untrack(BulletDynamicsJoint* joint)
{
    liveJoints.erase(joint);
    if (joints.count(joint))
    {
        QUORVIS_LOG(dynamicsLog, LEVEL_WARN,
                    "Joint " << joint->name << " deleted while in the world; taking it out first");
        removeJoint(joint);
    }
}

// Goes through the registered joints and takes out those with the body on either side. The joint
// objects are not deleted and stay in liveJoints, so their owners still delete them.
void BulletDynamicsWorld::removeConstraintsOf(btRigidBody* body)
{
    for (auto it = joints.begin(); it != joints.end();)
    {
        // The result needs no null check, since addJoint admits nothing but BulletDynamicsJoint
        // objects to the set.
        auto* joint = dynamic_cast<BulletDynamicsJoint*>(*it);
        btTypedConstraint* constraint = joint->getBulletConstraint();
        if (&constraint->getRigidBodyA() == body || &constraint->getRigidBodyB() == body)
        {
            QUORVIS_LOG(dynamicsLog, LEVEL_WARN, "Joint " << joint->name << " taken out with its body");
            world->removeConstraint(constraint);
            // Erasing invalidates the iterator, so the loop goes on from the one erase returns.
            it = joints.erase(it);
        }
        else
            ++it;
    }
}

} // namespace quorvis::dynamics_bullet
