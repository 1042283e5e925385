// Conversions per second, geodetic -> geocentric -> geodetic and geodetic -> UTM -> MGRS, ours against
// GeographicLib's over the same positions.
#include "bench/common/RatioReporter.h"
#include "utils/CoordConverter.h"

#include <GeographicLib/Geocentric.hpp>
#include <GeographicLib/MGRS.hpp>
#include <GeographicLib/UTMUPS.hpp>

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

using quorvis::utility::CoordConverter;

namespace
{

// Runs two pairs of timing loops over one shared table of pseudo-random positions, one loop of
// each pair going through CoordConverter and the other through GeographicLib. The first pair goes
// to earth-centred coordinates and back, the second to a grid reference string. Each loop fetches
// the table before its timing starts and steps through it from index 0, so both loops of a pair
// meet the same points in the same order.
struct Position
{
    double latitude, longitude, height;
};

// Positions over the whole UTM range at heights from -400 m to 30 km, the same for every run.
const std::vector<Position>& positions()
{
    // Built by the first caller and kept, so later benchmarks reuse the same table and its making
    // is not timed.
    static const std::vector<Position> all = []
    {
        std::mt19937_64 random(12345);
        // The latitudes stop just inside 80 S and 84 N, because beyond them GeographicLib's UTMUPS
        // would switch to the polar UPS grid and the pair would no longer do the same work.
        std::uniform_real_distribution<double> latitude(-79.9, 83.9), longitude(-180.0, 180.0),
            height(-400.0, 30000.0);
        std::vector<Position> result(4096);
        for (Position& p : result)
            p = {latitude(random), longitude(random), height(random)};
        return result;
    }();
    return all;
}

void geocentricRoundTripOurs(benchmark::State& state)
{
    const std::vector<Position>& points = positions();
    std::size_t i = 0;
    for (auto _ : state)
    {
        const Position& p = points[i++ % points.size()];
        double x, y, z, lat, lon, h;
        CoordConverter::convertGdcToGcc(p.latitude, p.longitude, p.height, x, y, z);
        CoordConverter::convertGccToGdc(x, y, z, lat, lon, h);
        // The sum uses all three results, so the compiler cannot drop the conversion of one of
        // them.
        benchmark::DoNotOptimize(lat + lon + h);
    }
    state.SetItemsProcessed(state.iterations());
}

void geocentricRoundTripBaseline(benchmark::State& state)
{
    const GeographicLib::Geocentric& earth = GeographicLib::Geocentric::WGS84();
    const std::vector<Position>& points = positions();
    std::size_t i = 0;
    for (auto _ : state)
    {
        const Position& p = points[i++ % points.size()];
        double x, y, z, lat, lon, h;
        earth.Forward(p.latitude, p.longitude, p.height, x, y, z);
        earth.Reverse(x, y, z, lat, lon, h);
        benchmark::DoNotOptimize(lat + lon + h);
    }
    state.SetItemsProcessed(state.iterations());
}

void gridOurs(benchmark::State& state)
{
    const std::vector<Position>& points = positions();
    std::size_t i = 0;
    for (auto _ : state)
    {
        const Position& p = points[i++ % points.size()];
        unsigned int zone;
        char hemisphere;
        double easting, northing;
        CoordConverter::convertGdcToUtm(p.latitude, p.longitude, zone, hemisphere, easting, northing);
        std::string mgrs = CoordConverter::convertUtmToMgrs(easting, northing, zone, hemisphere, 5);
        benchmark::DoNotOptimize(mgrs.data());
    }
    state.SetItemsProcessed(state.iterations());
}

void gridBaseline(benchmark::State& state)
{
    const std::vector<Position>& points = positions();
    std::size_t i = 0;
    for (auto _ : state)
    {
        const Position& p = points[i++ % points.size()];
        int zone;
        bool north;
        double easting, northing;
        GeographicLib::UTMUPS::Forward(p.latitude, p.longitude, zone, north, easting, northing);
        std::string mgrs;
        // Precision 5 gives five digits each for easting and northing, which is 1 m, as in
        // gridOurs. The known latitude is passed along here, while convertUtmToMgrs gets only the
        // grid values.
        GeographicLib::MGRS::Forward(zone, north, easting, northing, p.latitude, 5, mgrs);
        benchmark::DoNotOptimize(mgrs.data());
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(geocentricRoundTripOurs)->Name("gdc_gcc_gdc/ours");
BENCHMARK(geocentricRoundTripBaseline)->Name("gdc_gcc_gdc/baseline");
BENCHMARK(gridOurs)->Name("gdc_utm_mgrs/ours");
BENCHMARK(gridBaseline)->Name("gdc_utm_mgrs/baseline");

int main(int argc, char** argv)
{
    return quorvis::bench::runWithRatios(argc, argv);
}
