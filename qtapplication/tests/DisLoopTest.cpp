// The main loop with DIS on: the receive thread runs beside it, the simulation is joined unless this
// station is a soil server, E sends one more Entity State PDU (read by tshark), the soil server's decal
// folder is cleared at start-up, and each turn tells the dig callback whether the cursor is over the view.
#include "qtapplication/tests/DisShell.h"

#include "PeerTools.h"
#include "dis/DISInterface.h"
#include "platform/application/Application.h"
#include "platform/application/FrameUpdatePlugin.h"
#include "platform/pdu/DIS_Logger_Record.h"
#include "platform/pdu/Entity_State_PDU.h"
#include "terrain/DigUpdateCallback.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QKeyEvent>

#include <filesystem>
#include <functional>
#include <map>
#include <unistd.h>

using namespace quorvis;
using namespace quorvis::qtapplication::test;

namespace
{

// Runs the step of each frame number, then ends the loop after the last one.
class FrameScript : public application::plugin::FrameUpdatePlugin
{
public:
    explicit FrameScript(std::map<long, std::function<void()>> steps) : steps(std::move(steps)) {}
    void frameUpdate() override
    {
        ++frame;
        const auto step = steps.find(frame);
        if (step != steps.end())
            step->second();
        if (frame >= steps.rbegin()->first)
            application::Application::instance()->quit();
    }
    void postFrameUpdate() override {}

private:
    std::map<long, std::function<void()>> steps;
    long frame = 0;
};

// The fields tshark shows of each datagram: PDU type, exercise, site, application, entity.
std::vector<std::string> tsharkRows(const std::vector<testsupport::Datagram>& datagrams)
{
    const std::string file = "loop_pdus." + std::to_string(::getpid()) + ".pcap";
    {
        KDIS::UTILS::DIS_Logger_Record recorder(file, false, 3000);
        for (const testsupport::Datagram& d : datagrams)
            recorder.Record(
                0, KDIS::KDataStream(reinterpret_cast<const KDIS::KOCTET*>(d.bytes.data()), d.bytes.size()));
        recorder.Save();
    }
    int code = 0;
    const std::vector<std::string> rows = peer::lines(
        peer::run("tshark -r " + file +
                      " -T fields -E separator='|' -e dis.pdu_type -e dis.entity_id_site"
                      " -e dis.entity_id_application -e dis.entity_id_entity -e _ws.malformed 2>/dev/null",
                  &code));
    EXPECT_EQ(code, 0);
    std::filesystem::remove(file);
    return rows;
}

TEST(DisLoopTest, TheSoilServersDecalFolderIsDeletedAtStartUpAndKeptOtherwise)
{
    EXPECT_EQ(std::filesystem::exists(decalFolder()), !soilServer);
}

TEST(DisLoopTest, JoinsUnlessSoilServerReceivesBesideTheLoopAndESendsOneEntityState)
{
    application::Application* core = application::Application::instance();
    core->createDigUpdateCallback();
    terrain::DigUpdateCallback* dig = core->getDigUpdateCallback();
    QWidget& view = shell().getView();
    dis::DISInterface* dis = dis::DISInterface::instance();
    const std::vector<testsupport::Datagram> beforeStart = station().receiveAll(1, 100);
    EXPECT_TRUE(beforeStart.empty()) << "nothing is sent before the loop starts";

    std::size_t receivedWhileRunning = 0;
    bool overView = false, awayFromView = true;
    FrameScript script({
        {2,
         [&]
         {
             KDIS::PDU::Entity_State_PDU other;
             other.SetEntityIdentifier(KDIS::DATA_TYPE::EntityIdentifier(1, 2, 5));
             station().sendTo(receivePort(), other.Encode().GetBuffer());
             QCursor::setPos(view.mapToGlobal(QPoint(200, 150)));
         }},
        {6, [&] { overView = dig->getDrawTerrainModifer(); }},
        {7, [&] { QCursor::setPos(view.mapToGlobal(QPoint(450, 350))); }},
        {11,
         [&]
         {
             awayFromView = dig->getDrawTerrainModifer();
             QKeyEvent e(QEvent::KeyPress, Qt::Key_E, Qt::NoModifier, "e");
             QCoreApplication::sendEvent(&view, &e);
         }},
        // The loop never reads the queues: what is there came through the receive thread.
        {60, [&] { receivedWhileRunning = dis->takeQueuedEntityStatePDUs().size(); }},
    });
    core->addFrameUpdatePlugin(&script);
    shell().start();

    EXPECT_TRUE(overView) << "cursor over the view: the terrain modifier is drawn";
    EXPECT_FALSE(awayFromView) << "cursor away from the view: it is not";
    EXPECT_EQ(receivedWhileRunning, 1u);
    const std::vector<testsupport::Datagram> sent = station().receiveAll(3, 500);
    // This station's Entity State PDUs: joinSimulation's (not a soil server's), then the E key's.
    const std::string ownEntityState = "1|3|7|9000|";
    EXPECT_EQ(tsharkRows(sent), std::vector<std::string>(soilServer ? 1 : 2, ownEntityState));
}

} // namespace
