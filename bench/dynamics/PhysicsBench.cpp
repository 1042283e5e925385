// Stepping 1,000 boxes resting on a 257 x 257 height field: through the physics interfaces (the back end
// loaded by name) against the same scene written directly on Bullet, and the cost of collision reports.
#include "bench/common/RatioReporter.h"
#include "dynamics/CollisionHandler.h"
#include "dynamics/DynamicsBody.h"
#include "dynamics/DynamicsCollisionData.h"
#include "dynamics/DynamicsCollisionShape.h"
#include "dynamics/DynamicsHeightFieldBody.h"
#include "dynamics/DynamicsWorld.h"
#include "dynamics/Geom.h"
#include "platform/dynamics_utils/DynamicsApiLoader.h"
#include "platform/gmtl/Generate.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

namespace
{

// Times two pairs of physics runs. The first steps the same boxes and terrain through the dynamics
// interfaces and through Bullet itself, with both scenes taking their heights and box places from
// the same helpers so that they start alike. The second steps one kind of scene with and without a
// collision handler. The scene constructors do all the building, so the timed loops hold only
// stepping, and the destructors take the bodies out of the world before the members are destroyed.
constexpr int kSamples = 257;
constexpr float kSpacing = 0.25f;
// 257 samples leave 256 gaps, so the field is 256 * 0.25 = 64 m on a side.
constexpr float kSize = kSpacing * (kSamples - 1);
constexpr int kBoxesPerSide = 32;
constexpr int kBoxes = 1000;
constexpr float kHalf = 0.2f;
constexpr int kFrames = 120; // 600 substeps of 1/300 s
constexpr float kFrame = 1.0f / 60.0f;

// Row by row, with the column along x and the row along y. The heights stay within -0.5 to 0.5,
// the range that OurScene passes to addPage; a larger amplitude needs those limits widened too.
std::vector<float> makeHeights()
{
    std::vector<float> heights(kSamples * kSamples);
    for (int r = 0; r < kSamples; ++r)
        for (int c = 0; c < kSamples; ++c)
            heights[r * kSamples + c] = 0.5f * std::sin(c * 0.05f) * std::cos(r * 0.04f);
    return heights;
}

// Box centres on a grid over the middle of the field, each just above the surface.
std::vector<btVector3> boxPlaces(const std::vector<float>& heights)
{
    std::vector<btVector3> places;
    for (int i = 0; i < kBoxes; ++i)
    {
        // Boxes stand 7 samples or 1.75 m apart, far more than their 0.4 m width, so they start
        // clear of each other. Box 999 has column 16 + 7 * 7 = 65 and row 16 + 31 * 7 = 233, and
        // no index goes above 233, inside the 257 samples.
        const int c = 16 + (i % kBoxesPerSide) * 7;
        const int r = 16 + (i / kBoxesPerSide) * 7;
        places.emplace_back(c * kSpacing, r * kSpacing, heights[r * kSamples + c] + kHalf + 0.01f);
    }
    return places;
}

// Accepts every pair it is asked about and adds up the reports. The counts are never reset, so
// they cover all iterations and must be divided by their number.
struct CountingHandler : quorvis::dynamics::CollisionHandler
{
    bool acceptsCollision(quorvis::dynamics::DynamicsBody*, quorvis::dynamics::DynamicsBody*) override
    {
        return true;
    }
    void handleCollision(quorvis::dynamics::DynamicsBody*, quorvis::dynamics::DynamicsBody*,
                         quorvis::dynamics::DynamicsCollisionData& data) override
    {
        ++manifolds;
        contacts += data.getNumContactPoints();
    }
    long manifolds = 0;
    long contacts = 0;
};

struct OurScene
{
    OurScene() : heights(makeHeights())
    {
        world.reset(quorvis::dynamics_utils::DynamicsApiLoader::createDynamicsWorld("quorvis_dynamics_bullet",
                                                                                    0, 0, 0));
        // Without a world nothing below can be built, so a failed load ends the run with a clear
        // message instead of a null dereference.
        if (!world)
            throw std::runtime_error("the physics library cannot be loaded");
        field.reset(world->createHeightField());
        page.reset(field->addPage(nullptr, gmtl::Vec3d(0, 0, 0), gmtl::Vec2f(kSize, kSize),
                                  gmtl::Vec2i(kSamples, kSamples), heights.data(), -0.5f, 0.5f));
        world->addBody(field->asBody(), 2, 0xffff);
        box.reset(world->createCollisionShape(quorvis::dynamics::BoxGeom(gmtl::Vec3f(kHalf, kHalf, kHalf))));
        for (const btVector3& p : boxPlaces(heights))
        {
            bodies.emplace_back(
                world->createBody(1.0f, gmtl::makeTrans<gmtl::Matrix44d>(gmtl::Vec3d(p.x(), p.y(), p.z()))));
            bodies.back()->addShape(gmtl::Matrix44f(), box.get());
            // Resting boxes must not fall asleep, or later frames would step fewer bodies and cost
            // less.
            bodies.back()->setEnableDeactivation(false);
            world->addBody(bodies.back().get());
        }
    }
    ~OurScene()
    {
        for (auto& body : bodies)
            world->removeBody(body.get());
        world->removeBody(field->asBody());
        field->deletePage(page.get());
    }

