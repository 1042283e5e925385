/*
 * Stands in for a physics world in tests: calls are logged by name, bodies, joints and filters sit
 * in plain containers, and nothing is simulated. The create functions only allocate; an object
 * enters the world's sets through addBody or addJoint, and the matching remove call takes it out
 * without deleting it. The delete functions in turn do not touch those sets themselves. loadModel
 * joins the steps: it builds the parts of a preset model, registers them and passes them to a
 * functor.
 */
#include "dynamics/testing/FakeDynamicsWorld.h"

#include "dynamics/DynamicsBodyFunctor.h"
#include "dynamics/DynamicsUpdateHandler.h"
#include "dynamics/testing/FakeCollisionShape.h"
#include "dynamics/testing/FakeDynamicsBody.h"
#include "dynamics/testing/FakeDynamicsJoints.h"
#include "dynamics/testing/FakeHeightFieldBody.h"

namespace quorvis::dynamics::testing
{

namespace
{
// Fills the fields the fake joint kinds share, so that createJoint's cases differ only in the type
// argument. The joint comes back unregistered, and either body may be null, as loadModel passes
// them.
template <typename Joint>
Joint* makeJoint(DynamicsWorld* world, bool spring, DynamicsBody* a, const gmtl::Matrix44f& frameA,
                 DynamicsBody* b, const gmtl::Matrix44f& frameB)
{
    auto* joint = new Joint;
    joint->world = world;
    joint->spring = spring;
    joint->bodyA = a;
    joint->bodyB = b;
    joint->frameA = frameA;
    joint->frameB = frameB;
    return joint;
}
} // namespace

FakeDynamicsWorld::~FakeDynamicsWorld()
{
    // The keeper was given a reference to this world, so it goes here, while the members it could
    // reach through that reference still exist.
    keptModels.reset();
}

DynamicsWorld::MODEL_LOAD_STATUS FakeDynamicsWorld::loadModel(const std::string& path,
                                                              const gmtl::Matrix44d& transform,
                                                              DynamicsBodyFunctor* functor)
{
    record("loadModel");
    // Stored before the lookup, so a path without a model leaves its transform here too.
    loadedTransforms.push_back(transform);
    const auto it = models.find(path);
    if (it == models.end())
        return NO_RIGID_BODIES;
    if (!functor)
    {
        // One keeper is made on first use and then serves later loads without a functor.
        if (!keptModels)
            keptModels = std::make_unique<ModelKeeper>(*this);
        functor = keptModels.get();
    }
    const FakeModel& model = it->second;
    // As the real world does: everything is made and added first, then handed out.
    std::vector<DynamicsBody*> made;
    for (const std::string& name : model.bodies)
    {
        // Each body gets mass 1 and the model's transform; a FakeModel holds no placement per
        // body.
        made.push_back(new FakeDynamicsBody(this, 1.0f, transform));
        made.back()->setTargetName(name);
        addBody(made.back());
    }
    std::vector<DynamicsJoint*> madeJoints;
    for (const auto& [name, type] : model.joints)
    {
        // Going through createJoint and addJoint puts both names in `calls`. A model with one body
        // and one joint has logged loadModel, addBody, createJoint, addJoint by the time the
        // functor runs.
        madeJoints.push_back(
            createJoint(type, false, nullptr, gmtl::Matrix44f(), nullptr, gmtl::Matrix44f()));
        madeJoints.back()->setName(name);
        addJoint(madeJoints.back());
    }
    for (DynamicsJoint* joint : madeJoints)
        functor->handleJoint(joint);
    for (DynamicsBody* body : made)
        functor->handleBody(body);
    // Joints alone do not count as loaded: they are handed out, yet the answer is NO_RIGID_BODIES.
    return model.bodies.empty() ? NO_RIGID_BODIES : MODEL_LOADED;
}

DynamicsHeightFieldBody* FakeDynamicsWorld::createHeightField()
{
    record("createHeightField");
    return new FakeHeightFieldBody(this);
}

DynamicsBody* FakeDynamicsWorld::createClump(DynamicsUserData* userData, float size, float friction,
                                             float restitution)
{
    record("createClump");
    auto* body = new FakeDynamicsBody(this, 0.1f);
    body->userData = userData;
    // A size of 2 gives a scale factor of 2.6, while the mass stays 0.1 for any size.
    body->scaleFactor = 1.3f * size;
    body->friction = friction;
    body->restitution = restitution;
    return body;
}

DynamicsBody* FakeDynamicsWorld::createBox(const gmtl::Vec3f&)
{
    record("createBox");
    return new FakeDynamicsBody(this, 1.0f);
}

DynamicsUserControlledBody* FakeDynamicsWorld::createUserControlledBody(DynamicsBody*)
{
    record("createUserControlledBody");
    return nullptr;
}

void FakeDynamicsWorld::stepSimulation(float seconds)
{
    record("stepSimulation");
    steps.push_back(seconds);
    // `steps` keeps the unscaled argument and the handler gets scaled time: 0.25 at a time scale
    // of 2 ticks with 0.5.
    const float step = seconds * timeScale;
    if (updateHandler)
        updateHandler->preTick(step);
    // Tested again because preTick may have replaced or cleared the handler.
    if (updateHandler)
        updateHandler->postTick(step);
}

void FakeDynamicsWorld::updateAabbs()
{
    record("updateAabbs");
}

const gmtl::Vec3f FakeDynamicsWorld::toLocal(const gmtl::Vec3d& position) const
{
    // Subtracts in double and narrows only the difference, so large world coordinates keep their
    // fine digits.
    return gmtl::Vec3f(gmtl::Vec3d(position - origin));
}

void FakeDynamicsWorld::setGravity(const gmtl::Vec3f& g)
{
    record("setGravity");
    gravity = g;
}

void FakeDynamicsWorld::setTimeScale(float scale)
{
    record("setTimeScale");
    timeScale = scale;
}

void FakeDynamicsWorld::setCollisionHandler(CollisionHandler* handler)
{
    record("setCollisionHandler");
    collisionHandler = handler;
}

void FakeDynamicsWorld::setDynamicsUpdateHandler(DynamicsUpdateHandler* handler)
{
    record("setDynamicsUpdateHandler");
    updateHandler = handler;
}

void FakeDynamicsWorld::processCollision(DynamicsBody*, DynamicsBody*, DynamicsCollisionData&)
{
    record("processCollision");
}

void FakeDynamicsWorld::setDebugDrawer(DynamicsDebugDrawer* drawer)
{
    record("setDebugDrawer");
    debugDrawer = drawer;
}

void FakeDynamicsWorld::debugDrawWorld()
{
    record("debugDrawWorld");
}

bool FakeDynamicsWorld::rayTest(const gmtl::Vec3f&, const gmtl::Vec3f&, gmtl::Vec3f& hit)
{
    record("rayTest");
    if (rayHits)
        hit = rayHit;
    return rayHits;
}

DynamicsCollisionShape* FakeDynamicsWorld::createCollisionShape(const Geom& geom)
{
    record("createCollisionShape");
    std::shared_ptr<Geom> copy = geom.clone();
    // The type is read before the move below, which leaves `copy` empty.
    const auto type = static_cast<DynamicsShapeType::Enum>(copy->getType());
    return new FakeCollisionShape(type, std::move(copy));
}

void FakeDynamicsWorld::deleteCollisionShape(DynamicsCollisionShape*)
{
    record("deleteCollisionShape");
}

DynamicsJoint* FakeDynamicsWorld::createJoint(DynamicsJointType::Enum type, bool spring, DynamicsBody* a,
                                              const gmtl::Matrix44f& frameA, DynamicsBody* b,
                                              const gmtl::Matrix44f& frameB)
{
    record("createJoint");
    // The spring flag wins over `type`: a PRISMATIC spring comes back as a D6 joint.
    if (spring)
        return makeJoint<FakeD6Joint>(this, true, a, frameA, b, frameB);
    switch (type)
    {
    case DynamicsJointType::D6:
        return makeJoint<FakeD6Joint>(this, false, a, frameA, b, frameB);
    case DynamicsJointType::PRISMATIC:
        return makeJoint<FakePrismaticJoint>(this, false, a, frameA, b, frameB);
    case DynamicsJointType::REVOLUTE:
        return makeJoint<FakeRevoluteJoint>(this, false, a, frameA, b, frameB);
    case DynamicsJointType::CONE_TWIST:
        return makeJoint<FakeConeTwistJoint>(this, false, a, frameA, b, frameB);
    }
    return nullptr;
}

void FakeDynamicsWorld::addJoint(DynamicsJoint* joint)
{
    record("addJoint");
    // A set, so adding a joint twice leaves one entry, although both calls are logged.
    joints.insert(joint);
}

void FakeDynamicsWorld::removeJoint(DynamicsJoint* joint)
{
    record("removeJoint");
    joints.erase(joint);
}

void FakeDynamicsWorld::deleteJoint(DynamicsJoint* joint)
{
    record("deleteJoint");
    delete joint;
}

DynamicsBody* FakeDynamicsWorld::createBody(float mass, const gmtl::Matrix44d& transform)
{
    record("createBody");
    return new FakeDynamicsBody(this, mass, transform);
}

void FakeDynamicsWorld::addBody(DynamicsBody* body, BODY_TYPE group, BODY_TYPE mask)
{
    record("addBody");
    bodies.insert(body);
    // Keeps the low 16 bits, so a mask of -1 is stored as 65535. Adding the same body again
    // overwrites its filter.
    filters[body] = {group & 0xffff, mask & 0xffff};
}

void FakeDynamicsWorld::addBody(DynamicsBody* body, short group, short mask)
{
    // Logging is left to the overload called here, so one call from outside makes one entry.
    addBody(body, BODY_TYPE(group), BODY_TYPE(mask));
}

void FakeDynamicsWorld::addBody(DynamicsBody* body)
{
    addBody(body, BODY_TYPE(1), BODY_TYPE(-1));
}

void FakeDynamicsWorld::removeBody(DynamicsBody* body)
{
    record("removeBody");
    bodies.erase(body);
    filters.erase(body);
}

void FakeDynamicsWorld::deleteBody(DynamicsBody* body)
{
    record("deleteBody");
    delete body;
}

void FakeDynamicsWorld::setOrigin(const gmtl::Vec3d& o)
{
    record("setOrigin");
    origin = o;
}

} // namespace quorvis::dynamics::testing
