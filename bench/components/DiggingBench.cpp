// The excavator bucket's soil work on a recording body over flat data-model ground: one substep's
// resistance (test push-down and the soil-resistance processor) and one post-physics update, each beside
// the data model's bare digging frame with the same bucket modifier at the same poses; and a whole frame of
// five substeps and one update, whose aim is under 1 ms.
#include "agent/AgentNode.h"
#include "agent/CollisionData.h"
#include "agent/RigidBodyComponent.h"
#include "bench/common/RatioReporter.h"
#include "components/TerrainModifierResistanceComponent.h"
#include "dynamics/Geom.h"
#include "dynamics/testing/FakeCollisionData.h"
#include "dynamics/testing/FakeCollisionShape.h"
#include "dynamics/testing/FakeDynamicsBody.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "platform/dt/HeightMapManager.h"
#include "platform/dt/SoilAttributeMapManager.h"
#include "platform/gmtl/AxisAngle.h"
#include "platform/gmtl/Generate.h"
#include "platform/timer/Timer.h"
#include "terrain/TerrainManager.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

using namespace quorvis;
using dynamics::testing::FakeCollisionData;
using dynamics::testing::FakeCollisionShape;
using dynamics::testing::FakeContactPoint;
using dynamics::testing::FakeDynamicsBody;

constexpr float FRAME = 0.016f;
// The bucket drags 2.5 cm a frame along its cutting side (-Y), from y = 30 m down to 2 m.
constexpr double START_Y = 30.0;
constexpr double END_Y = 2.0;
constexpr double STEP_Y = 0.025;
// Body height and tilt about X (rad) that put the open entrance about 0.3 m deep, teeth forward and down.
constexpr double BODY_Z = -0.3;
constexpr double TILT = 0.6;

// The demo bucket's boxes: the body, its lip, back, two sides and top (half extents, centre).
const float boxes[6][6] = {
    {0.45f, 0.35f, 0.3f, 0.0f, -0.022613f, -0.029397f}, {0.45f, 0.1f, 0.05f, 0.0f, -0.472613f, -0.279397f},
    {0.45f, 0.05f, 0.3f, 0.0f, 0.377387f, -0.029397f},  {0.05f, 0.35f, 0.3f, -0.5f, -0.022613f, -0.029397f},
    {0.05f, 0.35f, 0.3f, 0.5f, -0.022613f, -0.029397f}, {0.45f, 0.35f, 0.05f, 0.0f, -0.022613f, 0.320603f}};

// Flat ground at 0 registered with the data model, a terrain agent with a body of type 2, and an
// excavator whose child "bucket" has the six boxes and the digging component.
struct Rig
{
    Rig()
    {
        timer::Timer::instance()->setFixedStep(FRAME);
        timer::Timer::instance()->tick();
        soil.setAttributesEnabled(false);
        dt::DynamicTerrainManager::instance()->setHeightMapManager(&heights);
        dt::DynamicTerrainManager::instance()->setSoilAttributeMapManager(&soil);

        terrainBody = new FakeDynamicsBody;
        terrainBody->bodyType = 2;
        auto* terrainRigid = new agent::RigidBodyComponent;
        terrainRigid->setBody(terrainBody);
        terrain.addComponent(terrainRigid);

        bucket = excavator.addChild(new agent::AgentNode("bucket"));
        body = new FakeDynamicsBody(nullptr, 400.0f);
        for (const auto& box : boxes)
        {
            gmtl::Matrix44f local;
            gmtl::setTrans(local, gmtl::Vec3f(box[3], box[4], box[5]));
            body->addOwnedShape(local, new FakeCollisionShape(dynamics::DynamicsShapeType::BOX,
                                                              std::make_shared<dynamics::BoxGeom>(
                                                                  gmtl::Vec3f(box[0], box[1], box[2]))));
        }
        auto* rigid = new agent::RigidBodyComponent;
        rigid->setBody(body);
        bucket->addComponent(rigid);
        digger = new components::TerrainModifierResistanceComponent;
        digger->setValue("doDrawDebug", false);
        bucket->addComponent(digger);
        digger->initialize();
        digger->onAgentModified();
        place(START_Y);
    }
    ~Rig()
    {
        dt::DynamicTerrainManager::instance()->setHeightMapManager(nullptr);
        dt::DynamicTerrainManager::instance()->setSoilAttributeMapManager(nullptr);
    }