    // Members are destroyed in reverse order, so the bodies go before the shapes they use, the
    // world after both, and the heights last. Keep this order when adding members.
    std::vector<float> heights;
    std::unique_ptr<quorvis::dynamics::DynamicsWorld> world;
    std::unique_ptr<quorvis::dynamics::DynamicsHeightFieldBody> field;
    std::unique_ptr<quorvis::dynamics::DynamicsCollisionShape> page;
    std::unique_ptr<quorvis::dynamics::DynamicsCollisionShape> box;
    std::vector<std::unique_ptr<quorvis::dynamics::DynamicsBody>> bodies;
};

// The same scene and settings written directly on Bullet.
struct BulletScene
{
    BulletScene() : heights(makeHeights())
    {
        btDefaultCollisionConstructionInfo info;
        // Bullet takes contact manifolds from this preallocated pool and turns to slower single
        // allocations once it is used up, so the pool is sized well above the number of boxes.
        info.m_defaultMaxPersistentManifoldPoolSize = 8192;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 4096;
        configuration = std::make_unique<btDefaultCollisionConfiguration>(info);
        dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
        broadphase = std::make_unique<btDbvtBroadphase>();
        solver = std::make_unique<btSequentialImpulseConstraintSolver>();
        world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                          configuration.get());
        world->setGravity(btVector3(0, 0, -9.8f));

        // Bullet keeps the pointer to the heights without copying them, so the vector must outlive
        // the shape. It also centres the shape on the middle of the height limits; with -3.5 and
        // 3.5 that middle is 0, so the heights need no vertical shift.
        field = std::make_unique<btHeightfieldTerrainShape>(kSamples, kSamples, heights.data(), 1.0f, -3.5f,
                                                            3.5f, 2, PHY_FLOAT, true);
        field->setMargin(0.0f);
        // The shape has its samples one unit apart, and the scaling brings them to 0.25 m.
        field->setLocalScaling(btVector3(kSpacing, kSpacing, 1.0f));
        compound = std::make_unique<btCompoundShape>(true);
        // Bullet puts the middle of the field at the origin. Moving it by half its size, 32 m in x
        // and y, brings sample (0, 0) to the origin, where boxPlaces counts from.
        compound->addChildShape(
            btTransform(btQuaternion::getIdentity(), btVector3(kSize * 0.5f, kSize * 0.5f, 0.0f)),
            field.get());
        ground = makeBody(0.0f, btTransform::getIdentity(), compound.get());
        ground->setCollisionFlags(ground->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        // Bullet by default multiplies the frictions of two touching bodies, so zero here leaves
        // the ground contacts without friction.
        ground->setFriction(0.0f);
        world->addRigidBody(ground.get(), 2, 0xffff);

        box = std::make_unique<btBoxShape>(btVector3(kHalf, kHalf, kHalf));
        for (const btVector3& p : boxPlaces(heights))
        {
            boxes.push_back(makeBody(1.0f, btTransform(btQuaternion::getIdentity(), p), box.get()));
            boxes.back()->forceActivationState(DISABLE_DEACTIVATION);
            world->addRigidBody(boxes.back().get(), 1, 0xffff);
        }
    }
    ~BulletScene()
    {
        for (auto& body : boxes)
            world->removeRigidBody(body.get());
        world->removeRigidBody(ground.get());
        // A btRigidBody does not own its motion state, so the states that makeBody allocated are
        // deleted here.
        for (auto* state : states)
            delete state;
    }
    // A mass of zero makes a static body in Bullet, and its inertia stays zero. The motion state
    // is recorded in the states list, which the destructor frees.
    std::unique_ptr<btRigidBody> makeBody(float mass, const btTransform& at, btCollisionShape* shape)
    {
        btVector3 inertia(0, 0, 0);
        if (mass != 0.0f)
            shape->calculateLocalInertia(mass, inertia);
        states.push_back(new btDefaultMotionState(at));
        return std::make_unique<btRigidBody>(mass, states.back(), shape, inertia);
    }

