// The digging components on recording bodies over a flat data-model terrain: soil-move ratio, contact
// reshaping and dropping, mass without contact, modifier building, soil taken in, and the faults mended.
#include "components/TerrainModifierComponent.h"
#include "components/TerrainModifierResistanceComponent.h"

#include "agent/AgentNode.h"
#include "agent/CollisionData.h"
#include "agent/RigidBodyComponent.h"
#include "components/HingeController.h"
#include "components/testing/TestInputs.h"
#include "dynamics/Geom.h"
#include "dynamics/testing/FakeCollisionData.h"
#include "dynamics/testing/FakeCollisionShape.h"
#include "dynamics/testing/FakeDynamicsBody.h"
#include "logging/testing/LogCapture.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "platform/dt/HeightMapManager.h"
#include "platform/dt/SoilAttributeMapManager.h"
#include "platform/dt/tests/BoxTool.h"
#include "platform/dt/tests/FunctionSampler.h"
#include "platform/gmtl/AxisAngle.h"
#include "platform/gmtl/Generate.h"
#include "terrain/TerrainManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace quorvis::components::test
{
namespace
{

using dynamics::testing::FakeCollisionData;
using dynamics::testing::FakeCollisionShape;
using dynamics::testing::FakeContactPoint;
using dynamics::testing::FakeDynamicsBody;
using logging::LEVEL_WARN;
using logging::testing::LogCapture;

// The demo bucket's boxes: the body, its lip, back, two sides and top (half extents, centre).
const float boxes[6][6] = {
    {0.45f, 0.35f, 0.3f, 0.0f, -0.022613f, -0.029397f}, {0.45f, 0.1f, 0.05f, 0.0f, -0.472613f, -0.279397f},
    {0.45f, 0.05f, 0.3f, 0.0f, 0.377387f, -0.029397f},  {0.05f, 0.35f, 0.3f, -0.5f, -0.022613f, -0.029397f},
    {0.05f, 0.35f, 0.3f, 0.5f, -0.022613f, -0.029397f}, {0.45f, 0.35f, 0.05f, 0.0f, -0.022613f, 0.320603f}};

gmtl::Matrix44d at(double x, double y, double z)
{
    gmtl::Matrix44d m;
    m(0, 3) = x;
    m(1, 3) = y;
    m(2, 3) = z;
    return m;
}

// A flat data-model terrain at height 0, a terrain agent with a body of type 2, and an excavator agent whose
// child "bucket" carries a recording body with the first `shapes` boxes and the component under test.
template <typename Digger> struct DigRig
{
    explicit DigRig(int shapes = 6, bool withBody = true, bool soilAttributes = false)
    {
        // The terrain manager, which the bucket uses for its dirt pile, installs its own managers once made.
        terrain::TerrainManager::instance();
        soil.setAttributesEnabled(soilAttributes);
        dt::DynamicTerrainManager::instance()->setHeightMapManager(&heights);
        dt::DynamicTerrainManager::instance()->setSoilAttributeMapManager(&soil);

        terrainBody = new FakeDynamicsBody;
        terrainBody->bodyType = 2;
        auto* terrainRigid = new agent::RigidBodyComponent;
        terrainRigid->setBody(terrainBody);
        terrain.addComponent(terrainRigid);

        bucket = excavator.addChild(new agent::AgentNode("bucket"));
        if (withBody)
        {
            body = new FakeDynamicsBody(nullptr, 400.0f, at(4.0, 4.0, 1.0));
            for (int i = 0; i < shapes; ++i)
            {
                gmtl::Matrix44f local;
                local(0, 3) = boxes[i][3];
                local(1, 3) = boxes[i][4];
                local(2, 3) = boxes[i][5];
                body->addOwnedShape(
                    local, new FakeCollisionShape(dynamics::DynamicsShapeType::BOX,
                                                  std::make_shared<dynamics::BoxGeom>(
                                                      gmtl::Vec3f(boxes[i][0], boxes[i][1], boxes[i][2]))));
            }
            auto* rigid = new agent::RigidBodyComponent;
            rigid->setBody(body);
            bucket->addComponent(rigid);
        }
        digger = new Digger;
        bucket->addComponent(digger);
        digger->initialize();
        digger->onAgentModified();
    }
    ~DigRig()
    {
        testing::releaseAll();
        dt::DynamicTerrainManager::instance()->setHeightMapManager(nullptr);
        dt::DynamicTerrainManager::instance()->setSoilAttributeMapManager(nullptr);
    }

    // One contact between the bucket and the terrain handed to the component.
    FakeCollisionData touch(std::vector<FakeContactPoint> contacts)
    {
        FakeCollisionData data(std::move(contacts));
        agent::CollisionData record;
        record.valid = true;
        record.agentA = bucket;
        record.agentB = &terrain;
        record.collisionData = &data;
        digger->onCollision(record);
        return data;
    }
    void place(double z, const gmtl::Vec3f& velocity)
    {
        body->transform = at(4.0, 4.0, z);
        body->velocity = velocity;
    }
    // The body at (4, 4, z) turned by `tilt` about X: 0 teeth forward (-Y), above 0 forward and down.
    void place(double z, double tilt, const gmtl::Vec3f& velocity)
    {
        place(z, velocity);
        gmtl::setRot(body->transform, gmtl::AxisAngled(tilt, 1.0, 0.0, 0.0));
    }
    // One substep meeting the ground under the lip, then the update after physics.
    void dig()
    {
        digger->prePhysicsUpdate();
        digger->prePhysicsTick();
        touch({FakeContactPoint({0, 0, 1}, -0.02f, {4, 3.6, 0})});
        digger->postPhysicsUpdate();
    }

    dt::HeightMapManager heights{nullptr};
    dt::SoilAttributeMapManager soil{nullptr};
    agent::AgentNode terrain{"terrain"};
    agent::AgentNode excavator{"excavator"};
    agent::AgentNode* bucket = nullptr;
    FakeDynamicsBody* terrainBody = nullptr;
    FakeDynamicsBody* body = nullptr;
    Digger* digger = nullptr;
};

using ModifierRig = DigRig<TerrainModifierComponent>;

TEST(TerrainModifierComponentTest, SetUpBuildsTheToolFromItsBoxes)
{
    ModifierRig rig;
    EXPECT_EQ(rig.body->bodyType, 4);
    EXPECT_EQ(rig.body->mask, 0xFFFF);
    const dt::TerrainModifier& m = rig.digger->getModifier();
    EXPECT_EQ(m.getNumTriangles(), 48u) << "eight a box";
    const dt::TerrainModifier::Entrance e = m.getGranularEntrance(0);
    EXPECT_NEAR(e.first[0], -0.45, 1e-6);
    EXPECT_NEAR(e.second[0], 0.45, 1e-6);
    EXPECT_NEAR(e.first[1], -0.372613, 1e-6);
    EXPECT_NEAR(e.first[2], 0.270603, 1e-6);
    EXPECT_EQ(m.getRayCastPoints().size(), 3u) << "0.9 m of entrance at 0.25 m spacing";
    const gmtl::Vec3f c = rig.digger->getCuttingDirection(gmtl::Matrix44d());
    EXPECT_NEAR(c[1], -1.0f, 1e-6f);
    const gmtl::Vec3d centre = rig.digger->getEntranceCenter(at(1.0, 2.0, 3.0));
    EXPECT_NEAR(centre[0], 1.0, 1e-6);
    EXPECT_NEAR(centre[1], 2.0 - 0.372613, 1e-6);
}

// Soil-move ratio and the contact's fate: a tool moving up weighs 1000 on contact; one pushing its back
// into 0.035 m^3 or more of soil gets ratio 0, mass 11000 and its penetrating contacts dropped; an empty
// tool moving along its cutting side keeps ratio 1.
TEST(TerrainModifierComponentTest, SoilMoveRatioSetsMassAndContacts)
{
    struct Case
    {
        const char* what;
        double z;
        gmtl::Vec3f velocity;
        float ratio, mass;
        bool penetratingDropped;
    };
    const Case cases[] = {
        {"moving up", 0.2, {0.0f, 0.0f, 1.0f}, 1.0f, 1000.0f, false},
        {"moving against the cutting side, sunk in", 0.2, {0.0f, 1.0f, 0.0f}, 0.0f, 11000.0f, true},
        {"empty, moving along the cutting side", 0.2, {0.0f, -1.0f, 0.0f}, 1.0f, 1000.0f, false},
        {"above the ground, moving against", 1.0, {0.0f, 1.0f, 0.0f}, 1.0f, 1000.0f, false},
    };
    for (const Case& c : cases)
    {
        ModifierRig rig;
        rig.place(c.z, c.velocity);
        gmtl::Matrix44d t = rig.body->transform;
        const float ratio = rig.digger->computeSoilMoveRatio(t, rig.digger->getModifier().transformBy(t));
        EXPECT_FLOAT_EQ(ratio, c.ratio) << c.what;

        FakeCollisionData data = rig.touch(
            {FakeContactPoint({0, 0, 1}, -0.02f, {4, 4, 0}), FakeContactPoint({0, 0, 1}, 0.005f, {4, 4, 0})});
        EXPECT_EQ(data.ignored.count(0) > 0, c.penetratingDropped) << c.what;
        EXPECT_FLOAT_EQ(rig.body->mass, c.mass) << c.what;
        EXPECT_EQ(rig.body->gravity, gmtl::Vec3f(0, 0, 0)) << c.what;
        EXPECT_LE(data.contacts[1].distance, 0.01f) << c.what;
        EXPECT_TRUE(data.ignoredAll) << c.what << ": the tool sinks in";
        EXPECT_TRUE(rig.digger->hasCollided());
    }
}

TEST(TerrainModifierComponentTest, OnlyTerrainContactsOfItsOwnAgentCount)
{
    ModifierRig rig;
    rig.terrainBody->bodyType = 1;
    FakeCollisionData data = rig.touch({FakeContactPoint({0, 0, 1}, -0.02f, {4, 4, 0})});
    EXPECT_FALSE(data.ignoredAll);
    EXPECT_FALSE(rig.digger->hasCollided());
}

// Without terrain contact the mass goes back to 100 and gravity is left alone; a sunk tool takes the soil
// it cuts, and the terrain loses what the tool holds (loosened by the profile's swell).
TEST(TerrainModifierComponentTest, AfterPhysicsTheToolDigs)
{
    ModifierRig rig;
    rig.place(0.2, {0.0f, -1.0f, 0.0f});
    const double before = rig.heights.getVolume(0, 0, 32, 32);
    rig.body->calls.clear();
    rig.digger->prePhysicsUpdate();
    rig.digger->postPhysicsUpdate();
    EXPECT_FLOAT_EQ(rig.body->mass, 100.0f);
    EXPECT_EQ(std::count(rig.body->calls.begin(), rig.body->calls.end(), "setGravity"), 0);
    const double lost = before - rig.heights.getVolume(0, 0, 32, 32);
    ASSERT_GT(lost, 0.05);
    const double swell = 1.0 + rig.soil.getCurrentSoilProfile()->getParameters().swell;
    EXPECT_NEAR(rig.digger->getInBucket(), lost * swell, 1e-3);
    EXPECT_NEAR(rig.digger->getNormalizedDirt(), rig.digger->getInBucket() / 2.0f, 1e-6);
}

TEST(TerrainModifierComponentTest, FaultsAreHandled)
{
    {
        LogCapture log({"components"}, LEVEL_WARN);
        ModifierRig rig;
        rig.digger->setValue("dirtVolumeCapacity", 0.0f);
        rig.digger->setDirtVolume(1.0f);
        rig.digger->setDirtVolume(2.0f);
        EXPECT_EQ(rig.digger->getNormalizedDirt(), 0.0f);
        EXPECT_EQ(log.entriesOn("components", LEVEL_WARN).size(), 1u);
    }
    {
        // No rigid body: nothing happens and nothing breaks.
        ModifierRig rig(0, false);
        EXPECT_FALSE(rig.digger->isInitialized());
        rig.digger->prePhysicsUpdate();
        rig.digger->postPhysicsUpdate();
        FakeCollisionData data = rig.touch({FakeContactPoint({0, 0, 1}, -0.02f, {4, 4, 0})});
        EXPECT_FALSE(data.ignoredAll);
    }
}

using ResistanceRig = DigRig<TerrainModifierResistanceComponent>;

TEST(TerrainModifierResistanceComponentTest, ListsTheBaseFieldsThenItsEighteen)
{
    ResistanceRig rig;
    std::list<std::string> names;
    rig.digger->getFieldNames(names);
    ASSERT_EQ(names.size(), 20u);
    EXPECT_EQ(names.front(), "dirtVolumeCapacity");
    EXPECT_EQ(*std::next(names.begin(), 2), "aboveOriginalTerrainThreshold");
    EXPECT_EQ(names.back(), "zHalfExtentsFactor");
    EXPECT_EQ(rig.digger->getAsString("doDrawDebug"), "true");
}

// Soil that leaves the bucket is thrown once at least 0.001 m^3 has gathered.
TEST(TerrainModifierResistanceComponentTest, SmallLossesWaitUntilEnoughSoilLeft)
{
    ResistanceRig rig;
    const gmtl::Vec3d a(4, 4, 0.3), b(4.9, 4, 0.3);
    rig.digger->throwSoil(-0.0004f, a, b, gmtl::Vec3d(0.1, 0.1, 0.1), gmtl::Vec3d());
    rig.digger->throwSoil(-0.0004f, a, b, gmtl::Vec3d(0.1, 0.1, 0.1), gmtl::Vec3d());
    EXPECT_NEAR(rig.digger->getPendingDumpVolume(), -0.0008f, 1e-7);
    rig.digger->throwSoil(-0.0004f, a, b, gmtl::Vec3d(0.1, 0.1, 0.1), gmtl::Vec3d());
    EXPECT_EQ(rig.digger->getPendingDumpVolume(), 0.0f);
    rig.digger->throwSoil(0.5f, a, b, gmtl::Vec3d(0.1, 0.1, 0.1), gmtl::Vec3d());
    EXPECT_EQ(rig.digger->getPendingDumpVolume(), 0.0f) << "soil coming in throws nothing";
}

TEST(TerrainModifierResistanceComponentTest, ABucketMovingUpDropsEveryTerrainContact)
{
    ResistanceRig rig;
    rig.place(0.2, {0.0f, 0.0f, 1.0f});
    rig.digger->prePhysicsTick();
    FakeCollisionData data = rig.touch({FakeContactPoint({0, 0, 1}, -0.02f, {4, 4, 0})});
    EXPECT_TRUE(data.ignoredAll);
    EXPECT_TRUE(rig.digger->isResistanceDue()) << "no resistance computed";
    EXPECT_EQ(rig.terrainBody->restitution, 0.0f);
}

// A cut into the ground: the resistance is computed once per substep and points against the cut; the
// normals of contacts are reshaped, never left pointing down.
TEST(TerrainModifierResistanceComponentTest, ASunkBucketMeetsResistanceOncePerSubstep)
{
    ResistanceRig rig;
    rig.place(-0.4, {0.0f, -0.5f, 0.0f});
    rig.digger->prePhysicsTick();
    FakeCollisionData data = rig.touch({FakeContactPoint({0, 0.6f, -0.8f}, -0.02f, {4, 3.6, 0})});
    EXPECT_FALSE(rig.digger->isResistanceDue());
    EXPECT_TRUE(rig.digger->isLooseSoil()) << "undisturbed ground is penetrable";
    EXPECT_NEAR(rig.digger->getSoilInput().getEntranceDepth(), 0.4 - 0.270603, 1e-3);
    EXPECT_NEAR(rig.digger->getSoilInput().getEntranceWidth(), 0.9, 1e-6);
    EXPECT_GT(rig.digger->getSoilResult().separation[1], 0.0) << "against the cut along -Y";
    if (!data.isIgnored(0))
    {
        EXPECT_GE(data.contacts[0].normal[2], 0.0f);
    }
}

TEST(TerrainModifierResistanceComponentTest, ABucketWithFewerThanSixBoxesIsWarnedOnceAndDigs)
{
    LogCapture log({"components.soil"}, LEVEL_WARN);
    ResistanceRig rig(3);
    const auto warnings = log.entriesOn("components.soil", LEVEL_WARN);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].message.find("bucket"), std::string::npos);
    EXPECT_GT(rig.digger->getModifier().getNumTriangles(), 0u);
    rig.place(0.2, {0.0f, -0.5f, 0.0f});
    rig.digger->prePhysicsUpdate();
    rig.digger->prePhysicsTick();
    rig.digger->postPhysicsUpdate();
}