    void place(double y)
    {
        gmtl::Matrix44d m;
        gmtl::setRot(m, gmtl::AxisAngled(TILT, 1.0, 0.0, 0.0));
        gmtl::setTrans(m, gmtl::Vec3d(20.0, y, BODY_Z));
        body->transform = m;
        body->velocity = gmtl::Vec3f(0.0f, -float(STEP_Y / FRAME), 0.0f);
    }

    // One substep: the tick's start pose and a terrain contact under the lip.
    void substep()
    {
        digger->prePhysicsTick();
        FakeCollisionData data({FakeContactPoint({0.0f, 0.6f, 0.8f}, -0.02f, {20.0, y - 0.5, -0.1})});
        agent::CollisionData record;
        record.valid = true;
        record.agentA = bucket;
        record.agentB = &terrain;
        record.collisionData = &data;
        digger->onCollision(record);
    }

    // The bucket moves on one frame; back to fresh ground and an empty bucket at the end of the run, outside
    // the timing (`timed`: the caller has not paused it).
    void advance(benchmark::State& state, bool timed = true)
    {
        y -= STEP_Y;
        if (y < END_Y)
        {
            if (timed)
                state.PauseTiming();
            heights.reset();
            digger->setDirtVolume(0.0f);
            amount = 0.0f;
            y = START_Y;
            if (timed)
                state.ResumeTiming();
        }
        place(y);
    }

    // The data model's digging frame with the bucket's own modifier at the body's pose.
    void bareFrame()
    {
        const dt::TerrainModifier placed = modifier.transformBy(body->transform);
        const float forward[3] = {0.0f, -float(STEP_Y), 0.0f};
        heights.processGranularDisplacement(FRAME, placed, forward, nullptr, &amount);
        heights.commit();
    }

    dt::HeightMapManager heights{nullptr};
    dt::SoilAttributeMapManager soil{nullptr};
    agent::AgentNode terrain{"terrain"};
    agent::AgentNode excavator{"excavator"};
    agent::AgentNode* bucket = nullptr;
    FakeDynamicsBody* terrainBody = nullptr;
    FakeDynamicsBody* body = nullptr;
    components::TerrainModifierResistanceComponent* digger = nullptr;
    double y = START_Y;
    float amount = 0.0f;
    // The bucket's modifier with its entrance open, as its post-physics update cuts with it.
    dt::TerrainModifier modifier;
};

void resistanceSubstep(benchmark::State& state)
{
    Rig rig;
    for (auto _ : state)
    {
        rig.substep();
        rig.advance(state);
    }
}

void postPhysicsUpdate(benchmark::State& state)
{
    Rig rig;
    rig.substep();
    std::size_t cutting = 0;
    for (auto _ : state)
    {
        rig.digger->postPhysicsUpdate();
        cutting += rig.digger->getLastChoice() != 0;
        state.PauseTiming();
        rig.advance(state, false);
        rig.substep();
        state.ResumeTiming();
    }
    state.counters["cutting"] = double(cutting) / double(state.iterations());
    state.counters["m3_held"] = rig.digger->getInBucket();
}

void fiveSubstepFrame(benchmark::State& state)
{
    Rig rig;
    for (auto _ : state)
    {
        for (int i = 0; i < 5; ++i)
            rig.substep();
        rig.digger->postPhysicsUpdate();
        rig.advance(state);
    }
}

void bareDiggingFrame(benchmark::State& state)
{
    Rig rig;
    // One update opens the entrance of the bucket's modifier.
    rig.substep();
    rig.digger->postPhysicsUpdate();
    rig.modifier = rig.digger->getModifier();
    rig.heights.reset();
    for (auto _ : state)
    {
        rig.bareFrame();
        rig.advance(state);
    }
    state.counters["m3_held"] = rig.amount * rig.heights.getPostArea();
}

} // namespace

BENCHMARK(resistanceSubstep)->Name("bucket_resistance_substep/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(bareDiggingFrame)->Name("bucket_resistance_substep/baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(postPhysicsUpdate)->Name("bucket_post_physics_update/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(bareDiggingFrame)->Name("bucket_post_physics_update/baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(fiveSubstepFrame)->Name("bucket_frame_five_substeps")->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // The update's dirt pile draws with the terrain's soil textures: the terrain is made before the timing.
    quorvis::terrain::TerrainManager::instance();
    return quorvis::bench::runWithRatios(argc, argv);
}
