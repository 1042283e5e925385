// One installed or configured terrain database: what loading it needs.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace quorvis
{
namespace terrain
{

/// A plain record; default-made it is empty, zero and false everywhere.
struct TerrainDatabase
{
    std::string name;
    std::string soilProfile;
    /// "flat", "gdc" or "utm"; only "utm" changes the projection.
    std::string system;
    double originLat = 0.0;  // degrees
    double originLong = 0.0; // degrees
    double originElev = 0.0; // metres
    /// Start at the centre of the loaded scene rather than at (startLat, startLong).
    bool useCenter = false;
    /// Take the origin from the OpenFlight header of the loaded scene.
    bool useOpenFlightOrigin = false;
    float startHeading = 0.0f;
    double startLat = 0.0;
    double startLong = 0.0;
    bool mergeGeometries = false;
    double unspatializeRadius = 0.0;
    int32_t targetMaximumNumberOfPageLOD = 0;
    float lodScale = 0.0f;
    float zFar = 0.0f;
    /// Scene files, absolute.
    std::vector<std::string> files;
    /// Extra data folders for the scene reader, absolute.
    std::deque<std::string> extraPaths;
};

} // namespace terrain
} // namespace quorvis
