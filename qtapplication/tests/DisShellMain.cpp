// The test program's DIS-enabled shell: the endpoint configured before the shell exists, torn down after.
// After the shell is gone, its receive thread must have ended: nothing more is queued.
#include "qtapplication/tests/DisShell.h"

#include "dis/DISInterface.h"
#include "dis/PduHandlerPlugin.h"
#include "dis/testsupport/LoopbackDis.h"
#include "platform/application/Application.h"
#include "platform/pdu/Entity_State_PDU.h"
#include "qtapplication/tests/TestProgram.h"
#include "utils/CoreConfiguration.h"

#include <gtest/gtest.h>

#include <QDir>

#include <chrono>
#include <fstream>
#include <iostream>
#include <thread>

namespace quorvis
{
namespace qtapplication
{
namespace test
{

namespace
{
QtApplication* theShell = nullptr;
testsupport::UdpPeer* theStation = nullptr;
int theReceivePort = 0;
std::string theDecalFolder;

// Entity State PDUs are queued only for a handler that asks for them.
class EntityStateHandler : public dis::plugin::PduHandlerPlugin
{
public:
    const std::set<int>& getPduTypes() const override { return types; }

private:
    std::set<int> types{KDIS::DATA_TYPE::ENUMS::Entity_State_PDU_Type};
};

// Whether the endpoint queues what arrives now, within half a second.
bool receiveThreadQueues()
{
    KDIS::PDU::Entity_State_PDU pdu;
    pdu.SetEntityIdentifier(KDIS::DATA_TYPE::EntityIdentifier(1, 2, 77));
    station().sendTo(receivePort(), pdu.Encode().GetBuffer());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return !dis::DISInterface::instance()->takeQueuedEntityStatePDUs().empty();
}

} // namespace

QtApplication& shell()
{
    return *theShell;
}

testsupport::UdpPeer& station()
{
    return *theStation;
}

int receivePort()
{
    return theReceivePort;
}

const std::string& decalFolder()
{
    return theDecalFolder;
}

int runTests(int& argc, char** argv, const std::string& root)
{
    testsupport::UdpPeer station;
    theStation = &station;
    theReceivePort = testsupport::UdpPeer::freePort();
    theDecalFolder = root + "decals/";
    QDir().mkpath(QString::fromStdString(theDecalFolder));
    std::ofstream(theDecalFolder + "page_0_0.png") << "decal";
    EntityStateHandler handler;
    testsupport::configureLoopback(station.port(), theReceivePort, "site_id=\"3\" app_id=\"7\"",
                                   std::string("<soilServer enabled=\"") + (soilServer ? "true" : "false") +
                                       "\" heightMapDecalPath=\"" + theDecalFolder + "\"/>")
        ->registerPduHandler(&handler);

    auto shell = std::make_unique<QtApplication>(argc, argv);
    utility::CoreConfiguration::setRootPath(root);
    theShell = shell.get();
    if (!shell->initialize(argc, argv, 400, 300))
        return 1;
    int result = RUN_ALL_TESTS();
    shell.reset();
    if (receiveThreadQueues())
    {
        std::cerr << "The DIS receive thread still runs after the shell was destroyed\n";
        result = 1;
    }
    return result;
}

} // namespace test
} // namespace qtapplication
} // namespace quorvis