    // The world refers to the dispatcher, broadphase, solver and configuration, so it is declared
    // after them and destroyed before them.
    std::vector<float> heights;
    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::unique_ptr<btHeightfieldTerrainShape> field;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btBoxShape> box;
    std::vector<btMotionState*> states;
    std::unique_ptr<btRigidBody> ground;
    std::vector<std::unique_ptr<btRigidBody>> boxes;
};

void stepOurs(benchmark::State& state)
{
    OurScene scene;
    for (auto _ : state)
        for (int f = 0; f < kFrames; ++f)
            scene.world->stepSimulation(kFrame);
    // A fixed number, not a measurement: 120 frames of five substeps. It has to be changed by hand
    // along with kFrames or the substep length.
    state.counters["substeps"] = 600;
}

void stepBaseline(benchmark::State& state)
{
    BulletScene scene;
    for (auto _ : state)
        for (int f = 0; f < kFrames; ++f)
            scene.world->stepSimulation(kFrame, 30, 1.0f / 300.0f);
    state.counters["substeps"] = 600;
}

// 200 boxes resting on a static slab, stepped 60 substeps an iteration with and without a collision handler
// that only counts: the difference over the manifolds reported is the cost of one handleCollision round trip.
struct ReportScene
{
    ReportScene()
    {
        world.reset(quorvis::dynamics_utils::DynamicsApiLoader::createDynamicsWorld("quorvis_dynamics_bullet",
                                                                                    0, 0, 0));
        if (!world)
            throw std::runtime_error("the physics library cannot be loaded");
        slab.reset(world->createCollisionShape(quorvis::dynamics::BoxGeom(gmtl::Vec3f(50, 50, 0.5f))));
        box.reset(world->createCollisionShape(quorvis::dynamics::BoxGeom(gmtl::Vec3f(kHalf, kHalf, kHalf))));
        // The slab is 1 m thick with its centre at -0.5, so its top lies at z = 0 and boxes
        // centred at kHalf start exactly on it.
        add(slab.get(), 0.0f, gmtl::Vec3d(0, 0, -0.5));
        // Twenty boxes to a row and ten rows, 2 m apart: x runs from -20 to 18 and y from -10 to
        // 8, well within the slab.
        for (int i = 0; i < 200; ++i)
            add(box.get(), 1.0f, gmtl::Vec3d((i % 20) * 2.0 - 20.0, (i / 20) * 2.0 - 10.0, kHalf));
        // One simulated second, run before a handler is set, so the landing is neither timed nor
        // counted.
        for (int f = 0; f < 60; ++f) // settle
            world->stepSimulation(kFrame);
    }
    ~ReportScene()
    {
        for (auto& body : bodies)
            world->removeBody(body.get());
    }
    // The shape is only borrowed: all 200 boxes share one, and the scene owns it.
    void add(quorvis::dynamics::DynamicsCollisionShape* shape, float mass, const gmtl::Vec3d& at)
    {
        bodies.emplace_back(world->createBody(mass, gmtl::makeTrans<gmtl::Matrix44d>(at)));
        bodies.back()->addShape(gmtl::Matrix44f(), shape);
        bodies.back()->setEnableDeactivation(false);
        world->addBody(bodies.back().get());
    }
    void step()
    {
        // 12 frames of 1/60 s are 0.2 s, or 60 substeps of 1/300 s.
        for (int f = 0; f < 12; ++f)
            world->stepSimulation(kFrame);
    }

    std::unique_ptr<quorvis::dynamics::DynamicsWorld> world;
    std::unique_ptr<quorvis::dynamics::DynamicsCollisionShape> slab, box;
    std::vector<std::unique_ptr<quorvis::dynamics::DynamicsBody>> bodies;
};

void reportsOurs(benchmark::State& state)
{
    ReportScene scene;
    CountingHandler handler;
    scene.world->setCollisionHandler(&handler);
    for (auto _ : state)
        scene.step();
    state.counters["manifolds_per_iteration"] = double(handler.manifolds) / double(state.iterations());
    // The lower bound of 1 avoids dividing by zero when nothing was reported.
    state.counters["contacts_per_manifold"] =
        double(handler.contacts) / double(std::max(1L, handler.manifolds));
    // The handler is declared after the scene and so destroyed first; clearing it keeps the world
    // from holding a dead pointer while the scene is torn down.
    scene.world->setCollisionHandler(nullptr);
}

void reportsBaseline(benchmark::State& state)
{
    ReportScene scene;
    for (auto _ : state)
        scene.step();
}

} // namespace

// One iteration only, because the scene is not rebuilt between iterations: a second would start
// from boxes that had already moved for two seconds.
BENCHMARK(stepOurs)
    ->Name("step_1000_boxes_on_height_field/ours")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(stepBaseline)
    ->Name("step_1000_boxes_on_height_field/baseline")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
// The iteration count is left to the library here, as the boxes have settled and each iteration
// does much the same work.
BENCHMARK(reportsOurs)->Name("collision_reports_200_boxes/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(reportsBaseline)->Name("collision_reports_200_boxes/baseline")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return quorvis::bench::runWithRatios(argc, argv);
}
