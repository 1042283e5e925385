// The compass plug-in loaded through the widget library's loader into a headless application core, with
// its panel's boxes and buttons found by object name and its slots called through Qt's meta-object.
#pragma once

#include "platform/application/Application.h"
#include "platform/application/FrameUpdatePlugin.h"
#include "platform/application/MouseHandlerPlugin.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "plugin/testing/WidgetPluginFixture.h"

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quorvis
{
namespace plugin
{
namespace compass_widget
{
namespace test
{

class CompassTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // One core for the program: the plug-in object, made once, builds its overlay into the core's scene.
        if (compass)
            return;
        testing::widgetApplication();
        application::Application::instance();
        compass = testing::loadWidgetPlugin("libquorvis_compass_widget_plugin.so");
        if (compass)
            compass->initialize();
    }
    void SetUp() override
    {
        ASSERT_NE(compass, nullptr);
        dt::DynamicTerrainManager::instance()->setGeodeticOrigin(45.0, 7.0, 0.0, dt::TerrainProjection::FLAT);
    }

    static QObject* object() { return dynamic_cast<QObject*>(compass); }
    static application::plugin::FrameUpdatePlugin* frames()
    {
        return qobject_cast<application::plugin::FrameUpdatePlugin*>(object());
    }
    static application::plugin::MouseHandlerPlugin* mouse()
    {
        return qobject_cast<application::plugin::MouseHandlerPlugin*>(object());
    }
    template <typename T = QLineEdit> static T* find(const char* name)
    {
        T* widget = compass->getWidget()->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    static QString text(const char* box) { return find(box)->text(); }
    // The panel's line edits, without the size spin box's own.
    static QList<QLineEdit*> entryBoxes()
    {
        QList<QLineEdit*> boxes;
        for (QLineEdit* box : compass->getWidget()->findChildren<QLineEdit*>())
            if (!qobject_cast<QAbstractSpinBox*>(box->parent()))
                boxes.append(box);
        return boxes;
    }
    static QString label(const char* name) { return find<QLabel>(name)->text(); }
    static double number(const char* box) { return text(box).toDouble(); }
    static void set(const char* box, const QString& value) { find(box)->setText(value); }
    static void call(const char* slot) { ASSERT_TRUE(QMetaObject::invokeMethod(object(), slot)); }
    static QString status() { return find<QLabel>("compassStatusLabel")->text(); }
    static void choose(const char* system)
    {
        find<QComboBox>("coordinateSystemChooser")->setCurrentText(system);
    }
    static osg::Camera* camera() { return application::Application::instance()->getViewer()->getCamera(); }

    static inline widget::plugin::WidgetPlugin* compass = nullptr;
};

} // namespace test
} // namespace compass_widget
} // namespace plugin
} // namespace quorvis
