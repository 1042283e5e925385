/*
 * Builds and dismantles the world in which a physics-scene test runs. Set-up fixes the clock,
 * gives the terrain manager its origin and start, puts the terrain into the scene and joins the
 * plug-in to the core. A test then adds ground, box agents and a stepping component as it needs
 * them and moves on by whole frames. The timer, terrain and application are process-wide
 * instances, so tear-down has to undo what the test left in them, in an order that follows who
 * uses what.
 */
#include "plugin/dynamics_scene/tests/PhysicsSceneFixture.h"
#include "agent/Input.h"
#include "dynamics/DynamicsWorld.h"
#include "platform/gmtl/Generate.h"
#include "terrain/OsgHeightMapManager.h"

namespace quorvis
{
namespace plugin
{
namespace dynamics_scene
{
namespace test
{

// The corners run counter-clockwise seen from above, so the front of the quad faces +Z.
osg::ref_ptr<osg::Geode> makeGround(double half, double z)
{
    const float h = float(half), height = float(z);
    osg::ref_ptr<osg::Vec3Array> vertices = new osg::Vec3Array;
    for (const osg::Vec3f& corner : {osg::Vec3f(-h, -h, height), osg::Vec3f(h, -h, height),
                                     osg::Vec3f(h, h, height), osg::Vec3f(-h, h, height)})
        vertices->push_back(corner);
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    geometry->setVertexArray(vertices.get());
    geometry->addPrimitiveSet(new osg::DrawArrays(GL_QUADS, 0, 4));
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->setName("ground");
    geode->addDrawable(geometry.get());
    return geode;
}

void PhysicsScene::SetUp()
{
    timer::Timer::instance()->setFixedStep(frameStep);
    timer::Timer::instance()->reset();
    dt::DynamicTerrainManager::instance()->setGeodeticOrigin(46.5, 7.25, 500.0, dt::TerrainProjection::FLAT);
    terrain = terrain::TerrainManager::instance();
    terrain->setStartLocation(gmtl::Vec3d(0.0, 0.0, 0.0));
    world = terrain->getDynamicsWorld();
    ASSERT_NE(world, nullptr) << "quorvis_dynamics_bullet is loaded by name";
    app = application::Application::instance();
    app->getSceneData()->addChild(terrain.get());
    plugin = std::make_unique<DynamicsScenePlugin>();
    app->addFrameUpdatePlugin(plugin.get());
    plugin->setScene(app->getSceneData());
}

void PhysicsScene::TearDown()
{
    // The plug-in goes first, while the application and the scene it was joined to still exist.
    plugin.reset();
    terrain->getHeightMapManager()->clearPhysics();
    application::Application::kill();
    // Null when the test never called makeTerrain. The terrain node itself is still held by the
    // fixture's reference.
    if (ground)
        terrain->getOverlayNode()->removeChild(ground.get());
    // The height field body uses this shape, so it is freed after the agents and their bodies have
    // gone with the application.
    page.reset();
    dt::DynamicTerrainManager::instance()->clear();
    timer::Timer::instance()->setFixedStep(0);
    timer::Timer::instance()->reset();
    agent::Input::instance()->update();
    ASSERT_TRUE(world->getBodies().empty()) << "every test body leaves the world with its agent";
}

void PhysicsScene::makeTerrain(double z, bool physics)
{
    ground = makeGround(groundHalf, z);
    terrain->getOverlayNode()->addChild(ground.get());
    if (!physics)
        return;
    dynamics::DynamicsHeightFieldBody* field = world->createHeightField();
    const int posts = 9;
    // The samples sit in a member so that the pointer given to addPage outlives this call. Nine
    // posts a side make 81 heights, all equal to z, as flat as the drawn quad.
    heights.assign(posts * posts, float(z));
    page.reset(field->addPage(nullptr, gmtl::Vec3d(-groundHalf, -groundHalf, 0.0),
                              gmtl::Vec2f(float(2 * groundHalf), float(2 * groundHalf)),
                              gmtl::Vec2i(posts, posts), heights.data(), float(z), float(z)));
    world->addBody(field->asBody(), 2, 0xffff);
    // With an agent as owner, contacts on the ground have a receiver and the body leaves the world
    // at tear-down.
    terrainAgent = app->getAgentNode()->addChild("FlatGround");
    static_cast<agent::RigidBodyComponent*>(terrainAgent->addComponent("RigidBodyComponent"))
        ->setBody(field->asBody());
}

void PhysicsScene::frames(int count)
{
    // A pass moves the clock by 1/60 s, so 30 frames simulate half a second.
    for (int i = 0; i < count; ++i)
        app->runHeadlessFrame();
}

void PhysicsScene::attachPhysicsUpdate()
{
    app->getAgentNode()->addComponent("PhysicsUpdateComponent");
}

agent::AgentNode* PhysicsScene::addBoxAgent(const std::string& name, double z, float half, float mass,
                                            const std::vector<std::string>& components)
{
    // A box of half size 0.5 at z 0.5 stands exactly on ground at height 0, and a second one at z
    // 1.5 exactly on the first.
    dynamics::DynamicsBody* body = world->createBox(gmtl::Vec3f(half, half, half));
    body->setMass(mass);
    body->setPosition(gmtl::Point3d(0.0, 0.0, z));
    world->addBody(body);
    agent::AgentNode* agent = app->getAgentNode()->addChild(name);
    agent->setPosition(gmtl::Vec3d(0.0, 0.0, z));
    for (const std::string& className : components)
        agent->addComponent(className);
    static_cast<agent::RigidBodyComponent*>(agent->addComponent("RigidBodyComponent"))->setBody(body);
    return agent;
}

agent::AgentNode* PhysicsScene::placedModels()
{
    return app->getAgentNode()->getChild("PlacedModels");
}

void PhysicsScene::lookFrom(const osg::Vec3d& eye, const osg::Vec3d& direction)
{
    // The camera takes a point to look at: eye (0, 0, 10) with direction (0, 1, 0) looks at (0, 1,
    // 10).
    app->getCameraManipulator()->getNormalCamera()->setTransformation(eye, eye + direction,
                                                                      osg::Vec3d(0.0, 0.0, 1.0));
}

} // namespace test
} // namespace dynamics_scene
} // namespace plugin
} // namespace quorvis
