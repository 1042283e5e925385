// The interfaces' own behaviour: geometry copies, contact-point bodies and the shared joint part.
#include "dynamics/DynamicsContactPoint.h"
#include "dynamics/DynamicsD6Joint.h"
#include "dynamics/DynamicsRevoluteJoint.h"
#include "dynamics/Geom.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace quorvis::dynamics
{
namespace
{

// Clones each kind through the Geom base, then edits originals to show that box and mesh copies
// share no data with them.
TEST(Geom, CloneCopiesKindAndDataIndependently)
{
    SphereGeom sphere(0.5f);
    PlaneGeom plane(gmtl::Vec3f(0, 0, 1));
    CylinderGeom cylinder(0.25f, 2.0f);
    BoxGeom box(gmtl::Vec3f(1, 2, 3));
    ConvexHullGeom hull({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    TriangleMeshGeom mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    const std::vector<std::pair<Geom*, int>> kinds = {
        {&sphere, DynamicsShapeType::SPHERE},     {&plane, DynamicsShapeType::PLANE},
        {&cylinder, DynamicsShapeType::CYLINDER}, {&box, DynamicsShapeType::BOX},
        {&hull, DynamicsShapeType::CONVEX_HULL},  {&mesh, DynamicsShapeType::TRIANGLE_MESH}};
    for (const auto& [geom, kind] : kinds)
    {
        EXPECT_EQ(geom->getType(), kind);
        const std::shared_ptr<Geom> copy = geom->clone();
        // Rules out a clone that returns the original; it stops the test, since the later
        // comparisons would then prove nothing.
        ASSERT_NE(copy.get(), geom);
        EXPECT_EQ(copy->getType(), kind);
    }

    const auto boxCopy = std::dynamic_pointer_cast<BoxGeom>(box.clone());
    ASSERT_TRUE(boxCopy);
    // The copy must still read (1, 2, 3) after this, not (9, 2, 3).
    box.halfExtents[0] = 9.0f;
    EXPECT_EQ(boxCopy->halfExtents, gmtl::Vec3f(1, 2, 3));

    const auto meshCopy = std::dynamic_pointer_cast<TriangleMeshGeom>(mesh.clone());
    ASSERT_TRUE(meshCopy);
    // Clearing the source shows that the copy has its own vertex storage, with all three vertices
    // still in it.
    mesh.vertices.clear();
    EXPECT_EQ(meshCopy->vertices.size(), 3u);
    EXPECT_EQ(meshCopy->indices, (std::vector<int>{0, 1, 2}));
    // The second constructor argument is taken as the half height itself: 2.0 goes in and 2.0
    // comes out, with no halving.
    EXPECT_EQ(std::dynamic_pointer_cast<CylinderGeom>(cylinder.clone())->halfHeight, 2.0f);
}

// Overrides nothing, so the setters the test runs are the base class's own.
struct PlainContact : DynamicsContactPoint
{
    PlainContact(const gmtl::Vec3f& n, float d, const gmtl::Vec3d& p) : DynamicsContactPoint(n, d, p) {}
};

TEST(DynamicsContactPoint, OwnBodiesStoreTheValues)
{
    PlainContact contact({0, 0, 1}, -0.01f, {100.0, 200.0, 3.0});
    // Calls go through the base reference while the results are read from the object's fields. The
    // position has no setter call, so it must still hold the constructor's value.
    DynamicsContactPoint& asInterface = contact;
    asInterface.setNormal(gmtl::Vec3f(1, 0, 0));
    asInterface.setDistance(0.5f);
    EXPECT_EQ(contact.normal, gmtl::Vec3f(1, 0, 0));
    EXPECT_EQ(contact.distance, 0.5f);
    EXPECT_EQ(contact.position, gmtl::Vec3d(100.0, 200.0, 3.0));
}

// An implementation that shares one common joint part between kinds, as a back end does.
struct CommonJoint : virtual DynamicsJoint
{
    // The functions here are stubs with fixed answers; the test is about how the bases combine,
    // not about joint behaviour.
    void activateBodies() override {}
    void* getUserData() override { return nullptr; }
    void setUserData(void*) override {}
    // Hinge inherits this answer, so the common part has to name the kind although it is no hinge
    // itself.
    DynamicsJointType::Enum getJointType() override { return DynamicsJointType::REVOLUTE; }
    DynamicsWorld* getDynamicsWorld() const override { return nullptr; }
    void setInterpenetrationAllowed(bool) override {}
    bool getInterpenetrationAllowed() const override { return false; }
    void setFeedbackEnabled(bool) override {}
    bool getFeedbackEnabled() const override { return false; }
    gmtl::Vec3f getAppliedForceOnBodyA() const override { return {}; }
    gmtl::Vec3f getAppliedTorqueOnBodyA() const override { return {}; }
    gmtl::Vec3f getAppliedForceOnBodyB() const override { return {}; }
    gmtl::Vec3f getAppliedTorqueOnBodyB() const override { return {}; }
    void getBodyVelocities(std::vector<gmtl::Vec3f>&) const override {}
};

// Joins a joint kind with the common part. This works only if both reach DynamicsJoint by virtual
// inheritance: the object then has a single joint base, and CommonJoint's functions also implement
// what the kind interface inherits from it. Without that, Hinge would carry two joints with two
// names, and the kind's side would stay abstract.
struct Hinge : DynamicsRevoluteJoint, CommonJoint
{
    void setTargetAngularVelocity(float) override {}
    float getTargetAngularVelocity() const override { return 0; }
    void setMaxAngularMotorForce(float) override {}
    float getMaxAngularMotorForce() const override { return 0; }
    void setAngularERP(float) override {}
    float getAngularERP() const override { return 0; }
    void setAngularLimit(float, float) override {}
    void getAngularLimit(float&, float&) const override {}
    void setAngularLimitSoftness(float) override {}
    float getAngularLimitSoftness() const override { return 0; }
    void setBiasFactor(float) override {}
    float getBiasFactor() const override { return 0; }
    void setRelaxationFactor(float) override {}
    float getRelaxationFactor() const override { return 0; }
    float getAngularPosition() const override { return 0; }
    void setRotationalSpringDamping(float) override {}
    float getRotationalSpringDamping() const override { return 0; }
    void setRotationalSpringStiffness(float) override {}
    float getRotationalSpringStiffness() const override { return 0; }
    void setRotationalSpringEquilibrium(float) override {}
    float getRotationalSpringEquilibrium() const override { return 0; }
};

TEST(DynamicsJoint, KindsAndCommonPartShareOneJoint)
{
    Hinge hinge;
    DynamicsRevoluteJoint& asKind = hinge;
    CommonJoint& asCommon = hinge;
    DynamicsJoint& viaKind = asKind;
    DynamicsJoint& viaCommon = asCommon;
    // Two routes up the hierarchy must end at the same address; separate base objects would give
    // two.
    EXPECT_EQ(&viaKind, &viaCommon);
    // Set by way of the kind and read by way of the common part, so the name must be stored once.
    viaKind.setName("boom");
    EXPECT_EQ(viaCommon.name, "boom");
    // Neither Hinge nor CommonJoint overrides isSpring, so this is the interface's own default.
    EXPECT_FALSE(viaCommon.isSpring());
    // From the shared base the cast finds the kind the object really has; the D6 cast gives null
    // because Hinge does not derive from it.
    EXPECT_NE(dynamic_cast<DynamicsRevoluteJoint*>(&viaCommon), nullptr);
    EXPECT_EQ(dynamic_cast<DynamicsD6Joint*>(&viaCommon), nullptr);
}

} // namespace
} // namespace quorvis::dynamics
