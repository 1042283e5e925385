// A plug-in with an interface the tests do not ask for.
#include "utils/tests/ProbeInterfaces.h"

#include <QObject>

namespace quorvis
{
namespace utility
{
namespace test
{

class OtherPluginImpl : public QObject, public OtherPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "quorvis::utility::test::OtherPlugin")
    Q_INTERFACES(quorvis::utility::test::OtherPlugin)

public:
    int other() const override { return 8; }
};

} // namespace test
} // namespace utility
} // namespace quorvis

#include "OtherPluginImpl.moc"
