// 200 bodies with bury components resting on a flat terrain, stepped 600 substeps: with the physics-scene
// plug-in routing every contact and substep to the agents ("ours"), and the same world without handlers
// ("baseline").
#include "agent/AgentNode.h"
#include "agent/RigidBodyComponent.h"
#include "bench/common/RatioReporter.h"
#include "dynamics/DynamicsBody.h"
#include "dynamics/DynamicsCollisionShape.h"
#include "dynamics/DynamicsHeightFieldBody.h"
#include "dynamics/DynamicsWorld.h"
#include "platform/application/Application.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "plugin/dynamics_scene/DynamicsScenePlugin.h"
#include "terrain/TerrainManager.h"

#include <osg/Geode>
#include <osg/Geometry>

#include <memory>
#include <vector>

namespace
{

using namespace quorvis;

// The reset grid relies on this count: 200 bodies fill ten rows of twenty, and a larger count
// would add rows beyond the tenth.
constexpr int bodyCount = 200;
// At 1/60 s a frame, 120 frames are 2 s of simulated time. The substeps counter in run assumes
// five substeps per frame, so a change of the step length must be carried over there.
constexpr int frames = 120; // 600 substeps of 1/300 s
constexpr float frameStep = 1.0f / 60.0f;
constexpr double half = 100.0;

// The quad lies at height 0 over the square from -100 to 100 on both axes, the same square and
// height as the height field page, so the scene graph and the physics world agree on where the
// ground is.
osg::ref_ptr<osg::Geode> flatGround()
{
    osg::ref_ptr<osg::Vec3Array> corners = new osg::Vec3Array;
    for (const osg::Vec3f& corner : {osg::Vec3f(-half, -half, 0), osg::Vec3f(half, -half, 0),
                                     osg::Vec3f(half, half, 0), osg::Vec3f(-half, half, 0)})
        corners->push_back(corner);
    osg::ref_ptr<osg::Geometry> quad = new osg::Geometry;
    quad->setVertexArray(corners.get());
    quad->addPrimitiveSet(new osg::DrawArrays(GL_QUADS, 0, 4));
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(quad.get());
    return geode;
}

class Scene
{
public:
    Scene()
    {
        dt::DynamicTerrainManager::instance()->setGeodeticOrigin(46.5, 7.25, 500.0,
                                                                 dt::TerrainProjection::FLAT);
        terrain = terrain::TerrainManager::instance();
        terrain->setStartLocation(gmtl::Vec3d(0, 0, 0));
        world = terrain->getDynamicsWorld();
        app = application::Application::instance();
        ground = flatGround();
        terrain->getOverlayNode()->addChild(ground.get());

        dynamics::DynamicsHeightFieldBody* field = world->createHeightField();
        // 9 x 9 samples over 200 m leave 8 intervals of 25 m a side. The array is a member
        // declared before page, so it is destroyed after it and the pointer handed to addPage
        // stays valid for the page's whole life.
        heights.assign(9 * 9, 0.0f);
        page.reset(field->addPage(nullptr, gmtl::Vec3d(-half, -half, 0), gmtl::Vec2f(2 * half, 2 * half),
                                  gmtl::Vec2i(9, 9), heights.data(), 0.0f, 0.0f));
        world->addBody(field->asBody(), 2, 0xffff);
        agent::AgentNode* root = app->getAgentNode();
        static_cast<agent::RigidBodyComponent*>(root->addChild("Terrain")->addComponent("RigidBodyComponent"))
            ->setBody(field->asBody());

        for (int i = 0; i < bodyCount; ++i)
        {
            dynamics::DynamicsBody* body = world->createBox(gmtl::Vec3f(0.5f, 0.5f, 0.5f));
            body->setMass(50.0f);
            world->addBody(body);
            agent::AgentNode* crate = root->addChild("crate");
            crate->addComponent("BuryComponent");
            static_cast<agent::RigidBodyComponent*>(crate->addComponent("RigidBodyComponent"))->setBody(body);
            crates.push_back(crate);
        }
        plugin.setScene(app->getSceneData());
    }
    // The terrain manager is held through a ref_ptr, so it can still be used after kill to take
    // the ground quad out of its overlay node.
    ~Scene()
    {
        application::Application::kill();
        terrain->getOverlayNode()->removeChild(ground.get());
    }

    // Every crate back on the ground, at rest, in a 20 x 10 grid 2 m apart.
    void reset()
    {
        for (int i = 0; i < bodyCount; ++i)
        {
            // The offsets centre the grid on the origin: body 0 stands at (-19, -9), body 25 at
            // (-9, -7) and body 199 at (19, 9), all well inside the page. The height 0.5 goes with
            // the box size given to createBox, so the two must change together.
            const gmtl::Vec3d at(2.0 * (i % 20) - 19.0, 2.0 * (i / 20) - 9.0, 0.5);
            dynamics::DynamicsBody* body = crates[size_t(i)]->getRigidBody()->getBody();
            body->setPosition(gmtl::Point3d(at[0], at[1], at[2]));
            // Speeds left over from the previous pass would otherwise carry into the next one and
            // make the iterations differ. The activate call then brings back bodies that had come
            // to rest.
            body->setVelocity(gmtl::Vec3f(0, 0, 0));
            body->setAngularVelocity(gmtl::Vec3f(0, 0, 0));
            body->activate();
            // The agent node gets the same position as its body, so neither starts the pass with a
            // stale place.
            crates[size_t(i)]->setPosition(at);
        }
    }
    // One plug-in object serves as both handlers, and passing null detaches both. The world is
    // given a plain pointer to a member of this scene, so the handlers must be off before the
    // scene is destroyed.
    void handlers(bool on)
    {
        world->setCollisionHandler(on ? &plugin : nullptr);
        world->setDynamicsUpdateHandler(on ? &plugin : nullptr);
    }

    osg::ref_ptr<terrain::TerrainManager> terrain;
    dynamics::DynamicsWorld* world = nullptr;
    application::Application* app = nullptr;
    plugin::dynamics_scene::DynamicsScenePlugin plugin;

private:
    osg::ref_ptr<osg::Geode> ground;
    std::vector<float> heights;
    std::unique_ptr<dynamics::DynamicsCollisionShape> page;
    std::vector<agent::AgentNode*> crates;
};

// The benchmark library may call this several times while it looks for an iteration count, and
// each call builds and tears down a full scene outside the timed loop. Only the stepping is timed,
// as the reset runs with the clock paused.
void run(benchmark::State& state, bool withHandlers)
{
    Scene scene;
    scene.handlers(withHandlers);
    for (auto _ : state)
    {
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
        for (int frame = 0; frame < frames; ++frame)
            scene.world->stepSimulation(frameStep);
    }
    // This has to come before scene goes out of scope, because the plug-in dies with it.
    scene.handlers(false);
    // kIsRate divides the total by the measured time: 10 iterations make 6000 substeps, which over
    // 2 s are reported as 3000 per second.
    state.counters["substeps"] =
        benchmark::Counter(double(frames * 5) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_BuriableBodies_ours(benchmark::State& state)
{
    run(state, true);
}
void BM_BuriableBodies_baseline(benchmark::State& state)
{
    run(state, false);
}

} // namespace

BENCHMARK(BM_BuriableBodies_ours)->Name("BuriableBodies600Substeps/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuriableBodies_baseline)
    ->Name("BuriableBodies600Substeps/baseline")
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return quorvis::bench::runWithRatios(argc, argv);
}
