#include "platform/dt/DynamicTerrainManager.h"

#include "platform/dt/HeightMap.h"
#include "platform/dt/HeightMapManager.h"
#include "platform/dt/SoilAttributeMapManager.h"
#include "utils/CoordConverter.h"

#include <cmath>

namespace quorvis
{
namespace dt
{

namespace
{
constexpr double DEG_TO_RAD = 3.141592653589793 / 180.0;
} // namespace

DynamicTerrainManager* DynamicTerrainManager::_instance = nullptr;

DynamicTerrainManager* DynamicTerrainManager::instance()
{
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
    Frame f;
    f.latitude = latitude;
    f.longitude = longitude;
    f.elevation = elevation;
    f.projection = projection;
    utility::CoordConverter::convertGdcToGcc(latitude, longitude, elevation, f.originGcc[0], f.originGcc[1],
                                             f.originGcc[2]);
    const double phi = latitude * DEG_TO_RAD;
    const double lambda = longitude * DEG_TO_RAD;
    const double sp = std::sin(phi), cp = std::cos(phi), sl = std::sin(lambda), cl = std::cos(lambda);
    const double axes[3][3] = {{-sl, cl, 0.0}, {-sp * cl, -sp * sl, cp}, {cp * cl, cp * sl, sp}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            f.axes[r][c] = axes[r][c];
    std::lock_guard<std::mutex> lock(frameMutex);
    origin = f;
}

DynamicTerrainManager::Frame DynamicTerrainManager::frame() const
{
    std::lock_guard<std::mutex> lock(frameMutex);
    return origin;
}

gmtl::Vec3d DynamicTerrainManager::getGeodeticOrigin() const
{
    const Frame f = frame();
    return gmtl::Vec3d(f.latitude, f.longitude, f.elevation);
}

TerrainProjection::Enum DynamicTerrainManager::getProjection() const
{
    return frame().projection;
}

gmtl::Vec3d DynamicTerrainManager::convertTerrainLocalToGcc(const gmtl::Vec3d& local) const
{
    const Frame f = frame();
    // The local z is height above the origin's elevation along the origin's up direction.
    gmtl::Vec3d gcc = f.originGcc;
    for (int k = 0; k < 3; ++k)
        gcc[k] += f.axes[0][k] * local[0] + f.axes[1][k] * local[1] + f.axes[2][k] * local[2];
    return gcc;
}

gmtl::Vec3d DynamicTerrainManager::convertTerrainLocalToGcc(const gmtl::Vec3d& local, double& convergence,
                                                            double& scale) const
{
    const gmtl::Vec3d gcc = convertTerrainLocalToGcc(local);
    convergence = convergenceAt(frame(), gcc);
    scale = 1.0;
    return gcc;
}

gmtl::Vec3d DynamicTerrainManager::convertGccToTerrainLocal(const gmtl::Vec3d& gcc) const
{
    const Frame f = frame();
    const gmtl::Vec3d d = gcc - f.originGcc;
    gmtl::Vec3d local;
    for (int r = 0; r < 3; ++r)
        local[r] = f.axes[r][0] * d[0] + f.axes[r][1] * d[1] + f.axes[r][2] * d[2];
    return local;
}

gmtl::Vec3d DynamicTerrainManager::convertGccToTerrainLocal(const gmtl::Vec3d& gcc, double& convergence,
                                                            double& scale) const
{
    convergence = convergenceAt(frame(), gcc);
    scale = 1.0;
    return convertGccToTerrainLocal(gcc);
}

gmtl::Vec3d DynamicTerrainManager::convertGdcToTerrainLocal(const gmtl::Vec3d& latLonHeight) const
{
    gmtl::Vec3d gcc;
    utility::CoordConverter::convertGdcToGcc(latLonHeight[0], latLonHeight[1], latLonHeight[2], gcc[0],
                                             gcc[1], gcc[2]);
    return convertGccToTerrainLocal(gcc);
}

gmtl::Vec3d DynamicTerrainManager::convertTerrainLocalToGdc(const gmtl::Vec3d& local) const
{
    const gmtl::Vec3d gcc = convertTerrainLocalToGcc(local);
    double latitude = 0.0, longitude = 0.0, height = 0.0;
    utility::CoordConverter::convertGccToGdc(gcc[0], gcc[1], gcc[2], latitude, longitude, height);
    return gmtl::Vec3d(longitude, latitude, height);
}

double DynamicTerrainManager::convergenceAt(const Frame& f, const gmtl::Vec3d& gcc)
{
    double latitude = 0.0, longitude = 0.0, height = 0.0;
    utility::CoordConverter::convertGccToGdc(gcc[0], gcc[1], gcc[2], latitude, longitude, height);
    return (longitude - f.longitude) * std::sin(latitude * DEG_TO_RAD);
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
    if (!page || column >= page->getNumColumns() || row >= page->getNumRows())
        return 0.0f;
    return page->getLooseSoilOffset(column, row);
}

} // namespace dt
} // namespace quorvis
