// A dig cycle of the demo excavator in the physics back end over flat data-model soil: arm out and down,
// curl through the soil, lift, dump. The soil's mass, the pit, the hinge loads, the separation force, the
// clumps and dust of the soil leaving the bucket and the hydraulic sound are followed through it.
#include "agent/AgentFactory.h"
#include "components/HingeController.h"
#include "components/TerrainModifierResistanceComponent.h"
#include "components/testing/TestInputs.h"
#include "components/tests/VehicleTestSupport.h"
#include "dynamics/DynamicsBody.h"
#include "platform/dt/DynamicTerrainDataProvider.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "platform/dt/EarthMovingEquation.h"
#include "platform/dt/HeightMapManager.h"
#include "platform/dt/SoilAttributeMap.h"
#include "platform/dt/SoilAttributeMapManager.h"
#include "platform/dt/SoilProfile.h"
#include "platform/timer/Timer.h"
#include "sound/SoundComponent.h"
#include "terrain/Clump.h"
#include "terrain/ClumpSystem.h"
#include "terrain/OsgHeightMapManager.h"
#include "terrain/TerrainManager.h"

#include <AL/al.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quorvis::components::test
{
namespace
{

// Posts of the ground the cycle reaches (0.25 m apart): x -4 to 6 m, y 0 to 12 m.
constexpr int64_t i0 = -16, i1 = 24, j0 = 0, j1 = 48;
const char* const hingeNames[] = {"baseJointController", "arm1JointController", "arm2JointController",
                                  "bucketJointController"};

// The pitch the sound's OpenAL source plays at (-1 without a source).
float sourcePitch(sound::Sound& sound)
{
    struct Access : sound::Sound
    {
        static unsigned int sourceOf(const sound::Sound& s) { return s.*(&Access::source); }
    };
    ALfloat pitch = -1.0f;
    alGetSourcef(Access::sourceOf(sound), AL_PITCH, &pitch);
    return pitch;
}

// One substep of the bucket in the soil: its pose at the substep's start, the soil's separation force, and
// the depth of its entrance below the ground with the soil there.
struct Cut
{
    gmtl::Vec3d separation;
    gmtl::Vec3d bucketY; // the bucket's +Y axis: its cutting side faces -Y
    double depth;
    dt::SoilStrength soil;
};

// Sits on the bucket's agent after the digging component and writes down each substep it cut in.
class CutRecorder : public agent::Component
{
public:
    CutRecorder(TerrainModifierResistanceComponent& digger, dynamics::DynamicsBody& body)
        : digger(digger), body(body)
    {
    }
    const char* getClassName() override { return "CutRecorder"; }
    void prePhysicsTick() override { body.getTransform(start); }
    void postPhysicsTick() override
    {
        const gmtl::Vec3d& separation = digger.getSoilResult().separation;
        if (gmtl::length(separation) <= 0.0)
            return;
        const gmtl::Vec3d entrance = digger.getEntranceCenter(start);
        provider.setHeightMapManager(dt::DynamicTerrainManager::instance()->getHeightMapManager());
        provider.setSoilAttributeMapManager(
            dt::DynamicTerrainManager::instance()->getSoilAttributeMapManager());
        cuts.push_back({separation, gmtl::Vec3d(start(0, 1), start(1, 1), start(2, 1)),
                        provider.getHeightOfTerrainAtLocation(entrance) - entrance[2],
                        provider.getSoilStrengthAtLocation(entrance)});
        ++cutsThisFrame;
    }
    void prePhysicsUpdate() override { cutsThisFrame = 0; }

    std::vector<Cut> cuts;
    int cutsThisFrame = 0;

private:
    TerrainModifierResistanceComponent& digger;
    dynamics::DynamicsBody& body;
    gmtl::Matrix44d start;
    dt::DynamicTerrainDataProvider provider;
};

// The dust effects under the root agent.
int dustUnder(agent::AgentNode& root)
{
    return int(std::count_if(root.getChildren().begin(), root.getChildren().end(),
                             [](agent::AgentNode* child)
                             { return child->getComponent("ParticleEffectComponent") != nullptr; }));
}

// The separation force of the wedge over the rake angles the processor may use (10 degrees up to the
// steepest the soil admits), at one depth, for the bucket's 0.9 m entrance.
std::pair<double, double> separationRange(const Cut& c)
{
    constexpr double degrees = pi / 180.0;
    dt::WedgeCut wedge;
    wedge.unitWeight = c.soil.unitWeight > 0.0 ? c.soil.unitWeight : 12020.0;
    wedge.cohesion = c.soil.cohesion;
    wedge.adhesion = c.soil.adhesion;
    wedge.frictionAngle = c.soil.frictionAngle;
    wedge.toolFrictionAngle = c.soil.toolFrictionAngle > 0.0 ? c.soil.toolFrictionAngle : 23.5 * degrees;
    wedge.depth = c.depth;
    wedge.width = 0.9;
    const double steepest = pi - wedge.toolFrictionAngle - wedge.frictionAngle - 10.0 * degrees;
    double low = 1e300, high = 0.0;
    for (int k = 0; k <= 100; ++k)
    {
        wedge.rakeAngle = 10.0 * degrees + (steepest - 10.0 * degrees) * k / 100.0;
        const double f = dt::EarthMovingEquation::separationForce(wedge);
        low = std::min(low, f);
        high = std::max(high, f);
    }
    return {low, high};
}

class DigCycleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* source = std::getenv("QUORVIS_SOURCE_DIR");
        ASSERT_TRUE(
            dt::SoilProfile::load(std::string(source ? source : ".") + "/assets/data/soil/soilProfiles.xml"));
        // The terrain manager (clumps, dust, the dirt pile) installs its own managers when made: the flat
        // ground comes after it. Its physics world, made at the start location, is the scene's, so the
        // clumps it throws fall in the steps that move the excavator; dust follows the frame timer.
        terrain = terrain::TerrainManager::instance();
        terrain->setStartLocation(gmtl::Vec3d(0.0, 0.0, 0.0));
        ASSERT_NE(terrain->getDynamicsWorld(), nullptr) << "the physics library did not load";
        terrain::OsgHeightMapManager* terrainHeights = terrain->getHeightMapManager();
        terrain::TerrainDynamicsSettings dynamicsSettings = terrainHeights->getTerrainDynamicsSettings();
        dynamicsSettings.setEnabled(true);
        terrainHeights->setTerrainDynamicsSettings(dynamicsSettings);
        clumps = terrainHeights->ensureClumpSystem();
        ASSERT_NE(clumps, nullptr);
        terrain->enableDust(true);
        terrain->setDustClock([] { return uint32_t(timer::Timer::instance()->getTimeInSeconds() * 1000.0); });
        soil.setAttributesEnabled(true);
        dt::DynamicTerrainManager::instance()->setHeightMapManager(&heights);
        dt::DynamicTerrainManager::instance()->setSoilAttributeMapManager(&soil);
        for (int64_t j = j0; j <= j1 + 16; j += 16)
            for (int64_t i = i0; i <= i1 + 16; i += 16)
                heights.getPostHeight(i, j);

        scene = std::make_unique<testing::VehicleScene>(*terrain->getDynamicsWorld());
        vehicle = scene->buildVehicle(testing::VehicleScene::demoModelsFolder(), "Excavator", lifted(0.02));
        ASSERT_NE(vehicle, nullptr);
        agent::AgentNode* bucket = vehicle->getChild("bucket");
        ASSERT_NE(bucket, nullptr);
        digger = dynamic_cast<TerrainModifierResistanceComponent*>(bucket->getComponent("BucketDigging"));
        ASSERT_NE(digger, nullptr);
        body = bodyOf(bucket);
        ASSERT_NE(body, nullptr);
        recorder = new CutRecorder(*digger, *body);
        bucket->addComponent(recorder);
        auto* hydraulicComponent =
            dynamic_cast<sound::SoundComponent*>(vehicle->getChild("cab")->getComponent("HydraulicSound"));
        ASSERT_NE(hydraulicComponent, nullptr);
        hydraulic = hydraulicComponent->getSound().get();
        for (const char* name : hingeNames)
        {
            hinges.push_back(dynamic_cast<HingeController*>(vehicle->getComponent(name)));
            ASSERT_NE(hinges.back(), nullptr) << name;
        }
        scene->run(0.5f);
        // Dust rises under the root agent: the scene's, not that of the application core the vehicle's
        // camera brought up.
        agent::AgentFactory::setRootAgent(&scene->getRoot());
    }
    void TearDown() override
    {
        testing::releaseAll();
        if (clumps)
            clumps->flush();
        agent::AgentFactory::setRootAgent(nullptr);
        scene.reset();
        terrain->enableDust(false);
        terrain->setDustClock(nullptr);
        terrain::TerrainDynamicsSettings dynamicsSettings =
            terrain->getHeightMapManager()->getTerrainDynamicsSettings();
        dynamicsSettings.setEnabled(false);
        terrain->getHeightMapManager()->setTerrainDynamicsSettings(dynamicsSettings);
        dt::DynamicTerrainManager::instance()->setHeightMapManager(nullptr);
        dt::DynamicTerrainManager::instance()->setSoilAttributeMapManager(nullptr);
    }

    // Dry mass (kg) of the soil in the ground's columns and of the soil the bucket holds.
    std::pair<double, double> solids()
    {
        const float area = heights.getPostArea();
        double ground = 0.0;
        for (int64_t j = j0; j <= j1; ++j)
            for (int64_t i = i0; i <= i1; ++i)
            {
                const dt::DynamicTerrainPagePost at = soil.toPagePost(i, j);
                for (const dt::SoilAttributeSegment& s :
                     soil.getOrCreateSoilAttributeMap(at.index)->getPost(at.column, at.row).getSegments())
                    ground += s.getDryMass(area);
            }
        const dt::SoilAttributeSegment& held = soil.getGranularAttributeSegment();
        return {ground, held.valid() ? held.getDryMass(area) : 0.0};
    }
    float lowestPost()
    {
        float lowest = 1e9f;
        for (int64_t j = j0; j <= j1; ++j)
            for (int64_t i = i0; i <= i1; ++i)
                lowest = std::min(lowest, heights.getPostHeight(i, j));
        return lowest;
    }

    osg::ref_ptr<terrain::TerrainManager> terrain;
    terrain::ClumpSystem* clumps = nullptr; // the terrain manager's
    dt::HeightMapManager heights{nullptr};
    dt::SoilAttributeMapManager soil{nullptr};
    std::unique_ptr<testing::VehicleScene> scene;
    agent::AgentNode* vehicle = nullptr;
    TerrainModifierResistanceComponent* digger = nullptr;
    dynamics::DynamicsBody* body = nullptr;
    CutRecorder* recorder = nullptr; // owned by the bucket's agent
    sound::Sound* hydraulic = nullptr;
    std::vector<HingeController*> hinges;
};

