// A plug-in with the interface the tests ask for.
#include "utils/tests/ProbeInterfaces.h"

#include <QObject>

namespace quorvis
{
namespace utility
{
namespace test
{

class ProbePluginImpl : public QObject, public ProbePlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "quorvis::utility::test::ProbePlugin")
    Q_INTERFACES(quorvis::utility::test::ProbePlugin)

public:
    int probe() const override { return 7; }
};

} // namespace test
} // namespace utility
} // namespace quorvis

#include "ProbePluginImpl.moc"
