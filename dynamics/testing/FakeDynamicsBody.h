// Test double of a body: records the name of every call and answers what callers set.
#pragma once

#include "dynamics/DynamicsBody.h"
#include "dynamics/DynamicsCollisionShape.h"
#include "platform/gmtl/Generate.h"

#include <memory>
#include <string>
#include <vector>

namespace quorvis::dynamics::testing
{

/// Public fields hold the state, so a test can both preset answers and read what was set. setPosition and
/// setRotation edit the stored transform as a real body would.
class FakeDynamicsBody : public DynamicsBody
{
public:
    // The world pointer is only stored: the constructor neither registers the body nor calls into
    // the world, so null is accepted. The defaults give a body with mass 0, for which getInvMass
    // answers 0.
    explicit FakeDynamicsBody(DynamicsWorld* world = nullptr, float mass = 0.0f,
                              const gmtl::Matrix44d& transform = gmtl::Matrix44d())
        : world(world), transform(transform), mass(mass)
    {
    }
    /// Counts itself in *deletions when a test asked for it.
    ~FakeDynamicsBody() override
    {
        // Null means nobody is counting. The counter belongs to the test and must outlive the
        // body, because it is written during destruction.
        if (deletions)
            ++*deletions;
    }

    // Setters record their name and then store the value; getters record nothing, so reading state
    // back never disturbs the sequence in calls.
    void setTargetName(const std::string& name) override
    {
        record("setTargetName");
        targetName = name;
    }
    const std::string& getTargetName() const override { return targetName; }
    DynamicsWorld* getDynamicsWorld() override { return world; }
    // The pointer is kept but not owned: the destructor does not delete it.
    void setUserData(DynamicsUserData* data) override
    {
        record("setUserData");
        userData = data;
    }
    DynamicsUserData* getUserData() override { return userData; }
    void getTransform(gmtl::Matrix44d& out) override { out = transform; }
    // The parameter is a non-const reference, but the matrix is only copied, so the caller's
    // matrix stays as it was and later edits to it do not reach the body.
    void setTransform(gmtl::Matrix44d& m) override
    {
        record("setTransform");
        transform = m;
    }
    // Keeps the last factor instead of accumulating: scale(2) followed by scale(3) leaves 3, not
    // 6. The transform and the shapes are not touched.
    void scale(float factor) override
    {
        record("scale");
        scaleFactor = factor;
    }
    void setVelocity(const gmtl::Vec3f& v) override
    {
        record("setVelocity");
        velocity = v;
    }
    gmtl::Vec3f getVelocity() override { return velocity; }
    void setAngularVelocity(const gmtl::Vec3f& v) override
    {
        record("setAngularVelocity");
        angularVelocity = v;
    }
    gmtl::Vec3f getAngularVelocity() override { return angularVelocity; }
    void setPosition(const gmtl::Point3d& p) override
    {
        record("setPosition");
        // Replaces only the translation, so a rotation set earlier survives and setPosition and
        // setRotation can be called in either order.
        gmtl::setTrans(transform, p);
    }
    void setRotation(const gmtl::Quatd& q) override
    {
        record("setRotation");
        gmtl::setRot(transform, q);
    }
    // Widens to double and forwards, so one call adds a single "setRotation" entry and calls does
    // not show which overload was used.
    void setRotation(const gmtl::Quatf& q) override { setRotation(gmtl::Quatd(q)); }
    void setFriction(float f) override
    {
        record("setFriction");
        friction = f;
    }
    float getFriction() const override { return friction; }
    void setRestitution(float r) override
    {
        record("setRestitution");
        restitution = r;
    }
    float getRestitution() const override { return restitution; }
    void setDamping(float linear, float angular) override
    {
        record("setDamping");
        linearDamping = linear;
        angularDamping = angular;
    }
    float getLinearDamping() const override { return linearDamping; }
    float getAngularDamping() const override { return angularDamping; }
    // The four values are dropped; a test can see only that the call was made.
    void setAdditionalDamping(float, float, float, float) override { record("setAdditionalDamping"); }
    void clearForces() override
    {
        record("clearForces");
        // Impulses and both application points are reset along with the force. Velocities stay,
        // since no force or impulse is ever turned into motion here.
        force = torqueArm = impulse = impulseArm = gmtl::Vec3f();
    }
    // Impulses add up, but only the last application point is kept: (1,0,0) at p and then (0,2,0)
    // at q leaves impulse (1,2,0) and impulseArm q.
    void applyImpulse(const gmtl::Vec3f& i, const gmtl::Vec3f& at) override
    {
        record("applyImpulse");
        impulse += i;
        impulseArm = at;
    }
    // Adds to the same sum as applyImpulse and leaves impulseArm at whatever an earlier call set.
    void applyCentralImpulse(const gmtl::Vec3f& i) override
    {
        record("applyCentralImpulse");
        impulse += i;
    }
    void applyForce(const gmtl::Vec3f& f, const gmtl::Vec3f& at) override
    {
        record("applyForce");
        force += f;
        // This is the point handed in with the latest force, not a computed torque.
        torqueArm = at;
    }
    void applyCentralForce(const gmtl::Vec3f& f) override
    {
        record("applyCentralForce");
        force += f;
    }
    gmtl::Vec3f getGravity() override { return gravity; }
    void setGravity(const gmtl::Vec3f& g) override
    {
        record("setGravity");
        gravity = g;
    }
    void setUseAdditionalDamping(bool) override { record("setUseAdditionalDamping"); }
    // The interface part shown here has no getter for this, so tests read the deactivation field
    // directly.
    void setEnableDeactivation(bool enable) override
    {
        record("setEnableDeactivation");
        deactivation = enable;
    }
    bool isActive() override { return active; }
    // Bodies start active, so a test that wants to see a wake-up sets active to false first.
    void activate() override
    {
        record("activate");
        active = true;
    }
    void setMass(float m) override
    {
        record("setMass");
        mass = m;
    }
    float getMass() const override { return mass; }
    // Mass 0 answers 0 instead of dividing by zero, the usual convention for a body that forces
    // cannot move. A mass of 4 gives 0.25.
    float getInvMass() const override { return mass == 0.0f ? 0.0f : 1.0f / mass; }
    BODY_TYPE getBodyType() const override { return bodyType; }
    void setBodyType(BODY_TYPE type) override
    {
        record("setBodyType");
        bodyType = type;
    }
    BODY_TYPE getCollisionFilterMask() override { return mask; }
    void setCollisionFilterMask(BODY_TYPE m) override
    {
        record("setCollisionFilterMask");
        mask = m;
    }
    void addCollidableBodyType(BODY_TYPE type) override
    {
        record("addCollidableBodyType");
        // Sets bits without clearing others: mask 0x1 with type 0x4 becomes 0x5. With the default
        // mask of -1 all bits are set already, so nothing changes.
        mask |= type;
    }
    void removeCollidableBodyType(BODY_TYPE type) override
    {
        record("removeCollidableBodyType");
        // Clears just the bits in type: removing 2 from the default -1 leaves -3, which is all
        // groups except that one.
        mask &= ~type;
    }
    void updateAabb() override { record("updateAabb"); }
    // The shape stays the caller's. shapeTransforms and shapes are parallel lists, so both must
    // grow together for entry i of one to belong to entry i of the other.
    void addShape(const gmtl::Matrix44f& local, DynamicsCollisionShape* shape) override
    {
        record("addShape");
        shapeTransforms.push_back(local);
        shapes.push_back(shape);
    }
    // Only the call is recorded; the shape lists keep their entries and getShapeCount answers as
    // before.
    void removeShape(DynamicsCollisionShape*) override { record("removeShape"); }
    int getShapeCount() override { return static_cast<int>(shapes.size()); }
    void getShapes(std::vector<gmtl::Matrix44f>& transforms,
                   std::vector<DynamicsCollisionShape*>& out) override
    {
        // Appends without clearing, so whatever the caller's vectors held stays in front. Pass two
        // vectors of equal size, normally empty, to keep transforms and shapes matched by index.
        transforms.insert(transforms.end(), shapeTransforms.begin(), shapeTransforms.end());
        out.insert(out.end(), shapes.begin(), shapes.end());
    }

