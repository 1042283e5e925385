// Test plug-in "foreign": implements a frame-update role but declares an interface id that is none of the
// application's, so the core must leave it unloaded.
#include "platform/application/FrameUpdatePlugin.h"
#include "platform/application/tests/plugins/TestJournal.h"

#include <QObject>

using namespace quorvis::application;

class ForeignTestPlugin : public QObject, public plugin::FrameUpdatePlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "quorvis::elsewhere::plugin::OtherPlugin")
    Q_INTERFACES(quorvis::application::plugin::FrameUpdatePlugin)

public:
    ForeignTestPlugin() { test::journal().push_back("foreign:constructed"); }
    void frameUpdate() override { test::journal().push_back("foreign:frameUpdate"); }
    void postFrameUpdate() override {}
};

#include "ForeignTestPlugin.moc"
