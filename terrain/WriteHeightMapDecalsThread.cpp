/*
 * Writes a numbered PNG for each page of a set on a thread of its own, then sends an event report
 * over DIS. The caller passes the pages and the number to copyDecalSet before starting the thread,
 * because run reads both members without a lock. A page without a folder gets one with its corner
 * file; an existing folder is pruned first, and then the image is written. The report goes out at
 * the end even when no directory is set.
 */
#include "terrain/WriteHeightMapDecalsThread.h"

#include "dis/DISInterface.h"
#include "logging/Logger.h"
#include "terrain/OsgHeightMap.h"
#include "terrain/OsgHeightMapManager.h"
#include "terrain/TerrainManager.h"
#include "utils/CoreConfiguration.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <system_error>

namespace quorvis
{
namespace terrain
{

QUORVIS_LOG_CATEGORY(decalCategory, "terrain");

namespace fs = std::filesystem;

namespace
{
/// The number of an image named "<digits>.png"; false for any other name.
bool imageNumber(const fs::path& file, unsigned long long& number)
{
    const std::string stem = file.stem().string();
    // Nineteen digits is the longest stem that always fits 64 bits (9999999999999999999 is below
    // 2^64), so stoull cannot throw here.
    if (file.extension() != ".png" || stem.empty() || stem.size() > 19 ||
        !std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    number = std::stoull(stem);
    return true;
}

void writeCorner(std::ostream& out, const gmtl::Vec3d& gcc)
{
    out << gcc[0] << ":" << gcc[1] << ":" << gcc[2];
}
} // namespace

WriteHeightMapDecalsThread::~WriteHeightMapDecalsThread()
{
    // The thread works on decalPages and decalNumber, which are destroyed after this body, so run
    // must have ended by then.
    if (isRunning())
        join();
}

void WriteHeightMapDecalsThread::copyDecalSet(std::set<dt::DynamicTerrainPageIndex> pages, uint32_t number)
{
    decalPages = std::move(pages);
    decalNumber = number;
}

void WriteHeightMapDecalsThread::run()
{
    writeHeightMapDecals();
}

std::string WriteHeightMapDecalsThread::folderName(const std::string& decalPath,
                                                   const dt::DynamicTerrainPageIndex& index)
{
    return decalPath + std::to_string(index.x) + "_" + std::to_string(index.y);
}

void WriteHeightMapDecalsThread::pruneImages(const std::string& folder, int limit)
{
    // Sorted by value, so 9.png goes before 10.png. A multimap, because 7.png and 07.png have the
    // same number and both must count.
    std::multimap<unsigned long long, fs::path> images;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
    {
        unsigned long long number = 0;
        if (entry.is_regular_file(error) && imageNumber(entry.path(), number))
            images.emplace(number, entry.path());
    }
    // Leaves room for the image about to be written: with limit 5 and 7 images, keep is 4 and the
    // 3 lowest numbers go.
    const std::size_t keep = limit > 1 ? std::size_t(limit - 1) : 0;
    for (auto it = images.begin(); images.size() > keep && it != images.end(); it = images.erase(it))
        fs::remove(it->second, error);
}

void WriteHeightMapDecalsThread::writeLocation(const std::string& folder,
                                               const dt::DynamicTerrainPageIndex& index) const
{
    std::ofstream out(folder + "/loc.txt", std::ios::trunc);
    if (!out)
    {
        QUORVIS_LOG(decalCategory, LEVEL_WARN, "Unable to open file for height map decal location");
        return;
    }
    osg::ref_ptr<TerrainManager> terrain = TerrainManager::instance();
    const OsgHeightMapManager* heights = terrain->getHeightMapManager();
    gmtl::Vec3d origin, opposite;
    terrain->convertTerrainLocalToGcc(heights->toTerrainLocal(index), origin);
    // The far corner is the origin of the diagonal neighbour: page (2, 3) ends where page (3, 4)
    // begins.
    terrain->convertTerrainLocalToGcc(
        heights->toTerrainLocal(dt::DynamicTerrainPageIndex(index.x + 1, index.y + 1)), opposite);
    // The default of six digits would write 4123456.789 as 4.12346e+06 and lose the metres.
    out << std::setprecision(16);
    writeCorner(out, origin);
    out << "\n";
    writeCorner(out, opposite);
}

void WriteHeightMapDecalsThread::writeHeightMapDecals()
{
    dis::DISInterface* dis = dis::DISInterface::instance();
    const std::string& decalPath = utility::CoreConfiguration::getDecalPath();
    // An empty set without a directory gives no warning: it takes the other branch, where the loop
    // has nothing to do.
    if (decalPath.empty() && !decalPages.empty())
        QUORVIS_LOG(decalCategory, LEVEL_WARN, "No decal directory is set: no height map decals written");
    else
    {
        const OsgHeightMapManager* heights = TerrainManager::instance()->getHeightMapManager();
        for (const dt::DynamicTerrainPageIndex& index : decalPages)
        {
            const std::string folder = folderName(decalPath, index);
            std::error_code error;
            if (!fs::exists(folder, error))
            {
                fs::create_directory(folder, error);
                writeLocation(folder, index);
            }
            else
                pruneImages(folder, dis->getHeightMapDecalCacheLimit());
            const std::string image = folder + "/" + std::to_string(decalNumber) + ".png";
            // The cast gives null for a null page as well as for another kind of height map. Such
            // a page gets no image, though its folder has been made or pruned by now.
            if (const auto* page = dynamic_cast<const OsgHeightMap*>(heights->getHeightMap(index)))
                page->writeImage(image);
        }
    }
    dis->sendEventReportRPDU(KDIS::DATA_TYPE::ENUMS::EventType(0), true, 0);
}

} // namespace terrain
} // namespace quorvis
