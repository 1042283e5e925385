// The process-wide root of the deformable terrain: its scene group, page managers, start location and
// physics world, ground clamping, coordinate conversions and dust.
#pragma once

#include "platform/dt/Types.h"
#include "platform/gmtl/Vec.h"
#include "sceneutils/ReadNodeCallback.h"
#include "sound/TickSource.h"
#include "terrain/ITerrainManager.h"

#include <osg/Group>
#include <osg/Program>
#include <osg/Texture2D>
#include <osg/Vec3d>
#include <osg/Vec4f>
#include <osg/ref_ptr>
#include <osgSim/OverlayNode>
#include <osgUtil/LineSegmentIntersector>

#include <memory>
#include <string>
#include <vector>

namespace osgSim
{
class DatabaseCacheReadCallback;
}

namespace quorvis
{
namespace dynamics
{
class DynamicsWorld;
}
namespace sceneutils
{
class SimpleGeometryGenerator;
}

namespace terrain
{

class HeightMapCache;
class HeightMapGroup;
class OsgHeightMapManager;
class OsgHeightSampler;
class OsgSoilAttributeMapManager;
namespace plugin
{
class TerrainReasoningPlugin;
}

/// The scene: the terrain group ("TerrainManager") holds "ParticleEffects", "HeightMapMask" (the original
/// pages, writing stencil 1 where the terrain changed, no colour or depth) and an overlay node (the
/// deformed pages first, drawn without the stencil test, then the loaded terrain, drawn where the stencil
/// is not 1). Positions are terrain-local metres (x east, y north, z up) unless said otherwise.
///
/// Main thread only, except the coordinate conversions, which any thread may call once the instance
/// exists (they forward to the data model, which reads its origin under a lock).
class TerrainManager : public utility::ITerrainManager, public osg::Group, public sceneutils::ReadNodeCallback
{
public:
    /// Made on the first call, which the host makes on the main thread before other threads start.
    static osg::ref_ptr<TerrainManager> instance();

    // Scene and companions.
    osg::Group* getGroup() override { return this; }
    osgUtil::IntersectionVisitor::ReadCallback* getIntersectionReadCallback() override;
    OsgHeightMapManager* getHeightMapManager() const { return heightMapManager.get(); }
    /// The data model's soil manager (this one's).
    OsgSoilAttributeMapManager* getSoilAttributeMapManager() const;
    HeightMapCache& getPrefetchedHeightMapCache() { return *prefetchedHeightMapCache; }
    osg::ref_ptr<HeightMapGroup> getHeightMapsGroup() const;
    /// The loaded terrain is drawn under this node, after the deformed pages.
    osgSim::OverlayNode* getOverlayNode() const { return overlayNode.get(); }
    osg::Group* getParticleEffectsGroup() const { return particleEffectsGroup.get(); }
    osg::Group* getHeightMapMask() const { return heightMapMask.get(); }

    /// Null before the first start location (or while the physics library cannot be loaded).
    dynamics::DynamicsWorld* getDynamicsWorld() const { return dynamicsWorld; }
    const gmtl::Vec3d& getStartLocation() const { return startLocation; }
    /// The first call creates the physics world at the location (library "quorvis_dynamics_bullet") and
    /// publishes it as agent::AgentNode::dynamicsWorld; later calls move its origin (bodies stay). A world
    /// that could not be made is tried again at the next call.
    void setStartLocation(const gmtl::Vec3d& location);
    float getStartHeading() const { return startHeading; }
    bool getUseCenter() const { return useCenter; }
    double getLODScale() const { return lodScale; }
    double getZFar() const { return zFar; }
    double getTargetMaximumNumberOfPageLOD() const { return targetMaximumNumberOfPageLOD; }
    const std::vector<std::string>& getfltFiles() const { return fltFiles; }

    bool getMipMaps() const { return mipMaps; }
    void setMipMaps(bool value) { mipMaps = value; }
    bool getAnisotropicFiltering() const { return anisotropicFiltering; }
    void setAnisotropicFiltering(bool value) { anisotropicFiltering = value; }
    bool getRequestNearbyTiles() const { return requestNearbyTiles; }
    void setRequestNearbyTiles(bool value) { requestNearbyTiles = value; }
    bool getDoBubbleUpTransform() const { return doBubbleUpTransform; }
    void setDoBubbleUpTransform(bool value) { doBubbleUpTransform = value; }
    double getBubbleUpTransformCenterDistanceThreshold() const
    {
        return bubbleUpTransformCenterDistanceThreshold;
    }
    void setBubbleUpTransformCenterDistanceThreshold(double metres)
    {
        bubbleUpTransformCenterDistanceThreshold = metres;
    }
    void enableMergeGeometry(bool value) { mergeGeometry = value; }
    void enableLighting(bool value) { lighting = value; }
    void enableNormalMaps(bool value) { normalMaps = value; }

