// Writes one decal image per height page of a set, under the decal directory, then announces the new
// decal set to every station.
#pragma once

#include "platform/dt/Types.h"

#include <OpenThreads/Thread>

#include <cstdint>
#include <set>
#include <string>

namespace quorvis
{
namespace terrain
{

/// Each page (x, y) has the folder <decal directory>x_y (the directory as configured, so it normally ends
/// in "/") with "loc.txt", written when the folder is made, and at most the DIS decal cache limit of images
/// "<number>.png": before a new image goes in, the lowest numbers are deleted down to limit - 1.
/// Reads the pages without a lock: start it only while nothing changes them (no digging, between frames).
/// Messages go to "terrain".
class WriteHeightMapDecalsThread : public OpenThreads::Thread
{
public:
    WriteHeightMapDecalsThread() = default;
    ~WriteHeightMapDecalsThread() override;

    void copyDecalSet(std::set<dt::DynamicTerrainPageIndex> pages, uint32_t number);
    void run() override;

    /// The folder of a page under a decal directory.
    static std::string folderName(const std::string& decalPath, const dt::DynamicTerrainPageIndex& index);
    /// Deletes the lowest-numbered images of a folder until fewer than `limit` remain (all of them
    /// when limit < 1). Other files stay.
    static void pruneImages(const std::string& folder, int limit);

private:
    void writeHeightMapDecals();
    void writeLocation(const std::string& folder, const dt::DynamicTerrainPageIndex& index) const;

    std::set<dt::DynamicTerrainPageIndex> decalPages;
    uint32_t decalNumber = 0;
};

} // namespace terrain
} // namespace quorvis
