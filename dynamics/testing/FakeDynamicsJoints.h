// Test doubles of the joint kinds: record the name of every call and answer what callers set.
#pragma once

#include "dynamics/DynamicsBody.h"
#include "dynamics/DynamicsConeTwistJoint.h"
#include "dynamics/DynamicsD6Joint.h"
#include "dynamics/DynamicsPrismaticJoint.h"
#include "dynamics/DynamicsRevoluteJoint.h"
#include "platform/gmtl/Matrix.h"

#include <map>
#include <string>
#include <vector>

namespace quorvis::dynamics::testing
{

/// The common joint part of every fake kind. Values set through a kind's setters are kept by name without
/// the "set" prefix (setLinearCFM -> floats["LinearCFM"] or vectors["LinearCFM"]); a getter answers the
/// value stored under its name, so tests can also preset what a joint reports (floats["AngularPosition"]).
template <typename Kind> class FakeJointPart : public Kind
{
public:
    ~FakeJointPart() override
    {
        // The counter lives outside the joint and must still exist when the joint is deleted; null
        // turns counting off.
        if (deletions)
            ++*deletions;
    }

    void setName(const std::string& newName) override
    {
        record("setName");
        // The name goes to the base class, not into the maps. The qualification matters: an
        // unqualified call would pick this override again and recurse without end.
        DynamicsJoint::setName(newName);
    }
    // There is no setter and nothing derives this from stored spring values; a test sets the
    // spring field itself.
    bool isSpring() const override { return spring; }
    void activateBodies() override { record("activateBodies"); }
    void* getUserData() override { return userData; }
    void setUserData(void* data) override
    {
        record("setUserData");
        userData = data;
    }
    // Answers what the concrete fake's constructor wrote into type, since this template does not
    // know which kind it serves.
    DynamicsJointType::Enum getJointType() override { return type; }
    DynamicsWorld* getDynamicsWorld() const override { return world; }
    void setInterpenetrationAllowed(bool allowed) override
    {
        record("setInterpenetrationAllowed");
        interpenetrationAllowed = allowed;
    }
    bool getInterpenetrationAllowed() const override { return interpenetrationAllowed; }
    void setFeedbackEnabled(bool enabled) override
    {
        record("setFeedbackEnabled");
        feedback = enabled;
    }
    bool getFeedbackEnabled() const override { return feedback; }
    // With feedback on, the four force and torque getters answer the preset fields; with it off
    // they answer a default vector. The presets are kept, so enabling feedback again brings them
    // back.
    gmtl::Vec3f getAppliedForceOnBodyA() const override { return feedback ? forceOnA : gmtl::Vec3f(); }
    gmtl::Vec3f getAppliedTorqueOnBodyA() const override { return feedback ? torqueOnA : gmtl::Vec3f(); }
    gmtl::Vec3f getAppliedForceOnBodyB() const override { return feedback ? forceOnB : gmtl::Vec3f(); }
    gmtl::Vec3f getAppliedTorqueOnBodyB() const override { return feedback ? torqueOnB : gmtl::Vec3f(); }
    // Appends A and then B without clearing out. A caller passing a vector that already holds 3
    // entries finds A's velocity at index 3 and B's at 4.
    void getBodyVelocities(std::vector<gmtl::Vec3f>& out) const override
    {
        out.push_back(velocityA);
        out.push_back(velocityB);
    }

    std::vector<std::string> calls;
    int* deletions = nullptr;

    // The concrete fakes overwrite this in their constructor bodies; D6 is merely the starting
    // value.
    DynamicsJointType::Enum type = DynamicsJointType::D6;
    bool spring = false;
    DynamicsWorld* world = nullptr;
    // Bodies are not owned: destroying the joint leaves them alone. No method of these fakes reads
    // the bodies or frames; the fields are there for direct access.
    DynamicsBody* bodyA = nullptr;
    DynamicsBody* bodyB = nullptr;
    gmtl::Matrix44f frameA, frameB;
    void* userData = nullptr;
    bool interpenetrationAllowed = false;
    // Starts on, so forces a test presets are reported without a call to setFeedbackEnabled first.
    bool feedback = true;
    gmtl::Vec3f forceOnA, torqueOnA, forceOnB, torqueOnB, velocityA, velocityB;
    // Scalars and vectors live in separate maps, and the getter's type decides which one is read.
    // LinearCFM is a float on the prismatic joint but a vector on the D6 joint, so a preset in the
    // wrong map goes unnoticed and the getter answers its default.
    std::map<std::string, float> floats;
    std::map<std::string, gmtl::Vec3f> vectors;

protected:
    void record(const std::string& call) { calls.push_back(call); }
    // The name is both the map key and, with "set" in front, the recorded call, so it must be
    // passed without the prefix. Storing LinearCFM twice leaves two "setLinearCFM" entries in
    // calls but only the last value in floats.
    void store(const char* name, float v)
    {
        record(std::string("set") + name);
        floats[name] = v;
    }
    // The value's type selects the overload, which lets the range macro below use the same text
    // for float and vector limits.
    void store(const char* name, const gmtl::Vec3f& v)
    {
        record(std::string("set") + name);
        vectors[name] = v;
    }
    float floatValue(const char* name) const
    {
        // Uses find because operator[] is not available on a const map and would add an entry. A
        // value never set answers 0; to tell that from a stored 0, a test must look in floats
        // itself.
        const auto it = floats.find(name);
        return it == floats.end() ? 0.0f : it->second;
    }
    gmtl::Vec3f vectorValue(const char* name) const
    {
        const auto it = vectors.find(name);
        // A name never stored answers a default vector, which readFlags then turns into three
        // false flags.
        return it == vectors.end() ? gmtl::Vec3f() : it->second;
    }
    // Hands the value back through a reference, the form that lower/upper getters need. The output
    // is always written, even when nothing was stored.
    void load(const char* name, float& out) const { out = floatValue(name); }
    void load(const char* name, gmtl::Vec3f& out) const { out = vectorValue(name); }
};

// A set/get pair kept by name (the names come from the interface, so a typo does not compile).
#define QUORVIS_FAKE_FLOAT(Name)                                                                             \
    void set##Name(float v) override                                                                         \
    {                                                                                                        \
        store(#Name, v);                                                                                     \
    }                                                                                                        \
    float get##Name() const override                                                                         \
    {                                                                                                        \
        return floatValue(#Name);                                                                            \
    }
// The vector counterpart of the float macro: ## builds the method names and # turns the same token
// into the key. QUORVIS_FAKE_VEC(LinearCFM) yields setLinearCFM and getLinearCFM, both using
// vectors["LinearCFM"].
#define QUORVIS_FAKE_VEC(Name)                                                                               \
    void set##Name(const gmtl::Vec3f& v) override                                                            \
    {                                                                                                        \
        store(#Name, v);                                                                                     \
    }                                                                                                        \
    gmtl::Vec3f get##Name() const override                                                                   \
    {                                                                                                        \
        return vectorValue(#Name);                                                                           \
    }
// A lower/upper pair: Arg is the setter's parameter type, Value the getter's.
#define QUORVIS_FAKE_RANGE(Name, Arg, Value)                                                                 \
    void set##Name(Arg lower, Arg upper) override                                                            \
    {                                                                                                        \
        store(#Name "Lower", lower);                                                                         \
        store(#Name "Upper", upper);                                                                         \
    }                                                                                                        \
    void get##Name(Value& lower, Value& upper) const override                                                \
    {                                                                                                        \
        load(#Name "Lower", lower);                                                                          \
        load(#Name "Upper", upper);                                                                          \
    }

// A hinge double whose properties are all scalars in floats. Range setters record two calls,
// neither under the method's own name: setAngularLimit(-1, 1) records "setAngularLimitLower" and
// then "setAngularLimitUpper". The angular position has no setter here, so it answers 0 until a
// test presets it.
class FakeRevoluteJoint : public FakeJointPart<DynamicsRevoluteJoint>
{
public:
    // Assigned in the body because type is a member of the base, which a derived initialiser list
    // cannot name.
    FakeRevoluteJoint() { type = DynamicsJointType::REVOLUTE; }
    QUORVIS_FAKE_FLOAT(TargetAngularVelocity)
    QUORVIS_FAKE_FLOAT(MaxAngularMotorForce)
    QUORVIS_FAKE_FLOAT(AngularERP)
    QUORVIS_FAKE_RANGE(AngularLimit, float, float)
    QUORVIS_FAKE_FLOAT(AngularLimitSoftness)
    QUORVIS_FAKE_FLOAT(BiasFactor)
    QUORVIS_FAKE_FLOAT(RelaxationFactor)
    float getAngularPosition() const override { return floatValue("AngularPosition"); }
    // Spring values are plain stored numbers; setting them does not make isSpring answer true.
    QUORVIS_FAKE_FLOAT(RotationalSpringDamping)
    QUORVIS_FAKE_FLOAT(RotationalSpringStiffness)
    QUORVIS_FAKE_FLOAT(RotationalSpringEquilibrium)
};

// A slider double, also scalar throughout. Nothing is simulated: the target velocity, motor force
// and limits have no effect on the position or depth it reports.
class FakePrismaticJoint : public FakeJointPart<DynamicsPrismaticJoint>
{
public:
    FakePrismaticJoint() { type = DynamicsJointType::PRISMATIC; }
    QUORVIS_FAKE_FLOAT(TargetLinearVelocity)
    void setLinearMotorEnabled(bool enabled) override { store("LinearMotorEnabled", enabled ? 1.0f : 0.0f); }
    // The flag shares the float map, stored as 1 for true and 0 for false. An absent entry reads
    // as false, and a preset of any non-zero number reads as true.
    bool getLinearMotorEnabled() const override { return floatValue("LinearMotorEnabled") != 0.0f; }
    // Depth and position are separate keys with no setter here, so presetting one leaves the other
    // at 0.
    float getLinearDepth() const override { return floatValue("LinearDepth"); }
    float getLinearPosition() const override { return floatValue("LinearPosition"); }
    // Limits are kept as LinearLimitLower and LinearLimitUpper without any ordering check, so a
    // lower value above the upper one comes back as given.
    QUORVIS_FAKE_RANGE(LinearLimit, float, float)
    QUORVIS_FAKE_FLOAT(MaxLinearMotorForce)
    QUORVIS_FAKE_FLOAT(LinearDamping)
    QUORVIS_FAKE_FLOAT(TranslationalSpringDamping)
    QUORVIS_FAKE_FLOAT(TranslationalSpringStiffness)
    QUORVIS_FAKE_FLOAT(TranslationalSpringEquilibrium)
    QUORVIS_FAKE_FLOAT(LinearLimitSoftness)
    QUORVIS_FAKE_FLOAT(LinearERP)
    QUORVIS_FAKE_FLOAT(LinearStopERP)
    QUORVIS_FAKE_FLOAT(LinearStopCFM)
    QUORVIS_FAKE_FLOAT(LinearCFM)
};

// A double with one value per axis, so its properties are kept in vectors. A test that presets
// something through floats, as it would for the revolute or prismatic fake, has no effect on these
// getters.
class FakeD6Joint : public FakeJointPart<DynamicsD6Joint>
{
public:
    FakeD6Joint() { type = DynamicsJointType::D6; }
    QUORVIS_FAKE_VEC(TargetLinearVelocity)
    QUORVIS_FAKE_VEC(TargetAngularVelocity)
    void setLinearMotorEnabled(bool x, bool y, bool z) override
    {
        // Three flags are packed into one vector, so the setter leaves a single
        // "setLinearMotorEnabled" entry: (true, false, true) is stored as (1, 0, 1).
        store("LinearMotorEnabled", flags(x, y, z));
    }
    void getLinearMotorEnabled(bool& x, bool& y, bool& z) const override
    {
        // Before any set call the lookup gives the default vector, and all three flags come back
        // false.
        readFlags(vectorValue("LinearMotorEnabled"), x, y, z);
    }
    void setAngularMotorEnabled(bool x, bool y, bool z) override
    {
        // Has its own key, so enabling angular motors leaves the linear flags as they were.
        store("AngularMotorEnabled", flags(x, y, z));
    }
    void getAngularMotorEnabled(bool& x, bool& y, bool& z) const override
    {
        readFlags(vectorValue("AngularMotorEnabled"), x, y, z);
    }
    // The run below includes AngularPosition, which has a setter here, unlike on the revolute
    // fake. The two ranges pass a const reference as the setter's type and the plain vector as the
    // getter's, because the macro adds the getter's & itself.
    QUORVIS_FAKE_VEC(LinearMotorForce)
    QUORVIS_FAKE_VEC(AngularMotorForce)
    QUORVIS_FAKE_VEC(LinearCurrentDifference)
    QUORVIS_FAKE_VEC(AngularPosition)
    QUORVIS_FAKE_RANGE(LinearLimit, const gmtl::Vec3f&, gmtl::Vec3f)
    QUORVIS_FAKE_RANGE(AngularLimit, const gmtl::Vec3f&, gmtl::Vec3f)
    QUORVIS_FAKE_VEC(AngularDamping)
    QUORVIS_FAKE_VEC(LinearDamping)
    QUORVIS_FAKE_VEC(AngularLimitSoftness)
    QUORVIS_FAKE_VEC(LinearLimitSoftness)
    QUORVIS_FAKE_VEC(TranslationalSpringDamping)
    QUORVIS_FAKE_VEC(RotationalSpringDamping)
    QUORVIS_FAKE_VEC(TranslationalSpringStiffness)
    QUORVIS_FAKE_VEC(RotationalSpringStiffness)
    QUORVIS_FAKE_VEC(TranslationalSpringEquilibrium)
    QUORVIS_FAKE_VEC(RotationalSpringEquilibrium)
    QUORVIS_FAKE_VEC(AngularStopERP)
    QUORVIS_FAKE_VEC(LinearERP)
    QUORVIS_FAKE_VEC(LinearStopERP)
    QUORVIS_FAKE_VEC(LinearStopCFM)
    QUORVIS_FAKE_VEC(LinearCFM)

private:
    static gmtl::Vec3f flags(bool x, bool y, bool z)
    {
        return gmtl::Vec3f(x ? 1.0f : 0.0f, y ? 1.0f : 0.0f, z ? 1.0f : 0.0f);
    }
    // Reverses flags axis by axis. The test is for non-zero, not for 1, so a directly preset
    // component of 0.5 or -1 also counts as enabled.
    static void readFlags(const gmtl::Vec3f& v, bool& x, bool& y, bool& z)
    {
        x = v[0] != 0.0f;
        y = v[1] != 0.0f;
        z = v[2] != 0.0f;
    }
};

// Mixes both maps: targets, motor force, damping and spring values are vectors, while twist and
// swing limits are scalars.
class FakeConeTwistJoint : public FakeJointPart<DynamicsConeTwistJoint>
{
public:
    FakeConeTwistJoint() { type = DynamicsJointType::CONE_TWIST; }
    QUORVIS_FAKE_VEC(TargetAngularPosition)
    QUORVIS_FAKE_VEC(TargetAngularVelocity)
    QUORVIS_FAKE_VEC(AngularMotorForce)
    QUORVIS_FAKE_RANGE(TwistLimit, float, float)
    void getSwingLimit(float& swing1, float& swing2) const override
    {
        // Swing limits are presettable as floats["SwingLimit1"] and floats["SwingLimit2"]; either
        // one left out reads as 0.
        swing1 = floatValue("SwingLimit1");
        swing2 = floatValue("SwingLimit2");
    }
    // Written out by hand because the two values are separate swings, not a lower and an upper
    // bound, so the range macro's key suffixes would not fit. One call records "setSwingLimit1"
    // and then "setSwingLimit2".
    void setSwingLimit(const float& swing1, const float& swing2) override
    {
        store("SwingLimit1", swing1);
        store("SwingLimit2", swing2);
    }
    // Angular damping and rotational spring damping are independent keys; setting one does not
    // show up in the other.
    QUORVIS_FAKE_VEC(AngularDamping)
    QUORVIS_FAKE_VEC(RotationalSpringDamping)
    QUORVIS_FAKE_VEC(RotationalSpringStiffness)
    QUORVIS_FAKE_VEC(RotationalSpringEquilibrium)
};

#undef QUORVIS_FAKE_FLOAT
#undef QUORVIS_FAKE_VEC
#undef QUORVIS_FAKE_RANGE

} // namespace quorvis::dynamics::testing