    /// -1 while shadows are off.
    int getShadowTexUnit() const { return shadowTexUnit; }
    void enableShadows(bool enable, int texUnit);
    void useNodeMask(int mask);
    void receiveShadows(int mask);
    void receiveAndCastShadows(int receiveMask, int castMask);
    /// Bins bin to bin + 5 on the terrain group, the drawn pages, the mask, the overlay node and the two
    /// debug generators, in that order.
    void setRenderBin(int bin);
    /// Shows or hides the height and soil debug geometry and the page outlines.
    void setDebugGeometry(bool on);
    void dirtyOverlayTexture();
    osg::Group* getOverlaySubgraph();
    void updateSunUniforms(const osg::Vec4f& ambient, const osg::Vec4f& diffuse, const osg::Vec4f& specular);

    /// Null when the image was not found.
    osg::ref_ptr<osg::Texture2D> getClayTexture() const { return clayTexture; }
    osg::ref_ptr<osg::Texture2D> getSiltTexture() const { return siltTexture; }
    osg::ref_ptr<osg::Texture2D> getSandTexture() const { return sandTexture; }
    osg::ref_ptr<osg::Program> getDirtProgram() const { return dirtProgram; }
    /// Reloads the page shaders and the clump shader "shaders/clump.frag".
    void loadShaders();

    /// The plug-in that answers ground heights first, or null.
    plugin::TerrainReasoningPlugin* getActiveTerrainReasoningPlugin() const
    {
        return terrainReasoningPlugins.empty() ? nullptr : terrainReasoningPlugins.front();
    }

    virtual const std::string& getCurrentTerrainName() const { return currentTerrainName; }
    virtual bool isSoilServer() const;
    int getTerrainVersion() const { return TERRAIN_VERSION; }
    void increaseDecalIgCount() { ++decalIgCount; }
    bool getDecalIG() const { return decalIgCount > 0; }

    // Dust.
    virtual bool isDustEnabled() const { return dustEnabled; }
    virtual void enableDust(bool value) { dustEnabled = value; }
    /// Raises one dust effect at a position unless dust is off, the last one is at most the dust timeout
    /// old, or the soil deciding about wetness holds more than 0.3 water by volume (see the source for
    /// how it is chosen). p1 to p4 are the effect's size, rate, duration and opacity.
    void addDust(const gmtl::Vec3d& position, bool useGranularSegment, bool sampleTerrain, float p1, float p2,
                 float p3, float p4);
    /// The millisecond clock of dust; SDL's tick count unless set (null restores it).
    void setDustClock(sound::TickSource clock);

    // Queries.
    /// Sets point.z to the ground: the active terrain-reasoning plug-in's answer, else the height page
    /// under the point (less standing water when asked and soil attributes are on), else the terrain hit
    /// on a vertical segment 10 km above and below the point (terrainOnly: the first Geode marked
    /// "IRTerrain", else the lowest hit; otherwise the highest). False, point kept, when nothing answers.
    bool groundClamp(gmtl::Vec3d& point, bool terrainOnly, osg::ref_ptr<osg::Group> avoid = nullptr,
                     bool useReadCallback = true, bool subtractWater = false);
    virtual bool groundClamp(osg::Vec3d& point, bool terrainOnly, osg::ref_ptr<osg::Group> avoid,
                             bool useReadCallback, bool subtractWater);
    /// groundClamp (point, true, no group, true, false).
    bool getHeightAtLocation(osg::Vec3d& point) override;
    /// The highest hit on the original terrain; the flag is not used.
    bool groundClampOriginalTerrain(gmtl::Vec3d& point, bool unused);
    virtual osg::ref_ptr<osgUtil::LineSegmentIntersector>
    intersectTerrain(const gmtl::Vec3d& point, osg::ref_ptr<osg::Group> avoid, bool useReadCallback);
    /// The loaded terrain without the deformed pages.
    virtual osg::ref_ptr<osgUtil::LineSegmentIntersector> intersectOriginalTerrain(const gmtl::Vec3d& point,
                                                                                   bool useReadCallback);