    // Like addShape, but the body also takes ownership and deletes the shape when it is destroyed.
    // Handing in the same pointer twice would delete it twice.
    void addOwnedShape(const gmtl::Matrix44f& local, DynamicsCollisionShape* shape) override
    {
        record("addOwnedShape");
        ownedShapes.emplace_back(shape);
        shapeTransforms.push_back(local);
        shapes.push_back(shape);
    }

    /// Names of the state-changing calls, in order.
    std::vector<std::string> calls;
    // Set by a test that wants destruction counted; several bodies may share one counter.
    int* deletions = nullptr;

    DynamicsWorld* world;
    std::string targetName;
    DynamicsUserData* userData = nullptr;
    gmtl::Matrix44d transform;
    float scaleFactor = 1.0f;
    gmtl::Vec3f velocity, angularVelocity;
    float friction = 0.5f, restitution = 0.0f, linearDamping = 0.0f, angularDamping = 0.0f;
    gmtl::Vec3f force, torqueArm, impulse, impulseArm;
    gmtl::Vec3f gravity{0.0f, 0.0f, -9.8f};
    bool deactivation = true;
    bool active = true;
    float mass;
    BODY_TYPE bodyType = 1;
    // -1 has all bits set, so the body collides with all groups until a test narrows the mask.
    BODY_TYPE mask = -1;
    std::vector<gmtl::Matrix44f> shapeTransforms;
    // Holds borrowed and owned shapes alike; the owned ones appear a second time in ownedShapes,
    // which alone controls their lifetime.
    std::vector<DynamicsCollisionShape*> shapes;
    std::vector<std::unique_ptr<DynamicsCollisionShape>> ownedShapes;

private:
    void record(const char* call) { calls.emplace_back(call); }
};

} // namespace quorvis::dynamics::testing