// Ground that the data model takes up after the bucket was made (as the terrain manager's, made later, is):
// the soil queries, the cut and the fill all follow it, and the ground of before is left alone.
TEST(TerrainModifierResistanceComponentTest, TheBucketDigsTheGroundTheDataModelHasNow)
{
    ResistanceRig rig;
    dt::test::FunctionSampler raised([](double, double) { return 1.0f; });
    dt::HeightMapManager heights(&raised);
    dt::SoilAttributeMapManager soil(nullptr);
    soil.setAttributesEnabled(false);
    dt::DynamicTerrainManager::instance()->setHeightMapManager(&heights);
    dt::DynamicTerrainManager::instance()->setSoilAttributeMapManager(&soil);
    const double before = heights.getVolume(0, 0, 32, 32);

    rig.place(0.6, 0.6, {0.0f, -0.5f, 0.0f});
    rig.digger->prePhysicsUpdate();
    rig.digger->prePhysicsTick();
    rig.touch({FakeContactPoint({0, 0, 1}, -0.02f, {4, 3.6, 0})});
    const gmtl::Vec3d e = rig.digger->getEntranceCenter(rig.body->transform);
    EXPECT_NEAR(rig.digger->getSoilInput().getEntranceDepth(), 1.0 - e[2], 1e-3)
        << "depth below the new ground";
    EXPECT_GT(gmtl::length(rig.digger->getSoilResult().separation), 0.0);
    rig.digger->postPhysicsUpdate();
    EXPECT_GT(rig.digger->getInBucket(), 0.0f);
    EXPECT_GT(before - heights.getVolume(0, 0, 32, 32), 0.5 * rig.digger->getInBucket() / 1.5)
        << "the soil in the bucket came out of the new ground";
    EXPECT_EQ(rig.heights.getVolume(0, 0, 32, 32), 0.0) << "the ground of before is untouched";
    dt::DynamicTerrainManager::instance()->setHeightMapManager(&rig.heights);
    dt::DynamicTerrainManager::instance()->setSoilAttributeMapManager(&rig.soil);
}

