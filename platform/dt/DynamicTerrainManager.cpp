/*
 * Ties terrain-local positions to the earth and forwards page work to the two managers when they
 * are set. The conversions start from frame(), which copies the origin under the mutex, and then
 * compute on that copy without holding the lock. A change of origin therefore affects later
 * conversions but not one already running. The manager pointers are read without that lock.
 */
#include "platform/dt/DynamicTerrainManager.h"

#include "platform/dt/HeightMap.h"
#include "platform/dt/HeightMapManager.h"
#include "platform/dt/SoilAttributeMapManager.h"

#include <cmath>

namespace quorvis
{
namespace dt
{

DynamicTerrainManager* DynamicTerrainManager::_instance = nullptr;

DynamicTerrainManager* DynamicTerrainManager::instance()
{
    // Created on first use. After kill() the next call builds a fresh object with the default
    // origin and no managers, so pointers kept from before kill() must not be used.
    if (!_instance)
        _instance = new DynamicTerrainManager();
    return _instance;
}

void DynamicTerrainManager::kill()
{
    delete _instance;
    _instance = nullptr;
}

DynamicTerrainManager::DynamicTerrainManager()
{
    // Conversions work before anyone sets an origin: they then use the flat projection at
    // latitude, longitude and elevation 0.
    setGeodeticOrigin(0.0, 0.0, 0.0, TerrainProjection::FLAT);
}

void DynamicTerrainManager::clear()
{
    if (heightMapManager)
        heightMapManager->clear();
    if (soilAttributeMapManager)
        soilAttributeMapManager->clear();
}

void DynamicTerrainManager::reset()
{
    if (soilAttributeMapManager)
        soilAttributeMapManager->reset();
    if (heightMapManager)
        heightMapManager->reset();
}

void DynamicTerrainManager::setGeodeticOrigin(double latitude, double longitude, double elevation,
                                              TerrainProjection::Enum projection)
{
    // The frame is built before the lock is taken, so readers wait only for the copy.
    const TerrainFrame f(latitude, longitude, elevation, projection);
    std::lock_guard<std::mutex> lock(frameMutex);
    origin = f;
}

TerrainFrame DynamicTerrainManager::frame() const
{
    std::lock_guard<std::mutex> lock(frameMutex);
    return origin;
}

gmtl::Vec3d DynamicTerrainManager::getGeodeticOrigin() const
{
    // One copy supplies all three values, so they belong to the same origin even if another thread
    // replaces it meanwhile.
    const TerrainFrame f = frame();
    return gmtl::Vec3d(f.getLatitude(), f.getLongitude(), f.getElevation());
}

TerrainProjection::Enum DynamicTerrainManager::getProjection() const
{
    return frame().getProjection();
}

gmtl::Vec3d DynamicTerrainManager::convertTerrainLocalToGcc(const gmtl::Vec3d& local) const
{
    return frame().localToGcc(local);
}

gmtl::Vec3d DynamicTerrainManager::convertTerrainLocalToGcc(const gmtl::Vec3d& local, double& convergence,
                                                            double& scale) const
{
    // Position and factors must come from the same frame, so a single copy serves both; calling
    // frame() twice could mix two origins.
    const TerrainFrame f = frame();
    frameFactors(f, local, convergence, scale);
    return f.localToGcc(local);
}

gmtl::Vec3d DynamicTerrainManager::convertGccToTerrainLocal(const gmtl::Vec3d& gcc) const
{
    return frame().gccToLocal(gcc);
}

gmtl::Vec3d DynamicTerrainManager::convertGccToTerrainLocal(const gmtl::Vec3d& gcc, double& convergence,
                                                            double& scale) const
{
    const TerrainFrame f = frame();
    const gmtl::Vec3d local = f.gccToLocal(gcc);
    frameFactors(f, local, convergence, scale);
    return local;
}

void DynamicTerrainManager::frameFactors(const TerrainFrame& f, const gmtl::Vec3d& local, double& convergence,
                                         double& scale)
{
    // The frame answers latitude first, then longitude, and its convergence takes them in that
    // order. The scale is computed from the local point instead.
    const gmtl::Vec3d gdc = f.localToGdc(local);
    convergence = f.convergence(gdc[0], gdc[1]);
    scale = f.scale(local);
}

gmtl::Vec3d DynamicTerrainManager::convertGdcToTerrainLocal(const gmtl::Vec3d& latLonHeight) const
{
    return frame().gdcToLocal(latLonHeight[0], latLonHeight[1], latLonHeight[2]);
}

gmtl::Vec3d DynamicTerrainManager::convertTerrainLocalToGdc(const gmtl::Vec3d& local) const
{
    const gmtl::Vec3d gdc = frame().localToGdc(local);
    // Swaps the frame's (latitude, longitude) into longitude first. convertGdcToTerrainLocal
    // expects latitude first, so a result from here needs its first two values exchanged before it
    // goes back in.
    return gmtl::Vec3d(gdc[1], gdc[0], gdc[2]);
}

std::array<uint32_t, 2> DynamicTerrainManager::getMaxGridDim() const
{
    if (heightMapManager)
        return {heightMapManager->getNumColumns(), heightMapManager->getNumRows()};
    return {DynamicTerrainPageManager::DEFAULT_POSTS_PER_PAGE,
            DynamicTerrainPageManager::DEFAULT_POSTS_PER_PAGE};
}

float DynamicTerrainManager::getLooseSoilOffset(const DynamicTerrainPageIndex& index, uint32_t column,
                                                uint32_t row) const
{
    const HeightMap* page = heightMapManager ? heightMapManager->getHeightMap(index) : nullptr;
    // Column and row may come from outside the page's grid; they are checked here and answer 0
    // like an absent page.
    if (!page || column >= page->getNumColumns() || row >= page->getNumRows())
        return 0.0f;
    return page->getLooseSoilOffset(column, row);
}

} // namespace dt
} // namespace quorvis