struct Step
{
    const char* what;
    const char* axis;
    float value;
    float seconds;
};

// Teeth turned down and driven into the ground, the bucket curled through it, lifted and turned out: soil
// moves from the ground into the bucket and back without loss; every substep in the soil meets the wedge's
// separation force for its depth and the 0.9 m entrance, against the cutting side; the loads stay in [0, 1]
// and are above 0 in frames that cut; soil that leaves the bucket throws clumps, which fall onto the ground,
// and raises dust, while the bucket in the air throws none; the hydraulics sound higher while digging than
// while the arm moves in the air.
TEST_F(DigCycleTest, ACycleDigsAPitCarriesTheSoilAndGivesItBack)
{
    const auto [groundBefore, heldBefore] = solids();
    ASSERT_EQ(heldBefore, 0.0);
    // About a quarter of a percent of a full bucket (some 900 kg of solids), a millionth of the ground's.
    const double massBound = 2.0;
    const Step steps[] = {{"arm out", "arm2Joint", 1.0f, 1.0f},   {"teeth down", "bucketJoint", 1.0f, 0.5f},
                          {"arm down", "arm1Joint", -0.5f, 1.5f}, {"curl", "bucketJoint", -1.0f, 2.0f},
                          {"lift", "arm1Joint", 0.5f, 1.5f},      {"dump", "bucketJoint", 1.0f, 1.5f}};
    double heldMost = 0.0;
    float pitWhileFull = 0.0f, pitchInAir = -1.0f, pitchDigging = -1.0f;
    int cuttingFrames = 0;
    // Clumps there after each step and the dust effects under the root during it.
    std::vector<std::size_t> clumpsAfter;
    std::vector<int> dustDuring;
    for (const Step& s : steps)
    {
        int dust = 0;
        testing::setAxis(s.axis, s.value);
        runPaced(*scene, s.seconds,
                 [&]
                 {
                     for (HingeController* hinge : hinges)
                     {
                         EXPECT_GE(hinge->getLoad(), 0.0f) << s.what;
                         EXPECT_LE(hinge->getLoad(), 1.0f) << s.what;
                         if (recorder->cutsThisFrame > 0)
                         {
                             EXPECT_GT(hinge->getLoad(), 0.0f) << s.what << ": cutting";
                         }
                     }
                     if (recorder->cutsThisFrame > 0)
                     {
                         ++cuttingFrames;
                         pitchDigging = std::max(pitchDigging, sourcePitch(*hydraulic));
                     }
                     else if (std::string(s.what) == "arm out")
                         pitchInAir = std::max(pitchInAir, sourcePitch(*hydraulic));
                     dust = std::max(dust, dustUnder(scene->getRoot()));
                 });
        testing::setAxis(s.axis, 0.0f);
        const auto [ground, held] = solids();
        EXPECT_NEAR(ground + held, groundBefore, massBound) << s.what << ": solids kept";
        heldMost = std::max(heldMost, held);
        clumpsAfter.push_back(clumps->getClumps().size());
        dustDuring.push_back(dust);
        if (std::string(s.what) == "lift")
            pitWhileFull = lowestPost();
    }

    EXPECT_GT(heldMost, 300.0) << "the bucket took soil in (kg of solids)";
    EXPECT_LT(pitWhileFull, -0.1f) << "the cut left a pit";
    const auto [groundAfter, heldAfter] = solids();
    EXPECT_EQ(heldAfter, 0.0);
    EXPECT_EQ(digger->getInBucket(), 0.0f) << "dumped";
    EXPECT_NEAR(groundAfter, groundBefore, massBound) << "the ground has its soil back";

    ASSERT_GT(cuttingFrames, 5);
    for (const Cut& c : recorder->cuts)
    {
        const auto [low, high] = separationRange(c);
        const double force = gmtl::length(c.separation);
        EXPECT_GE(force, low * 0.999) << "at " << c.depth << " m";
        EXPECT_LE(force, high * 1.001) << "at " << c.depth << " m";
        EXPECT_GT(gmtl::dot(c.separation / force, c.bucketY), 0.99) << "against the cut";
    }
    // Steps: arm out, teeth down, arm down, curl, lift, dump.
    for (int inAir : {0, 1})
    {
        EXPECT_EQ(clumpsAfter[inAir], 0u) << steps[inAir].what << ": no soil left anything";
        EXPECT_EQ(dustDuring[inAir], 0) << steps[inAir].what;
    }
    EXPECT_GT(clumpsAfter[3], 0u) << "soil falling back out of the cut throws clumps";
    EXPECT_GT(std::max(dustDuring[2], dustDuring[3]), 0) << "and raises dust";
    EXPECT_EQ(clumpsAfter[4], clumpsAfter[3]) << "a lifted full bucket loses nothing";
    EXPECT_GT(clumpsAfter[5], clumpsAfter[4]) << "dumping throws clumps";
    EXPECT_GT(dustDuring[5], 0) << "dumping raises dust";
    // The clumps are bodies in the excavator's world. Those of the dump, thrown from the bucket in the air,
    // fall onto its ground (flat at z = 0) and lie there a second on (those of the cut start below it:
    // the pit is not in the ground's physics).
    ASSERT_EQ(clumps->getWorld(), scene->getWorld());
    scene->run(1.0f);
    // The body keeps the radius of the settings (the drawn one varies with the soil).
    const double bodyRadius = terrain->getHeightMapManager()->getTerrainDynamicsSettings().getClumpRadius();
    std::size_t k = 0;
    for (const osg::ref_ptr<terrain::Clump>& clump : clumps->getClumps())
    {
        ASSERT_TRUE(clump->isAttached()) << "clump " << k;
        gmtl::Matrix44d pose;
        clump->getDynamicsBody()->getTransform(pose);
        if (k++ < clumpsAfter[4])
            continue;
        EXPECT_GT(pose(2, 3), 0.0) << "clump " << k << " above the ground";
        EXPECT_LT(pose(2, 3), 2.0 * bodyRadius) << "clump " << k << " on the ground";
    }

    EXPECT_NEAR(pitchInAir, 1.15f, 1e-3f) << "the arm moving in the air";
    EXPECT_GT(pitchDigging, 1.35f) << "the hydraulics sound higher while digging";
}

} // namespace
} // namespace quorvis::components::test