// The four hinge loads follow the separation force of the substeps, |F| / 30000 N, up to 1, and fall back
// to 0 at the next update before physics.
TEST(TerrainModifierResistanceComponentTest, HingeLoadsFollowTheSeparationForce)
{
    struct Case
    {
        const char* what;
        double z;
        bool cutting, full;
    };
    const Case cases[] = {
        {"above the ground", 1.0, false, false},
        {"a shallow cut", -0.3, true, false},
        {"a cut 2 m deep", -2.3, true, true},
    };
    const char* const names[] = {"baseJointController", "arm1JointController", "arm2JointController",
                                 "bucketJointController"};
    for (const Case& c : cases)
    {
        ResistanceRig rig;
        std::vector<HingeController*> hinges;
        for (const char* name : names)
        {
            auto* hinge = new HingeController;
            hinge->setName(name);
            rig.excavator.addComponent(hinge);
            hinges.push_back(hinge);
        }
        rig.place(c.z, {0.0f, -0.5f, 0.0f});
        rig.digger->prePhysicsUpdate();
        rig.digger->prePhysicsTick();
        rig.touch({FakeContactPoint({0, 0, 1}, -0.02f, {4, 3.6, 0})});
        const double separation = gmtl::length(rig.digger->getSoilResult().separation);
        EXPECT_EQ(separation > 0.0, c.cutting) << c.what;
        EXPECT_EQ(separation >= 30000.0, c.full) << c.what << ": " << separation << " N";
        rig.digger->postPhysicsUpdate();
        for (HingeController* hinge : hinges)
            EXPECT_FLOAT_EQ(hinge->getLoad(), float(std::min(separation / 30000.0, 1.0))) << c.what;
        rig.digger->prePhysicsUpdate();
        for (HingeController* hinge : hinges)
            EXPECT_EQ(hinge->getLoad(), 0.0f) << c.what;
    }
}

