/*
 * Turns a COLLADA file into bodies and joints of a physics world. load takes the loading lock,
 * forgets the previous model, has ColladaReader fill a ColladaScene and lets build create the
 * objects from it. Bodies come first, because constraints refer to them by index. The name lists
 * run parallel to the object lists, and two counters record how many objects have reached the
 * world, so that discard can undo a load that stopped halfway.
 */
#include "platform/collada/ColladaModelBuilder.h"

#include "dynamics/DynamicsBody.h"
#include "dynamics/DynamicsCollisionShape.h"
#include "dynamics/DynamicsJoint.h"
#include "dynamics/DynamicsWorld.h"
#include "logging/Logger.h"
#include "platform/collada/ColladaJointPlan.h"
#include "platform/collada/ColladaReader.h"
#include "platform/collada/ColladaScene.h"
#include "platform/dynamics_utils/ColladaMutex.h"
#include "platform/gmtl/MatrixOps.h"

#include <mutex>

QUORVIS_LOG_CATEGORY(colladaCategory, "dynamics.collada");

namespace quorvis::dynamics_utils
{

ColladaModelBuilder::ColladaModelBuilder(dynamics::DynamicsWorld* world, const gmtl::Matrix44d& placement)
    : world(world), placement(placement)
{
}

ColladaModelBuilder::~ColladaModelBuilder() = default;

bool ColladaModelBuilder::load(const char* path)
{
    ColladaMutex mutex;
    std::lock_guard<ColladaMutex> lock(mutex);
    // Happens before the early returns below, so a failed load never leaves the previous model's
    // lists behind.
    clear();
    const std::string file = path ? path : "";
    if (!world)
    {
        QUORVIS_LOG(colladaCategory, LEVEL_ERROR,
                    file << ": there is no physics world to load the model into");
        return false;
    }
    ColladaScene scene;
    // Nothing has been created in the world yet, so a reading failure needs no discard. The reader
    // has already logged the reason.
    if (!ColladaReader::read(file, scene))
        return false;
    if (build(scene))
        return true;
    QUORVIS_LOG(colladaCategory, LEVEL_ERROR, file << ": the model was not loaded");
    discard();
    return false;
}

// Creates and adds everything; on a failure of the world the caller discards what was made.
bool ColladaModelBuilder::build(const ColladaScene& scene)
{
    for (const ColladaBody& description : scene.bodies)
    {
        // The placement is applied on the left, in world coordinates: with a pure translation of
        // (10,0,0), a body at (1,2,0) in the file lands at (11,2,0).
        dynamics::DynamicsBody* body = world->createBody(description.mass, placement * description.transform);
        if (!body)
        {
            QUORVIS_LOG(colladaCategory, LEVEL_ERROR,
                        "the world made no body for \"" << description.name << "\"");
            return false;
        }
        // Listed before its shapes are made, so that discard finds the body if one of them fails.
        bodies.push_back(body);
        bodyNames.push_back(description.name);
        for (const ColladaShape& shape : description.shapes)
        {
            dynamics::DynamicsCollisionShape* collisionShape = world->createCollisionShape(*shape.geometry);
            if (!collisionShape)
            {
                QUORVIS_LOG(colladaCategory, LEVEL_ERROR,
                            "the world made no collision shape for body \"" << description.name << "\"");
                return false;
            }
            // From here on the shape belongs to the body, which is why discard has no separate
            // handling for shapes.
            body->addOwnedShape(shape.transform, collisionShape);
        }
        // Without a value from the file the setter is not called and the body keeps the friction
        // it was created with.
        if (description.hasFriction)
            body->setFriction(description.friction);
        if (description.hasRestitution)
            body->setRestitution(description.restitution);
        world->addBody(body);
        // Counted after addBody. If the third body fails on a shape, bodies holds 3 while
        // bodiesAdded is 2, and discard deletes the third without removing it from the world.
        ++bodiesAdded;
    }
    for (const ColladaConstraint& constraint : scene.constraints)
    {
        const ColladaJointPlan plan(constraint);
        // bodyA and bodyB are positions in scene.bodies. They fit this list because the loop above
        // appended one body per description in the same order.
        dynamics::DynamicsJoint* joint =
            world->createJoint(plan.type, plan.spring, bodies[constraint.bodyA], plan.frameA,
                               bodies[constraint.bodyB], plan.frameB);
        if (!joint)
        {
            QUORVIS_LOG(colladaCategory, LEVEL_ERROR,
                        "the world made no joint for \"" << constraint.name << "\"");
            return false;
        }
        joints.push_back(joint);
        jointNames.push_back(constraint.name);
        // Limits, springs and motor are set before the joint enters the world.
        plan.configure(*joint);
        world->addJoint(joint);
        ++jointsAdded;
        // After addJoint, so that the joint is in the world when it re-registers without collisions.
        if (constraint.interpenetrate)
            joint->setInterpenetrationAllowed(true);
    }
    return true;
}

// Takes everything made by the failed load out of the world and deletes it, joints before bodies; the
// bodies take their shapes with them.
void ColladaModelBuilder::discard()
{
    // Counts down with an unsigned index: the test compares before the decrement, so the body sees
    // size - 1 down to 0 and an empty list is skipped.
    for (std::size_t i = joints.size(); i-- > 0;)
    {
        if (i < jointsAdded)
            world->removeJoint(joints[i]);
        world->deleteJoint(joints[i]);
    }
    for (std::size_t i = bodies.size(); i-- > 0;)
    {
        if (i < bodiesAdded)
            world->removeBody(bodies[i]);
        world->deleteBody(bodies[i]);
    }
    clear();
}

// Forgets the pointers without deleting anything, since after a successful load the objects belong
// to whoever took them. The counters must be reset together with the lists.
void ColladaModelBuilder::clear()
{
    bodies.clear();
    bodyNames.clear();
    joints.clear();
    jointNames.clear();
    bodiesAdded = 0;
    jointsAdded = 0;
}

int ColladaModelBuilder::getNumRigidBodies() const
{
    return int(bodies.size());
}

dynamics::DynamicsBody* ColladaModelBuilder::getRigidBody(int i) const
{
    // at() throws std::out_of_range for a bad index. A negative i becomes a huge std::size_t and
    // is caught the same way.
    return bodies.at(std::size_t(i));
}

std::string ColladaModelBuilder::getName(dynamics::DynamicsBody* body) const
{
    // Compares pointers only and never dereferences body, so null or a body from elsewhere simply
    // finds no match.
    for (std::size_t i = 0; i < bodies.size(); ++i)
        if (bodies[i] == body)
            return bodyNames[i];
    return std::string();
}

int ColladaModelBuilder::getNumConstraints() const
{
    return int(joints.size());
}

dynamics::DynamicsJoint* ColladaModelBuilder::getConstraint(int i) const
{
    return joints.at(std::size_t(i));
}

const std::string& ColladaModelBuilder::getConstraintName(int i) const
{
    return jointNames.at(std::size_t(i));
}

} // namespace quorvis::dynamics_utils
