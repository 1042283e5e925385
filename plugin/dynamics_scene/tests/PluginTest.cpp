// The plug-in as the core and the physics-scene form meet it: roles by interface id, its slots, its
// settings and the debug-draw mask.
#include "agent/Component.h"
#include "platform/application/PluginRoles.h"
#include "plugin/dynamics_scene/DynamicsDebugNode.h"
#include "plugin/dynamics_scene/OsgDynamicsDebugDrawer.h"
#include "plugin/dynamics_scene/tests/PhysicsSceneFixture.h"

#include <QJsonObject>
#include <QMetaMethod>
#include <QPluginLoader>

#include <cstdlib>

namespace quorvis
{
namespace plugin
{
namespace dynamics_scene
{
namespace test
{
namespace
{

// With several base classes, the interfaces lie at different addresses inside one plug-in object.
// The static_cast gives the address that belongs to an interface, and qt_metacast has to return
// that same address for its id, since the caller casts the untyped result straight back to the
// interface.
TEST(PluginRoles, EveryRoleCastsByItsInterfaceId)
{
    DynamicsScenePlugin plugin;
    const std::vector<std::pair<const char*, void*>> roles{
        {"quorvis::application::plugin::FrameUpdatePlugin",
         static_cast<application::plugin::FrameUpdatePlugin*>(&plugin)},
        {"quorvis::application::plugin::ScenePlugin",
         static_cast<application::plugin::ScenePlugin*>(&plugin)},
        {"quorvis::dynamics_utils::DynamicsSceneInterface",
         static_cast<dynamics_utils::DynamicsSceneInterface*>(&plugin)},
        {"quorvis::application::DropFileHandler", static_cast<application::DropFileHandler*>(&plugin)},
        {"quorvis::dynamics::CollisionHandler", static_cast<dynamics::CollisionHandler*>(&plugin)},
        {"quorvis::dynamics::DynamicsUpdateHandler", static_cast<dynamics::DynamicsUpdateHandler*>(&plugin)}};
    for (const auto& [id, role] : roles)
        EXPECT_EQ(plugin.qt_metacast(id), role) << id;
    EXPECT_EQ(plugin.qt_metacast("QObject"), static_cast<QObject*>(&plugin));
    EXPECT_EQ(plugin.qt_metacast("quorvis::something::Else"), nullptr);
    EXPECT_STREQ(plugin.metaObject()->className(), "quorvis::plugin::dynamics_scene::DynamicsScenePlugin");
    EXPECT_EQ(plugin.getQObject(), &plugin);
}

TEST(PluginRoles, TheFormFindsTheSevenSlotsByNameInOrder)
{
    DynamicsScenePlugin plugin;
    // The look-up goes through getQObject, the way a caller without the concrete type has to go.
    // indexOfSlot compares whole signatures, so a changed argument type breaks it just as a new
    // name does.
    const QMetaObject* meta = plugin.getQObject()->metaObject();
    int previous = -1;
    for (const char* slot :
         {"on_objectCountX_valueChanged(int)", "on_objectCountY_valueChanged(int)",
          "on_objectCountZ_valueChanged(int)", "on_clampModelCheckBox_stateChanged(int)",
          "on_linearDamping_valueChanged(double)", "on_angularDamping_valueChanged(double)",
          "on_throwSpeedInput_valueChanged(int)"})
    {
        const int index = meta->indexOfSlot(slot);
        // A missing slot gives index -1, which is never greater than previous, so this one check
        // covers both presence and order.
        EXPECT_GT(index, previous) << slot;
        previous = index;
    }
    // A call by name reaches the handler: the damping change is applied at the next frame update.
    ASSERT_TRUE(
        QMetaObject::invokeMethod(plugin.getQObject(), "on_linearDamping_valueChanged", Q_ARG(double, 0.5)));
    ::testing::internal::CaptureStderr();
    // The plug-in has no scene here, hence the count of 0. The printed line is the proof that the
    // slot changed something for the frame update to apply. Capturing starts after the slot call,
    // so the text compared comes from the update alone.
    plugin.frameUpdate();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Update 0 bodies\n");
}

TEST(PluginRoles, TheLibraryIsAnApplicationPluginWithOneObject)
{
    // The environment has to name the build's binary directory, or the test stops here.
    const char* bin = std::getenv("QUORVIS_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    QPluginLoader loader(QString(bin) + "/plugins/libquorvis_dynamics_scene_plugin.so");
    // Qt reads the metadata without creating the plug-in, so the id can be checked before
    // instance() loads the library.
    const std::string id = loader.metaData().value("IID").toString().toStdString();
    EXPECT_EQ(id, "quorvis::application::plugin::FrameUpdatePlugin");
    EXPECT_TRUE(application::PluginRoles::isApplicationInterface(id));
    QObject* first = loader.instance();
    ASSERT_NE(first, nullptr) << loader.errorString().toStdString();
    // Asking again returns the same root object, so those who load the plug-in through Qt share
    // one state.
    EXPECT_EQ(loader.instance(), first);
    // For an interface, qobject_cast asks the object by interface id, so it also works on an
    // object that came out of a loaded library.
    EXPECT_NE(qobject_cast<dynamics::CollisionHandler*>(first), nullptr);
}

TEST_F(PhysicsScene, DebugDrawBitsAreSetAndClearedAndReachTheDrawer)
{
    struct Step
    {
        int bits, on, mask;
    };
    // The steps build on each other: 4 on gives 4, 1 on gives 4 | 1 = 5, 4 off leaves 1, and 1 off
    // leaves 0. Clearing one bit must not touch the other.
    for (const Step& step : {Step{4, 1, 4}, Step{1, 1, 5}, Step{4, 0, 1}, Step{1, 0, 0}})
    {
        plugin->setDebugDrawMode(step.bits, step.on);
        EXPECT_EQ(plugin->getDebugDrawMode(), step.mask);
        EXPECT_EQ(plugin->getDebugNode()->getDrawer()->getDebugMode(), step.mask);
    }
    EXPECT_TRUE(plugin->acceptsCollision(nullptr, nullptr));
}

TEST_F(PhysicsScene, TheSceneGetsTheDebugNodeAndTheRootTheTreeModifier)
{
    ASSERT_NE(plugin->getDebugNode(), nullptr);
    EXPECT_TRUE(app->getSceneData()->containsNode(plugin->getDebugNode()));
    // Only bit 0 is set, so a traversal whose mask lacks that bit passes the debug node by.
    EXPECT_EQ(plugin->getDebugNode()->getNodeMask(), 1u);
    EXPECT_EQ(world->getDebugDrawer(), plugin->getDebugNode()->getDrawer());
    // Counts matches instead of stopping at the first, so that a modifier attached twice fails as
    // well.
    int modifiers = 0;
    app->getAgentNode()->visitComponents(
        [&modifiers](agent::Component* component)
        { modifiers += std::string(component->getClassName()) == "SceneGraphModifierComponent"; });
    EXPECT_EQ(modifiers, 1);
}

} // namespace
} // namespace test
} // namespace dynamics_scene
} // namespace plugin
} // namespace quorvis
