// The endpoint on loopback: PDUs per second from sendPDU into the receive queue (none may be lost), and
// the receive path's cost per PDU beside a plain recvfrom of the same datagrams.
#include "bench/common/RatioReporter.h"
#include "dis/DISInterface.h"
#include "dis/DISThread.h"
#include "dis/testsupport/UdpPeer.h"
#include "xml_parser/XMLReader.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <thread>

namespace
{
using quorvis::dis::DISInterface;
using namespace std::chrono;

class AllTypes : public quorvis::dis::plugin::PduHandlerPlugin
{
public:
    const std::set<int>& getPduTypes() const override { return types; }

private:
    std::set<int> types{1};
};

AllTypes handler;

// An endpoint that sends to itself on a free loopback port.
DISInterface* loopbackEndpoint()
{
    DISInterface::kill();
    auto* dis = DISInterface::instance();
    const int port = testsupport::UdpPeer::freePort();
    std::ofstream("dis_bench_config.xml", std::ios::trunc)
        << "<config><dis enabled=\"true\" subnet=\"127.0.0.1\" send_port=\"" << port << "\"/></config>";
    quorvis::xml_parser::XMLReader reader;
    reader.registerHandler(&dis->getXMLHandler());
    reader.parse("dis_bench_config.xml");
    dis->registerPduHandler(&handler);
    return dis;
}

// Bursts of 100 small enough for the socket buffer; each burst must arrive whole in the queue.
void deliveredIntoTheQueue(benchmark::State& state)
{
    auto* dis = loopbackEndpoint();
    quorvis::dis::DISThread thread;
    thread.start();
    KDIS::PDU::Entity_State_PDU pdu;
    constexpr int burst = 100;
    std::int64_t lost = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < burst; ++i)
            dis->sendPDU(pdu);
        int arrived = 0;
        const auto deadline = steady_clock::now() + seconds(1);
        while (arrived < burst && steady_clock::now() < deadline)
        {
            arrived += int(dis->takeQueuedEntityStatePDUs().size());
            if (arrived < burst)
                std::this_thread::sleep_for(microseconds(20));
        }
        lost += burst - arrived;
    }
    thread.stop();
    thread.join();
    state.SetItemsProcessed(state.iterations() * burst);
    state.counters["lost"] = double(lost);
    DISInterface::kill();
}

constexpr int drainBatch = 200;

// The receive path (recvfrom, decode, queue) over datagrams already waiting in the socket.
void receivePathOurs(benchmark::State& state)
{
    auto* dis = loopbackEndpoint();
    KDIS::PDU::Entity_State_PDU pdu;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < drainBatch; ++i)
            dis->sendPDU(pdu);
        state.ResumeTiming();
        dis->run(true);
        state.PauseTiming();
        if (dis->takeQueuedEntityStatePDUs().size() != std::size_t(drainBatch))
            state.SkipWithError("datagrams were lost");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * drainBatch);
    DISInterface::kill();
}

// The same datagrams taken with recvfrom alone.
void receivePathBaseline(benchmark::State& state)
{
    testsupport::UdpPeer receiver, sender;
    const std::vector<unsigned char> bytes = KDIS::PDU::Entity_State_PDU().Encode().GetBuffer();
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < drainBatch; ++i)
            sender.sendTo(receiver.port(), bytes);
        state.ResumeTiming();
        char buffer[KDIS::MAX_PDU_SIZE];
        int got = 0;
        while (got < drainBatch && receiver.receiveNow(buffer, sizeof buffer) >= 0)
            ++got;
        if (got != drainBatch)
            state.SkipWithError("datagrams were lost");
    }
    state.SetItemsProcessed(state.iterations() * drainBatch);
}

BENCHMARK(deliveredIntoTheQueue)->Name("send_to_queue_entity_state")->UseRealTime();
BENCHMARK(receivePathOurs)->Name("receive_path_entity_state/ours")->UseRealTime();
BENCHMARK(receivePathBaseline)->Name("receive_path_entity_state/baseline")->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    return quorvis::bench::runWithRatios(argc, argv);
}
