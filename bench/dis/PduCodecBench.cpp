// Encoding and decoding Entity State and full terrain pages, beside a plain copy of the same bytes.
#include "bench/common/RatioReporter.h"
#include "platform/pdu/Entity_State_PDU.h"
#include "platform/pdu/PDU_Factory.h"
#include "platform/pdu/Scaled_Height_Map_PDU.h"
#include "platform/pdu/Soil_Attribute_Map_PDU.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>

namespace
{
using namespace KDIS;
using namespace KDIS::DATA_TYPE;
using namespace KDIS::PDU;

// Builds three sample PDUs and registers four benchmarks for each at run time: encoding and
// decoding, each with a baseline. The copy loop serves as the baseline for both directions, since
// it moves the same encoded bytes. Each benchmark shares ownership of its PDU, and registration
// has to come before runWithRatios.
Entity_State_PDU entityState()
{
    Entity_State_PDU pdu;
    pdu.SetEntityIdentifier(EntityIdentifier(3, 7, 9000));
    pdu.SetEntityLinearVelocity(Vector(1, 2, 3));
    pdu.SetEntityLocation(WorldCoordinates(-2430000.5, -4700000.25, 3540000.125));
    return pdu;
}

// The terrain's page: 17 x 17 posts; soil with 4 segments a post and 3 attributes.
Scaled_Height_Map_PDU heightPage()
{
    Scaled_Height_Map_PDU pdu;
    pdu.SetNumberOfRows(17);
    pdu.SetNumberOfCols(17);
    std::vector<KUINT16> heights(289);
    // The values are distinct and the largest, 288 * 13 = 3744, fits 16 bits.
    for (std::size_t i = 0; i < heights.size(); ++i)
        heights[i] = KUINT16(i * 13);
    pdu.SetHeights(heights);
    return pdu;
}

Soil_Attribute_Map_PDU soilPage()
{
    Soil_Attribute_Map_PDU pdu;
    pdu.SetNumberOfRows(17);
    pdu.SetNumberOfCols(17);
    pdu.SetNumAttributes(3);
    // The array sizes follow from one another: 289 posts, 289 * 4 = 1156 segment lengths, and 1156
    // * 3 = 3468 attribute values. Change the grid, the segments or the attributes and all of them
    // must change together.
    pdu.SetNumSegments(std::vector<KUINT8>(289, 4));
    pdu.SetSegmentLengths(std::vector<KUINT16>(289 * 4, 25));
    pdu.SetAttributeValues(std::vector<KUINT8>(289 * 4 * 3, 7));
    pdu.SetAttributeTypes({1, 2, 3});
    return pdu;
}

void encode(benchmark::State& state, const Header& pdu)
{
    std::vector<char> buffer(MAX_PDU_SIZE);
    for (auto _ : state)
    {
        // Each pass makes a new stream, so its allocations are timed; only the target buffer is
        // reused.
        KDataStream stream = pdu.Encode();
        stream.CopyIntoBuffer(buffer.data(), buffer.size());
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * std::int64_t(pdu.Encode().GetBufferSize()));
}

void decode(benchmark::State& state, const Header& pdu)
{
    const std::vector<KUINT8> bytes = pdu.Encode().GetBuffer();
    // The factory is made once outside the loop, so its setup stays out of the time per PDU.
    UTILS::PDU_Factory factory;
    for (auto _ : state)
    {
        auto decoded = factory.Decode(reinterpret_cast<const KOCTET*>(bytes.data()), bytes.size());
        benchmark::DoNotOptimize(decoded.get());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * std::int64_t(bytes.size()));
}

// The plain baseline: the same bytes copied into a fresh buffer, as the least any codec must do.
void copy(benchmark::State& state, const Header& pdu)
{
    const std::vector<KUINT8> bytes = pdu.Encode().GetBuffer();
    for (auto _ : state)
    {
        // The vector zeroes its storage before memcpy fills it, so the baseline's time holds an
        // allocation, a fill and a copy.
        std::vector<KUINT8> out(bytes.size());
        std::memcpy(out.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * std::int64_t(bytes.size()));
}

void registerCase(const std::string& name, const std::function<void(benchmark::State&, const Header&)>& run,
                  std::shared_ptr<Header> pdu)
{
    // The lambda captures by value: the array in registerAll is gone by the time the benchmark
    // runs, and the copied shared_ptr keeps the PDU alive.
    benchmark::RegisterBenchmark(name.c_str(), [run, pdu](benchmark::State& s) { run(s, *pdu); });
}

void registerAll()
{
    const std::pair<std::string, std::shared_ptr<Header>> pdus[] = {
        {"entity_state", std::make_shared<Entity_State_PDU>(entityState())},
        {"height_page_17x17", std::make_shared<Scaled_Height_Map_PDU>(heightPage())},
        {"soil_page_17x17", std::make_shared<Soil_Attribute_Map_PDU>(soilPage())},
    };
    for (const auto& [name, pdu] : pdus)
    {
        registerCase("encode_" + name + "/ours", encode, pdu);
        registerCase("encode_" + name + "/baseline", copy, pdu);
        registerCase("decode_" + name + "/ours", decode, pdu);
        registerCase("decode_" + name + "/baseline", copy, pdu);
    }
}
} // namespace

int main(int argc, char** argv)
{
    registerAll();
    return quorvis::bench::runWithRatios(argc, argv);
}