// Which modifier the update cuts with: none for teeth pointing up or an empty bucket on solid (pressed)
// soil, the soil entrance for teeth pointing down into weak soil or a loaded bucket on solid soil, the
// whole bucket otherwise, and the compacting modifier for a bucket resting above a rut.
TEST(TerrainModifierResistanceComponentTest, TheUpdateChoosesTheModifierFromSoilAndTeeth)
{
    constexpr double pi = 3.14159265358979323846;
    struct Case
    {
        const char* what;
        // Half extent along Y and centre of a rut pressed under the bucket, none for 0.
        double rutY, rutCentreY;
        float inBucket;
        double z, tilt;
        int choice;
    };
    const Case cases[] = {
        {"empty, solid soil, teeth forward", 1.5, 4.0, 0.0f, 0.2, 0.6, 0},
        {"loaded, solid soil, teeth forward", 1.5, 4.0, 0.5f, 0.2, 0.6, 2},
        {"loaded, solid soil, teeth up", 1.5, 4.0, 0.5f, 0.2, -pi / 2.0, 0},
        {"undisturbed, teeth forward", 0.0, 0.0, 0.0f, 0.2, 0.6, 1},
        {"undisturbed, teeth down", 0.0, 0.0, 0.0f, 0.2, pi / 2.0, 2},
        {"undisturbed, teeth up", 0.0, 0.0, 0.0f, 0.2, -pi / 2.0, 0},
        {"above a rut, the entrance clear of it and of the ground", 0.25, 4.2, 0.0f, 0.5, 0.0, 3},
    };
    for (const Case& c : cases)
    {
        ResistanceRig rig(6, true, true);
        const bool rut = c.rutY > 0.0;
        if (rut)
        {
            dt::TerrainModifier track =
                dt::test::makeBox(gmtl::Vec3d(4.0, c.rutCentreY, 0.2), 1.5, c.rutY, 0.3);
            track.setCompactionPercentage(1.0f);
            rig.heights.pushDownTerrain(track);
            rig.heights.commit();
        }
        rig.digger->setDirtVolume(c.inBucket);
        rig.place(c.z, c.tilt, {0.0f, -0.5f, 0.0f});
        rig.dig();
        EXPECT_EQ(rig.digger->isLooseSoil(), !rut || c.choice == 3) << c.what;
        EXPECT_EQ(rig.digger->getLastChoice(), c.choice) << c.what;
    }
}

} // namespace
} // namespace quorvis::components::test
