// The terrain data model's entry point: its two page managers, the geodetic origin and the conversions
// between terrain-local, geocentric and geodetic positions.
#pragma once

#include "platform/dt/TerrainFrame.h"
#include "platform/dt/Types.h"
#include "platform/gmtl/Vec.h"

#include <array>
#include <mutex>

namespace quorvis
{
namespace dt
{

class HeightMapManager;
class SoilAttributeMapManager;

/// Terrain-local metres relate to the earth as TerrainFrame says for the origin's projection. The
/// conversions read the origin under a lock, so they may run on any thread while the main thread works on
/// pages.
class DynamicTerrainManager
{
public:
    static DynamicTerrainManager* instance();
    static void kill();

    /// The managers are not owned; their owner outlives their use here (or sets them back to null).
    void setHeightMapManager(HeightMapManager* manager) { heightMapManager = manager; }
    void setSoilAttributeMapManager(SoilAttributeMapManager* manager) { soilAttributeMapManager = manager; }
    HeightMapManager* getHeightMapManager() const { return heightMapManager; }
    SoilAttributeMapManager* getSoilAttributeMapManager() const { return soilAttributeMapManager; }

    /// This station keeps the authoritative soil (the soil server).
    bool isSimManager() const { return simManager; }
    void setSimManager(bool value) { simManager = value; }

    /// Drops every page of both managers (their virtual clear).
    void clear();
    /// Puts the undisturbed terrain back: heights as loaded, soil columns from their profiles.
    void reset();

    /// Latitude and longitude in degrees, elevation in metres.
    void setGeodeticOrigin(double latitude, double longitude, double elevation,
                           TerrainProjection::Enum projection);
    /// (latitude, longitude, elevation).
    gmtl::Vec3d getGeodeticOrigin() const;
    TerrainProjection::Enum getProjection() const;

    gmtl::Vec3d convertTerrainLocalToGcc(const gmtl::Vec3d& local) const;
    /// Also answers the meridian convergence at the point (degrees) and the local frame's point scale
    /// there (1 on the tangent plane).
    gmtl::Vec3d convertTerrainLocalToGcc(const gmtl::Vec3d& local, double& convergence, double& scale) const;
    gmtl::Vec3d convertGccToTerrainLocal(const gmtl::Vec3d& gcc) const;
    gmtl::Vec3d convertGccToTerrainLocal(const gmtl::Vec3d& gcc, double& convergence, double& scale) const;
    /// (latitude, longitude, height) in, terrain-local out.
    gmtl::Vec3d convertGdcToTerrainLocal(const gmtl::Vec3d& latLonHeight) const;
    /// Terrain-local in, (longitude, latitude, height) out.
    gmtl::Vec3d convertTerrainLocalToGdc(const gmtl::Vec3d& local) const;

    /// The same six conversions answering into `out`, the form in which the terrain manager forwards its
    /// own with the same arguments.
    void convertTerrainLocalToGcc(const gmtl::Vec3d& local, gmtl::Vec3d& out) const
    {
        out = convertTerrainLocalToGcc(local);
    }
    void convertTerrainLocalToGcc(const gmtl::Vec3d& local, gmtl::Vec3d& out, double& convergence,
                                  double& scale) const
    {
        out = convertTerrainLocalToGcc(local, convergence, scale);
    }
    void convertGccToTerrainLocal(const gmtl::Vec3d& gcc, gmtl::Vec3d& out) const
    {
        out = convertGccToTerrainLocal(gcc);
    }
    void convertGccToTerrainLocal(const gmtl::Vec3d& gcc, gmtl::Vec3d& out, double& convergence,
                                  double& scale) const
    {
        out = convertGccToTerrainLocal(gcc, convergence, scale);
    }
    void convertGdcToTerrainLocal(const gmtl::Vec3d& latLonHeight, gmtl::Vec3d& out) const
    {
        out = convertGdcToTerrainLocal(latLonHeight);
    }
    void convertTerrainLocalToGdc(const gmtl::Vec3d& local, gmtl::Vec3d& out) const
    {
        out = convertTerrainLocalToGdc(local);
    }

    /// Posts (columns, rows) of the height pages: the largest page a page record carries.
    std::array<uint32_t, 2> getMaxGridDim() const;
    /// Loose soil on a height post, 0 when the page does not exist.
    float getLooseSoilOffset(const DynamicTerrainPageIndex& index, uint32_t column, uint32_t row) const;

private:
    DynamicTerrainManager();
    TerrainFrame frame() const;
    /// Meridian convergence (degrees) and point scale of the frame at a terrain-local point.
    static void frameFactors(const TerrainFrame& f, const gmtl::Vec3d& local, double& convergence,
                             double& scale);

    static DynamicTerrainManager* _instance;

    HeightMapManager* heightMapManager = nullptr;
    SoilAttributeMapManager* soilAttributeMapManager = nullptr;
    bool simManager = false;
    mutable std::mutex frameMutex;
    TerrainFrame origin;
};

} // namespace dt
} // namespace quorvis
