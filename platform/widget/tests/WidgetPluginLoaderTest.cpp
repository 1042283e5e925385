// Widget plug-ins from a folder's list: groups, one load per file, roles handed to the core, dialogs.
#include "platform/widget/WidgetPluginLoader.h"
#include "logging/testing/LogCapture.h"
#include "platform/application/Application.h"
#include "platform/widget/WidgetPlugin.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace quorvis;

namespace
{

// Each test gets its own folder with a list that mixes a good, a repeated, a foreign and a missing
// plug-in.
class WidgetPluginLoaderTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // QApplication keeps references to argc and argv for its whole life, so they are static.
        static int argc = 1;
        static char name[] = "test";
        static char* argv[] = {name, nullptr};
        // Kept for the process: the loaded plug-ins' panels live as long.
        static QApplication& app = *new QApplication(argc, argv);
        (void)app;
    }
    void SetUp() override
    {
        fs::create_directories(folder);
        // QUORVIS_BIN_DIR must be set: constructing a std::string from a null pointer is
        // undefined.
        const std::string plugins = std::string(std::getenv("QUORVIS_BIN_DIR")) + "/plugins/";
        // The libraries are listed by absolute path because they stay in the build's plug-in
        // folder; only missing.so is resolved against the temporary one.
        std::ofstream(folder / "widget_plugins.xml")
            << "<widgetPlugins>\n"
               "  <group name=\"tools\"><plugin>"
            << plugins << "libwidget_test_plugin.so</plugin>"
            << "<plugin>" << plugins << "libapplication_test_mouse_plugin.so</plugin></group>\n"
            << "  <group name=\"again\"><plugin>" << plugins << "libwidget_test_plugin.so</plugin>"
            << "<plugin>missing.so</plugin></group>\n"
               "</widgetPlugins>\n";
    }
    void TearDown() override
    {
        fs::remove_all(folder);
        // Every test's loader may register the same plug-in object again, so the core is dropped
        // to keep the role counts at 1.
        application::Application::kill();
    }
    // Lookup compares names exactly, so this must spell the path just as the list does.
    std::string testPlugin() const
    {
        return std::string(std::getenv("QUORVIS_BIN_DIR")) + "/plugins/libwidget_test_plugin.so";
    }

    // The process id keeps test processes that run at the same time out of each other's folders.
    fs::path folder = fs::temp_directory_path() / ("widget_test_" + std::to_string(::getpid()));
};

TEST_F(WidgetPluginLoaderTest, LoadsEachListedWidgetPluginOnceAndHandsItsRolesToTheCore)
{
    logging::testing::LogCapture log({"widget"}, logging::LEVEL_WARN);
    widget::WidgetPluginLoader loader;
    ASSERT_TRUE(loader.loadPlugins(folder.string()));

    ASSERT_EQ(loader.getPlugins().size(), 1u) << "the other files are no widget plug-ins or missing";
    widget::plugin::WidgetPlugin* panel = loader.getPluginByFileName(testPlugin());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getText(), "Test Panel");
    ASSERT_NE(panel->getWidget(), nullptr);
    EXPECT_EQ(loader.getPluginByFileName("missing.so"), nullptr);

    const auto& groups = loader.getGroups();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups.at("again").size(), 2u);
    EXPECT_EQ(groups.at("again").front(), testPlugin());
    // Two names in each group, with one shared, make 2 + 2 - 1 = 3.
    EXPECT_EQ(loader.getPluginNames().size(), 3u) << "a file in two groups is named once";
    // The missing file gives the same message as the foreign plug-in, because both fail the
    // interface id comparison before any load.
    EXPECT_EQ(log.count("not a widget plugin"), 2) << "the application plug-in and the missing file";

    application::Application* core = application::Application::instance();
    // Counts of 1 also show that the second mention of the panel did not register it twice.
    EXPECT_EQ(core->getFrameUpdatePlugins().size(), 1u);
    EXPECT_EQ(core->getMouseHandlerPlugins().size(), 1u);
}

TEST_F(WidgetPluginLoaderTest, MissingListIsAnError)
{
    logging::testing::LogCapture log({"widget"}, logging::LEVEL_ERROR);
    widget::WidgetPluginLoader loader;
    // The folder does not exist, so the list inside it cannot be opened.
    EXPECT_FALSE(loader.loadPlugins((folder / "nowhere").string()));
    EXPECT_TRUE(log.contains(logging::LEVEL_ERROR, "Cannot read the widget plugin list"));
}

TEST_F(WidgetPluginLoaderTest, MouseWithinGuiDialogOnAWidgetOrAProxyOverTheView)
{
    widget::WidgetPluginLoader loader;
    ASSERT_TRUE(loader.loadPlugins(folder.string()));
    // Any plug-in will do, since the hit test uses nothing of the plug-in's own panel.
    widget::plugin::WidgetPlugin* panel = loader.getPlugins().front();

    QWidget parent;
    QWidget child(&parent);
    // Covers x from 10 to 109 and y from 20 to 69 in the parent, so (15, 25) is inside and (5, 25)
    // is left of it.
    child.setGeometry(10, 20, 100, 50);
    // A child becomes visible only with its parent, and the hit test rejects hidden widgets.
    parent.show();
    EXPECT_TRUE(panel->isMouseWithinGuiDialog(15, 25, &child));
    EXPECT_FALSE(panel->isMouseWithinGuiDialog(5, 25, &child));

    QGraphicsScene scene(0, 0, 400, 300);
    QGraphicsView view(&scene);
    // No frame, a view as large as the scene, no scroll bars and top-left alignment make view
    // pixels equal scene coordinates, so the points below can be read against the proxy's
    // rectangle.
    view.setFrameShape(QFrame::NoFrame);
    view.resize(400, 300);
    view.setSceneRect(0, 0, 400, 300);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QGraphicsProxyWidget* proxy = scene.addWidget(new QWidget);
    // Spans x 200 to 280 and y 100 to 160: (210, 110) hits it and (50, 50) does not.
    proxy->setGeometry(QRectF(200, 100, 80, 60));
    view.show();
    // Without a widget argument the search covers every graphics view in the application,
    // including this one.
    EXPECT_TRUE(panel->isMouseWithinGuiDialog(210, 110));
    EXPECT_FALSE(panel->isMouseWithinGuiDialog(50, 50));
    proxy->hide();
    EXPECT_FALSE(panel->isMouseWithinGuiDialog(210, 110)) << "a hidden dialog is no obstacle";
}

} // namespace
