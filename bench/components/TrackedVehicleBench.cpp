// A frame of the demo tank's tracked vehicle controller on a recording body over flat data-model soil
// (soil attributes on): the drive step with 4 flat and 2 x 4 wheel traction queries per track, five
// substeps' speed limits, the contacts of one physics update (four per track) and the after-physics step
// (ruts under every query, link animation). Beside it a plain loop reading the heights of the posts under
// the same patches. Aim: well under 1 ms a frame.
#include "agent/AgentNode.h"
#include "agent/CollisionData.h"
#include "agent/Input.h"
#include "agent/RigidBodyComponent.h"
#include "bench/common/RatioReporter.h"
#include "components/TrackedVehicleController.h"
#include "dynamics/testing/FakeCollisionData.h"
#include "dynamics/testing/FakeDynamicsBody.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "platform/dt/HeightMapManager.h"
#include "platform/dt/SoilAttributeMapManager.h"
#include "platform/dt/SoilTractionQuery.h"
#include "platform/gmtl/Generate.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace
{

using namespace quorvis;
using dynamics::testing::FakeCollisionData;
using dynamics::testing::FakeContactPoint;
using dynamics::testing::FakeDynamicsBody;

// The tank moves 2.5 cm a frame (1.5 m/s) along +Y over fresh ground, from y = 0 to 200 m.
constexpr double STEP_Y = 0.025;
constexpr double END_Y = 200.0;
constexpr double BOTTOM = 0.706088; // the hull origin above the track bottoms
constexpr double TRACK_X = 1.35;

// The tank's agent file, as far as the controller goes (no sounds).
const std::pair<const char*, const char*> tankFields[] = {{"buttonThatWillEnableIt", "throttle_toggle"},
                                                          {"bodyFriction", "0.3"},
                                                          {"trackLength", "5"},
                                                          {"trackWidth", "0.7"},
                                                          {"trackHeight", "0.9"},
                                                          {"numTrackLinks", "56"},
                                                          {"maxTrackLinearVelocity", "8"},
                                                          {"leftTrackModelFile", QUORVIS_TANK_TRACK_MODEL},
                                                          {"xOffset", "1.35"},
                                                          {"zOffset", "-0.256088"},
                                                          {"maxLinearSpeed", "8"},
                                                          {"maxLinearAccel", "2"},
                                                          {"forceXOffset", "1.35"},
                                                          {"tractionZOffset", "-0.706088"},
                                                          {"numTractionQueriesPerTrack", "4"},
                                                          {"numCurvedTractionQueriesPerTrackWheel", "4"},
                                                          {"maxNumCurvedTractionQueriesPerTrackWheel", "8"}};

void setAxis(const std::string& name, int axis, float value)
{
    agent::VirtualInput input;
    input.name = name;
    input.joyNum = 0;
    input.axis = axis;
    agent::Input::instance()->addVirtualInput(input);
    agent::Input::instance()->setJoystickAxisValue(0, axis, value);
}

struct Rig
{
    Rig()
    {
        soil.setAttributesEnabled(true);
        dt::DynamicTerrainManager::instance()->setHeightMapManager(&heights);
        dt::DynamicTerrainManager::instance()->setSoilAttributeMapManager(&soil);
        hull = vehicle.addChild("hull");
        body = new FakeDynamicsBody(nullptr, 8000.0f);
        auto* rigid = new agent::RigidBodyComponent;
        rigid->setBody(body);
        hull->addComponent(rigid);
        auto* turret = new agent::RigidBodyComponent;
        turret->setBody(new FakeDynamicsBody(nullptr, 2300.0f));
        vehicle.addChild("turret")->addComponent(turret);

        controller = new components::TrackedVehicleController;
        for (const auto& [name, value] : tankFields)
            controller->setAsString(name, value);
        hull->addComponent(controller);
        controller->initialize();
        agent::Input::instance()->pressButton("throttle_toggle");
        setAxis("left_throttle", 0, -1.0f);
        setAxis("right_throttle", 1, -1.0f);
        place();
    }
    ~Rig()
    {
        agent::Input::instance()->releaseButton("throttle_toggle");
        agent::Input::instance()->setJoystickAxisValue(0, 0, 0.0f);
        agent::Input::instance()->setJoystickAxisValue(0, 1, 0.0f);
        dt::DynamicTerrainManager::instance()->setHeightMapManager(nullptr);
        dt::DynamicTerrainManager::instance()->setSoilAttributeMapManager(nullptr);
    }

    void place()
    {
        body->transform = gmtl::makeTrans<gmtl::Matrix44d>(gmtl::Vec3d(0.0, y, BOTTOM));
        body->velocity = gmtl::Vec3f(0.0f, float(STEP_Y * 60.0), 0.0f);
    }

    // The contacts of one physics update: four along the bottom of each track.
    void collide()
    {
        std::vector<FakeContactPoint> contacts;
        for (double x : {-TRACK_X, TRACK_X})
            for (double along : {-2.0, -0.7, 0.7, 2.0})
                contacts.emplace_back(gmtl::Vec3f(0.0f, 0.0f, 1.0f), -0.01f, gmtl::Vec3d(x, y + along, 0.0));
        FakeCollisionData data(std::move(contacts));
        agent::CollisionData record;
        record.valid = true;
        record.agentA = hull;
        record.agentB = &terrain;
        record.collisionData = &data;
        controller->onCollision(record);
    }

    void frame()
    {
        controller->prePhysicsUpdate();
        for (int i = 0; i < 5; ++i)
            controller->prePhysicsTick();
        collide();
        controller->postPhysicsUpdate();
    }

    // On to the next frame's pose; back to fresh ground at the end of the run, outside the timing.
    void advance(benchmark::State& state)
    {
        y += STEP_Y;
        if (y > END_Y)
        {
            state.PauseTiming();
            heights.reset();
            y = 0.0;
            state.ResumeTiming();
        }
        place();
    }

    dt::HeightMapManager heights{nullptr};
    dt::SoilAttributeMapManager soil{nullptr};
    agent::AgentNode terrain{"terrain"};
    agent::AgentNode vehicle{"VehicleAgent"};
    agent::AgentNode* hull = nullptr;
    FakeDynamicsBody* body = nullptr;
    components::TrackedVehicleController* controller = nullptr;
    double y = 0.0;
};

void trackedFrame(benchmark::State& state)
{
    Rig rig;
    for (auto _ : state)
    {
        rig.frame();
        rig.advance(state);
    }
    state.counters["gripping"] = rig.controller->isLeftGripping() && rig.controller->isRightGripping();
}

// The heights of the posts under each query's patch (the patches lie along Y, the tank unturned).
void postLoop(benchmark::State& state)
{
    Rig rig;
    rig.frame();
    struct Patch
    {
        double x, y, halfLength, halfWidth;
    };
    std::vector<Patch> patches;
    for (const auto* queries : {&rig.controller->getLeftQueries(), &rig.controller->getRightQueries()})
        for (const auto& query : *queries)
            patches.push_back({query->getCenterOrigin()[0], query->getCenterOrigin()[1] - rig.y,
                               0.5 * query->getContactArea().first, 0.5 * query->getContactArea().second});
    const double spacing = rig.heights.getPostSpacing()[0];
    double sum = 0.0;
    for (auto _ : state)
    {
        for (const Patch& p : patches)
        {
            const double cy = p.y + rig.y;
            for (auto j = int64_t(std::ceil((cy - p.halfLength) / spacing));
                 j <= int64_t(std::floor((cy + p.halfLength) / spacing)); ++j)
                for (auto i = int64_t(std::ceil((p.x - p.halfWidth) / spacing));
                     i <= int64_t(std::floor((p.x + p.halfWidth) / spacing)); ++i)
                    sum += rig.heights.getPostHeight(i, j);
        }
        rig.advance(state);
    }
    benchmark::DoNotOptimize(sum);
}

} // namespace

BENCHMARK(trackedFrame)->Name("tracked_vehicle_frame/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(postLoop)->Name("tracked_vehicle_frame/baseline")->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return quorvis::bench::runWithRatios(argc, argv);
}