    // Conversions, forwarded to the data model (any thread).
    void convertGccToTerrainLocal(const gmtl::Vec3d& in, gmtl::Vec3d& out) const;
    void convertGccToTerrainLocal(const gmtl::Vec3d& in, gmtl::Vec3d& out, double& convergence,
                                  double& scale) const;
    /// In: (latitude, longitude, height).
    void convertGdcToTerrainLocal(const gmtl::Vec3d& in, gmtl::Vec3d& out) const;
    void convertTerrainLocalToGcc(const gmtl::Vec3d& in, gmtl::Vec3d& out) const;
    void convertTerrainLocalToGcc(const gmtl::Vec3d& in, gmtl::Vec3d& out, double& convergence,
                                  double& scale) const;
    /// Out: (longitude, latitude, height).
    void convertTerrainLocalToGdc(const gmtl::Vec3d& in, gmtl::Vec3d& out) const;
    /// A page record's geocentric corner and two offset vectors as three terrain-local points: the corner
    /// and the corner plus each vector.
    virtual void toTerrainLocal(const gmtl::Vec3d& vectorA, const gmtl::Vec3d& vectorB,
                                const gmtl::Vec3d& corner, gmtl::Vec3d& outA, gmtl::Vec3d& outB,
                                gmtl::Vec3d& outCorner) const;
    virtual void toTerrainLocal(const osg::Vec3d& vectorA, const osg::Vec3d& vectorB,
                                const osg::Vec3d& corner, osg::Vec3d& outA, osg::Vec3d& outB,
                                osg::Vec3d& outCorner) const;
    /// A height page's geocentric south-west corner and its north-west and south-east edge vectors.
    void toGcc(const dt::DynamicTerrainPageIndex& page, gmtl::Vec3d& southEastVector,
               gmtl::Vec3d& northWestVector, gmtl::Vec3d& southWestCorner) const;
    /// size = a.x - origin.x and b.y - origin.y; spacing = size / (posts - 1), or 0 with a WARN for an axis
    /// of fewer than 2 posts.
    virtual void calculateGridSpacing(const gmtl::Vec3d& a, const gmtl::Vec3d& b, const gmtl::Vec3d& origin,
                                      unsigned columns, unsigned rows, double& spacingX, double& spacingY,
                                      double& sizeX, double& sizeY) const;

    /// Loaded nodes pass unchanged until database loading processes them.
    osg::Node* readNodeCallback(osg::Node* node, const std::string& fileName, bool fromCache) override;

protected:
    TerrainManager();
    ~TerrainManager() override;

    virtual double getDustTimeout() const { return dustTimeout; }
    virtual void setDustTimeout(double seconds) { dustTimeout = seconds; }
    /// Intersects root below `point` along the vertical segment, skipping `avoid`.
    virtual osg::ref_ptr<osgUtil::LineSegmentIntersector>
    castTerrainIntersector(const gmtl::Vec3d& point, osg::Group* root, osg::ref_ptr<osg::Group> avoid,
                           bool useReadCallback);

    static osg::ref_ptr<TerrainManager> _instance;

private:
    static const int TERRAIN_VERSION = 1;

    void buildScene();
    void loadSoilTextures();
    /// The water share (volume) of the soil that decides whether dust rises; false when none decides.
    bool dustWetness(const gmtl::Vec3d& position, bool useGranularSegment, bool sampleTerrain, float& wetness,
                     float fractions[3]) const;

    osg::ref_ptr<osg::Group> particleEffectsGroup;
    dynamics::DynamicsWorld* dynamicsWorld = nullptr;
    bool mipMaps = false;
    bool anisotropicFiltering = false;
    bool requestNearbyTiles = true;
    osg::ref_ptr<HeightMapGroup> heightMapsGroup;
    osg::ref_ptr<HeightMapGroup> heightMapsGroupOriginal;
    osg::ref_ptr<osg::Group> heightMapMask;
    osg::ref_ptr<osgSim::OverlayNode> overlayNode;
    osg::ref_ptr<osg::Group> wireframePagesGroup;
    double lodScale = 1.0;
    int32_t targetMaximumNumberOfPageLOD = 500;
    float zFar = 15000.0f;
    bool useCenter = true;
    gmtl::Vec3d startLocation{0.0, 0.0, 0.0};
    float startHeading = 0.0f;
    int32_t shadowTexUnit = 7;
    bool lighting = true;
    bool normalMaps = true;
    bool doBubbleUpTransform = false;
    double bubbleUpTransformCenterDistanceThreshold = 1000.0;
    std::vector<std::string> fltFiles;
    std::unique_ptr<HeightMapCache> prefetchedHeightMapCache;
    bool mergeGeometry = true;
    double unspatializeRadius = 0.0;
    std::unique_ptr<OsgHeightSampler> heightSampler;
    std::unique_ptr<OsgHeightMapManager> heightMapManager;
    std::unique_ptr<OsgSoilAttributeMapManager> soilAttributeMapManager;
    osg::ref_ptr<sceneutils::SimpleGeometryGenerator> debugGeometry;
    osg::ref_ptr<sceneutils::SimpleGeometryGenerator> soilDebugGeometry;
    int32_t decalIgCount = 0;
    osg::ref_ptr<osgSim::DatabaseCacheReadCallback> intersectionReadCallback;
    std::vector<plugin::TerrainReasoningPlugin*> terrainReasoningPlugins;
    osg::ref_ptr<osg::Texture2D> clayTexture;
    osg::ref_ptr<osg::Texture2D> siltTexture;
    osg::ref_ptr<osg::Texture2D> sandTexture;
    osg::ref_ptr<osg::Program> dirtProgram;
    bool dustEnabled = false;
    double dustTimeout = 0.1;
    double lastDustTime = 0.0;
    sound::TickSource dustClock;
    std::string currentTerrainName;
};

} // namespace terrain
} // namespace quorvis
