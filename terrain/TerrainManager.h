// The process-wide root of the deformable terrain: its scene group, page managers, start location and
// physics world, ground clamping, coordinate conversions and dust.
#pragma once

#include "platform/dt/Types.h"
#include "platform/gmtl/Vec.h"
#include "sceneutils/ReadNodeCallback.h"
#include "sound/TickSource.h"
#include "terrain/ITerrainManager.h"
#include "terrain/TerrainDatabase.h"
#include "terrain/TerrainLoader.h"
#include "terrain/Terrain_XMLHandler.h"

#include <osg/Group>
#include <osg/Program>
#include <osg/Texture2D>
#include <osg/Vec3d>
#include <osg/Vec4f>
#include <osg/ref_ptr>
#include <osgSim/OverlayNode>
#include <osgUtil/LineSegmentIntersector>

#include <map>
#include <memory>
#include <mutex>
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
class NodeReadCallbackHelper;
class SimpleGeometryGenerator;
} // namespace sceneutils

namespace terrain
{

class HeightMapCache;
class HeightMapGroup;
class ITerrainFinder;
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

    /// The reader of "/config/terrain", for the host to register before it parses the configuration.
    xml_parser::XMLHandler& getXMLHandler() { return xmlHandler; }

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

    // Installed terrains.
    /// Registers every installed terrain (finder, then "terrainConfig.xml" of each); a terrain that cannot
    /// be read or whose name is known is skipped with a WARN.
    void loadTerrains();
    /// False, keeping the known record, when the name is known.
    bool addTerrainDatabase(const TerrainDatabase& db);
    /// A copy of the record, or a default one for an unknown name.
    TerrainDatabase getTerrainDatabase(const std::string& name) const;
    const std::map<std::string, TerrainDatabase>& getTerrainNameToTerrainDatabaseMap() const
    {
        return terrainDatabases;
    }
    /// Replaces the installed-terrain finder (the registry's by default); null means none.
    void setTerrainFinder(std::unique_ptr<ITerrainFinder> finder);

    // Database loading.
    /// Loads the start terrain named by the configuration (a default record, the placeholder grid, when
    /// the name is unknown), then sets the start location on its ground.
    void loadStartDatabase();
    void loadDatabase(const std::string& name);
    /// Clears the data model and the previous terrain, loads this one under the overlay node, sets the
    /// start location.
    void loadDatabase(const TerrainDatabase& db);
    /// Reads the files with the terrain's reader options under the overlay node; false, with an ERROR,
    /// when nothing loads.
    bool addNodes(std::vector<std::string>& files, bool useOpenFlightOrigin);
    bool addNode(const std::string& fileName);
    bool addNode(osg::Node* node);
    void setGeodeticOrigin(double lat, double lon, double elev, dt::TerrainProjection::Enum projection);
    /// Processes the current terrain's own files and tiles as they are read (optimising, shaders,
    /// texture filters, re-centring); every other model and cached nodes pass untouched. Any thread.
    osg::Node* readNodeCallback(osg::Node* node, const std::string& fileName, bool fromCache) override;

    // Terrain-reasoning plug-ins.
    /// Loads the plug-ins (appending), names the first in the log and initialises it with
    /// "plugins/" + its name + ".xml".
    void addPlugins(const std::vector<std::string>& fileNames);
    /// The first loaded plug-in, or null.
    plugin::TerrainReasoningPlugin* getActiveTerrainReasoningPlugin() const;

    // Terrain state file: "<scenario path><scenario>/terrain.log", a DIS recording of the deformed pages.
    /// Writes the soil pages (when soil attributes are on), then the height pages; an ERROR when the
    /// file cannot be written.
    virtual void serialize(const std::string& scenarioName) const;
    /// Applies the recorded pages as received ones; a missing or empty file does nothing. A damaged file
    /// keeps the pages before the damage and logs an ERROR. Every height page is then marked changed.
    virtual void deserialize(const std::string& scenarioName);

protected:
    TerrainManager();
    ~TerrainManager() override;

    void unloadDatabase(const std::string& name);
    void unloadDatabase(const TerrainDatabase& db);
    void initializeDatabase(const TerrainDatabase& db);
    void loadNodes(bool useOpenFlightOrigin);
    void setupOriginFromOpenFlight(osg::Node* node);

    virtual double getDustTimeout() const { return dustTimeout; }
    virtual void setDustTimeout(double seconds) { dustTimeout = seconds; }
    /// Intersects root below `point` along the vertical segment, skipping `avoid`.
    virtual osg::ref_ptr<osgUtil::LineSegmentIntersector>
    castTerrainIntersector(const gmtl::Vec3d& point, osg::Group* root, osg::ref_ptr<osg::Group> avoid,
                           bool useReadCallback);

    static osg::ref_ptr<TerrainManager> _instance;

private:
    friend class xml_parser::Terrain_XMLHandler;
    static const int TERRAIN_VERSION = 1;

    /// What the read hook needs, fixed per loaded terrain: the pager threads copy it, never the members.
    struct ReadSettings
    {
        bool mergeGeometry = true;
        double unspatializeRadius = 0.0;
        bool useShadows = true;
        bool mipMaps = false;
        bool anisotropicFiltering = false;
        bool doBubbleUpTransform = false;
        double bubbleUpTransformCenterDistanceThreshold = 1000.0;
        /// The terrain's folders (its files' folders and extra paths) and the files added one by one.
        std::vector<std::string> terrainFolders;
        std::vector<std::string> terrainFiles;
        /// Stands for the overlay node's inherited state, detached from the live scene.
        osg::ref_ptr<osg::Group> shaderRoot;
    };
    std::shared_ptr<const ReadSettings> getReadSettings() const;
    void publishReadSettings();
    bool isTerrainFile(const ReadSettings& settings, const std::string& fileName) const;
    void showPlaceholderGrid();

    void buildScene();
    void loadSoilTextures();
    /// The water share (volume) of the soil that decides whether dust rises; false when none decides.
    bool dustWetness(const gmtl::Vec3d& position, bool useGranularSegment, bool sampleTerrain, float& wetness,
                     float fractions[3]) const;

    xml_parser::Terrain_XMLHandler xmlHandler;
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
    std::map<std::string, TerrainDatabase> terrainDatabases;
    std::vector<std::string> fltFiles;
    std::unique_ptr<HeightMapCache> prefetchedHeightMapCache;
    bool mergeGeometry = true;
    double unspatializeRadius = 0.0;
    osg::ref_ptr<sceneutils::NodeReadCallbackHelper> nodeReadCallbackHelper;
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
    std::unique_ptr<ITerrainFinder> terrainFinder;
    TerrainLoader terrainLoader;
    /// Where the current terrain's files lie, and the files added one by one (main thread).
    std::vector<std::string> terrainFolders;
    std::vector<std::string> terrainFiles;
    mutable std::mutex readSettingsMutex;
    std::shared_ptr<const ReadSettings> readSettings;
};

} // namespace terrain
} // namespace quorvis
