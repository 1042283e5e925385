// Test plug-in "scene": frame hooks, the scene root and dropped files (declared as a frame-update plug-in).
#include "platform/application/Application.h"
#include "platform/application/DropFileHandler.h"
#include "platform/application/FrameUpdatePlugin.h"
#include "platform/application/ScenePlugin.h"
#include "platform/application/tests/plugins/TestJournal.h"
#include "platform/timer/Timer.h"

#include <QObject>

#include <sstream>

using namespace quorvis::application;

// Records what the core does with a plug-in of several roles: frame hooks and the scene go to the
// journal, dropped files to the locked drop list. It also registers itself for drops on receiving
// the scene, so a test can see whether a handler registered twice is told once.
class SceneTestPlugin : public QObject,
                        public plugin::FrameUpdatePlugin,
                        public plugin::ScenePlugin,
                        public DropFileHandler
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "quorvis::application::plugin::FrameUpdatePlugin")
    Q_INTERFACES(quorvis::application::plugin::FrameUpdatePlugin quorvis::application::plugin::ScenePlugin
                     quorvis::application::DropFileHandler)

public:
    SceneTestPlugin() { test::journal().push_back("scene:constructed"); }

    void frameUpdate() override
    {
        std::ostringstream entry;
        // Default stream formatting gives "t=0.5" and "t=1", without trailing zeros, and the tests
        // compare these texts exactly.
        entry << "scene:frameUpdate t=" << quorvis::timer::Timer::instance()->getTime();
        test::journal().push_back(entry.str());
    }
    void postFrameUpdate() override { test::journal().push_back("scene:postFrameUpdate"); }
    void setScene(osg::ref_ptr<osg::Group> scene) override
    {
        test::journal().push_back("scene:setScene " + scene->getName());
        // As the physics-scene plug-in does: it registers itself for drops.
        Application::instance()->addDropFileHandler(this);
    }
    // Uses recordDrop and not the journal, which has no lock, because drops can arrive on several
    // threads.
    void queueDroppedFile(const std::string& path, int, int) override { test::recordDrop("scene", path); }
};

#include "SceneTestPlugin.moc"
