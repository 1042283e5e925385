// Loading a terrain database into the scene, and the processing of every terrain file as it is read.
#include "logging/Logger.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "sceneutils/BubbleUpTransform.h"
#include "sceneutils/ForceTextureFilter.h"
#include "sceneutils/OptimizeBatches.h"
#include "sceneutils/ShaderGenerator.h"
#include "sceneutils/SimpleGeometryGenerator.h"
#include "terrain/OsgSoilAttributeMapManager.h"
#include "terrain/TerrainManager.h"
#include "utils/OptionString.h"

#include <osg/UserDataContainer>
#include <osgDB/FileNameUtils>
#include <osgDB/ReadFile>
#include <osgDB/Registry>
#include <osgSim/GeographicLocation>
#include <osgUtil/Optimizer>

#include <algorithm>
#include <filesystem>

namespace quorvis
{
namespace terrain
{

QUORVIS_LOG_CATEGORY(loadingLog, "terrain");

namespace
{

namespace fs = std::filesystem;

// Resolves "." and ".." and ends the folder with a slash: "/data/a/../site" gives "/data/site/".
// isTerrainFile compares prefixes and needs that slash, or "/data/site2/x.flt" would count as
// lying in "/data/site".
std::string normalFolder(const std::string& folder)
{
    std::string normal = fs::path(folder).lexically_normal().string();
    if (normal.empty() || normal.back() != '/')
        normal += '/';
    return normal;
}

// Keeps the values the terrain relies on (the OpenFlight header's origin, "IRTerrain", "SMC") across
// optimising, whose name stripping drops every user-data container.
class KeptTerrainValues : public osg::NodeVisitor
{
public:
    // Collects at once, so the object must be made before the optimiser runs. All children are
    // visited, including those a switch or level of detail would hide.
    explicit KeptTerrainValues(osg::Node* node) : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN)
    {
        node->accept(*this);
    }

    void apply(osg::Node& node) override
    {
        osg::UserDataContainer* container = node.getUserDataContainer();
        // The first test finds the OpenFlight origin by its type, the other two find values by
        // name. The whole container is kept, with whatever else it holds.
        if (container && (dynamic_cast<osgSim::GeographicLocation*>(node.getUserData()) ||
                          container->getUserObject("IRTerrain") || container->getUserObject("SMC")))
            kept.emplace_back(&node, container);
        traverse(node);
    }

    // A node that still has a container, or was given a new one, is left alone. That also covers a
    // shared node, which is listed once for each path to it.
    void restore()
    {
        for (auto& [node, container] : kept)
            if (!node->getUserDataContainer())
                node->setUserDataContainer(container.get());
    }

private:
    // The references keep nodes and containers alive even if the optimiser takes them out of the
    // scene.
    std::vector<std::pair<osg::ref_ptr<osg::Node>, osg::ref_ptr<osg::UserDataContainer>>> kept;
};

} // namespace

void TerrainManager::loadStartDatabase()
{
    loadDatabase(getTerrainDatabase(getCurrentTerrainName()));
}

void TerrainManager::loadDatabase(const std::string& name)
{
    loadDatabase(getTerrainDatabase(name));
}

// Replaces the loaded terrain. The order matters: the old database is unloaded while
// currentTerrainName still names it, initializeDatabase sets the origin and file list that
// loadNodes reads, and the start location comes last.
void TerrainManager::loadDatabase(const TerrainDatabase& db)
{
    dt::DynamicTerrainManager::instance()->clear();
    unloadDatabase(currentTerrainName);
    initializeDatabase(db);
    getSoilAttributeMapManager()->setCurrentSoilProfile(db.soilProfile);
    loadNodes(db.useOpenFlightOrigin);

    // Needs the loaded nodes: the centre is taken from their bound, and the OpenFlight header may
    // have replaced the origin in the meantime.
    gmtl::Vec3d start;
    if (db.useCenter)
    {
        const osg::BoundingSphere& bound = overlayNode->getBound();
        start = gmtl::Vec3d(bound.center().x(), bound.center().y(), bound.center().z());
    }
    else
        convertGdcToTerrainLocal(gmtl::Vec3d(db.startLat, db.startLong, 0.0), start);
    groundClamp(start, true, nullptr, true, false);
    setStartLocation(start);
}

// A name that is not in the registry unloads nothing.
void TerrainManager::unloadDatabase(const std::string& name)
{
    auto it = terrainDatabases.find(name);
    if (it != terrainDatabases.end())
        unloadDatabase(it->second);
}

void TerrainManager::unloadDatabase(const TerrainDatabase& db)
{
    // Child 0 of the overlay node is kept through every change of database; loaded terrain is
    // added after it. With four children, three are removed from index 1 on.
    if (overlayNode->getNumChildren() > 1)
        overlayNode->removeChildren(1, overlayNode->getNumChildren() - 1);
    osgDB::FilePathList& paths = osgDB::Registry::instance()->getDataFilePathList();
    for (const std::string& extra : db.extraPaths)
    {
        // Takes out one entry for each one initializeDatabase added, so a folder that was also
        // listed before the load remains listed.
        auto found = std::find(paths.begin(), paths.end(), extra);
        if (found != paths.end())
            paths.erase(found);
    }
    // Files are read with CACHE_ALL. A model left in the cache would come back as it was processed
    // under the old settings, since readNodeCallback passes cached nodes through.
    osgDB::Registry::instance()->clearObjectCache();
}

// Copies the record into the members that loading reads later; no scene file is opened here.
// Loading the same database twice does not pile up search paths, provided unloadDatabase ran in
// between.
void TerrainManager::initializeDatabase(const TerrainDatabase& db)
{
    setGeodeticOrigin(db.originLat, db.originLong, db.originElev,
                      db.system == "utm" ? dt::TerrainProjection::UTM : dt::TerrainProjection::FLAT);
    useCenter = db.useCenter;
    startHeading = db.startHeading;
    osgDB::FilePathList& paths = osgDB::Registry::instance()->getDataFilePathList();
    // Appended at the end, so folders already listed are searched first.
    paths.insert(paths.end(), db.extraPaths.begin(), db.extraPaths.end());
    fltFiles = db.files;
    lodScale = db.lodScale;
    targetMaximumNumberOfPageLOD = db.targetMaximumNumberOfPageLOD;
    zFar = db.zFar;
    mergeGeometry = db.mergeGeometries;
    unspatializeRadius = db.unspatializeRadius;
    QUORVIS_LOG(loadingLog, LEVEL_INFO,
                db.name << ", Merge Geometries = " << (mergeGeometry ? 1 : 0)
                        << ", unspatializeRadius=" << unspatializeRadius);
    currentTerrainName = db.name;

    // These folders decide which files readNodeCallback treats as terrain: the parent of each
    // scene file and each extra folder. "/data/site/a.flt" adds "/data/site/".
    terrainFolders.clear();
    for (const std::string& file : db.files)
        terrainFolders.push_back(normalFolder(fs::path(file).parent_path().string()));
    for (const std::string& extra : db.extraPaths)
        terrainFolders.push_back(normalFolder(extra));
}

void TerrainManager::loadNodes(bool useOpenFlightOrigin)
{
    if (!addNodes(fltFiles, useOpenFlightOrigin))
        showPlaceholderGrid();
}

void TerrainManager::showPlaceholderGrid()
{
    osg::ref_ptr<sceneutils::SimpleGeometryGenerator> grid = new sceneutils::SimpleGeometryGenerator;
    grid->setName("Grid");
    const osg::Vec4 grey(0.7f, 0.7f, 0.7f, 1.0f);
    for (int x = -1000; x < 1000; ++x)
    {
        grid->addLine(osg::Vec3(float(x), -1000.0f, 0.01f), osg::Vec3(float(x), 1000.0f, 0.01f), grey);
        grid->addLine(osg::Vec3(-1000.0f, float(x), 0.01f), osg::Vec3(1000.0f, float(x), 0.01f), grey);
    }
    // The grid is built in memory and does not pass through readNodeCallback, so its shaders are
    // generated here.
    sceneutils::ShaderGenerator::instance()->process(grid.get(), false, false, false, true);
    // PROTECTED keeps a fog density set with OVERRIDE higher up in the scene from replacing this
    // one.
    grid->getOrCreateStateSet()->addUniform(new osg::Uniform("fogDensity", 0.01f),
                                            osg::StateAttribute::PROTECTED);
    overlayNode->addChild(grid.get());
}

// Reads the files as one node and hangs it under the overlay node. False means nothing was loaded;
// an empty list is not logged as an error.
bool TerrainManager::addNodes(std::vector<std::string>& files, bool useOpenFlightOrigin)
{
    osg::ref_ptr<osgDB::Options> options = new osgDB::Options;
    options->setObjectCacheHint(osgDB::Options::CACHE_ALL);
    // The origin goes to the reader in the option string, so initializeDatabase must have set it
    // before.
    const gmtl::Vec3d origin = dt::DynamicTerrainManager::instance()->getGeodeticOrigin();
    utility::OptionString optionString;
    optionString.addOption("preserveFace");
    optionString.setOption("localOriginLat", origin[0]);
    optionString.setOption("localOriginLong", origin[1]);
    optionString.setOption("localOriginElev", origin[2]);
    options->setOptionString(optionString.createOptionString());
    options->setBuildKdTreesHint(osgDB::Options::BUILD_KDTREES);
    // Makes these options the default for later reads that bring none of their own.
    osgDB::Registry::instance()->setOptions(options.get());
    // Must come before the read, because readNodeCallback works from the published settings while
    // the files load.
    publishReadSettings();

    osg::ref_ptr<osg::Node> node = osgDB::readRefNodeFiles(files, options.get());
    if (!node)
    {
        if (!files.empty())
            QUORVIS_LOG(loadingLog, LEVEL_ERROR, "Could not load files starting with " << files.front());
        return false;
    }
    if (useOpenFlightOrigin)
        setupOriginFromOpenFlight(node.get());
    overlayNode->addChild(node.get());
    return true;
}

// Adds a single file to the terrain already shown. Unlike addNodes it passes no origin to the
// reader and leaves the registry's options alone.
bool TerrainManager::addNode(const std::string& fileName)
{
    osg::ref_ptr<osgDB::Options> options = new osgDB::Options;
    options->setObjectCacheHint(osgDB::Options::CACHE_ALL);
    options->setBuildKdTreesHint(osgDB::Options::BUILD_KDTREES);
    // Listed before the settings are published, so that isTerrainFile recognises the file even
    // outside the terrain folders. It stays listed if the read fails.
    terrainFiles.push_back(fs::path(fileName).lexically_normal().string());
    publishReadSettings();
    osg::ref_ptr<osg::Node> node = osgDB::readRefNodeFile(fileName, options.get());
    // A failed read arrives as null and gives false.
    return addNode(node.get());
}

bool TerrainManager::addNode(osg::Node* node)
{
    if (!node)
        return false;
    overlayNode->addChild(node);
    return true;
}

void TerrainManager::setGeodeticOrigin(double lat, double lon, double elev,
                                       dt::TerrainProjection::Enum projection)
{
    dt::DynamicTerrainManager::instance()->setGeodeticOrigin(lat, lon, elev, projection);
}

// Takes latitude and longitude from the header and replaces the origin set by initializeDatabase,
// with elevation 0 and the flat projection. Without a header the configured origin stays.
void TerrainManager::setupOriginFromOpenFlight(osg::Node* node)
{
    if (!node)
        return;
    osg::Node* inspected = node;
    // With this setting readNodeCallback may have put a new node on top of the file's root, so the
    // header is looked for on the first child.
    if (doBubbleUpTransform)
    {
        osg::Group* group = node->asGroup();
        inspected = group && group->getNumChildren() > 0 ? group->getChild(0) : nullptr;
        if (!inspected)
            return;
    }
    const auto* location = dynamic_cast<const osgSim::GeographicLocation*>(inspected->getUserData());
    if (!location)
        return;
    QUORVIS_LOG(loadingLog, LEVEL_INFO,
                "Found OpenFlight Origin (lat, long): (" << location->latitude() << ", "
                                                         << location->longitude() << ")");
    setGeodeticOrigin(location->latitude(), location->longitude(), 0.0, dt::TerrainProjection::FLAT);
}

// Builds a fresh snapshot of the settings and swaps it in. A published snapshot is not changed
// again, so a reader can go on using the one it holds while a newer one replaces it.
void TerrainManager::publishReadSettings()
{
    auto settings = std::make_shared<ReadSettings>();
    settings->mergeGeometry = mergeGeometry;
    settings->unspatializeRadius = unspatializeRadius;
    // A shadow texture unit of -1 means no shadows.
    settings->useShadows = shadowTexUnit != -1;
    settings->mipMaps = mipMaps;
    settings->anisotropicFiltering = anisotropicFiltering;
    settings->doBubbleUpTransform = doBubbleUpTransform;
    settings->bubbleUpTransformCenterDistanceThreshold = bubbleUpTransformCenterDistanceThreshold;
    settings->terrainFolders = terrainFolders;
    settings->terrainFiles = terrainFiles;
    // The state the loaded terrain inherits, merged along the overlay node's path now, so that readers on
    // other threads never walk the live scene.
    settings->shaderRoot = new osg::Group;
    osg::ref_ptr<osg::StateSet> inherited = new osg::StateSet;
    // Only the first path is used if the overlay node has several parents. It runs from the root
    // down, so state nearer to the terrain is merged later and wins over plain values from above.
    const osg::NodePathList paths = overlayNode->getParentalNodePaths();
    if (!paths.empty())
        for (osg::Node* node : paths.front())
            if (const osg::StateSet* state = node->getStateSet())
                inherited->merge(*state);
    settings->shaderRoot->setStateSet(inherited.get());
    // The lock covers the swap alone; the merging above does not hold up readers.
    std::lock_guard<std::mutex> lock(readSettingsMutex);
    readSettings = std::move(settings);
}

std::shared_ptr<const TerrainManager::ReadSettings> TerrainManager::getReadSettings() const
{
    // Copies the pointer under the lock; the copy keeps the snapshot alive after the lock is gone.
    std::lock_guard<std::mutex> lock(readSettingsMutex);
    return readSettings;
}

// True for a file named to addNode, an absolute path inside a terrain folder, or a relative path
// that exists under one. "/data/site/tiles/b.flt" matches "/data/site/" by its beginning;
// "tiles/b.flt" is looked up on disk, folder by folder.
bool TerrainManager::isTerrainFile(const ReadSettings& settings, const std::string& fileName) const
{
    const std::string normal = fs::path(fileName).lexically_normal().string();
    if (std::find(settings.terrainFiles.begin(), settings.terrainFiles.end(), normal) !=
        settings.terrainFiles.end())
        return true;
    for (const std::string& folder : settings.terrainFolders)
    {
        if (fs::path(normal).is_absolute() ? normal.compare(0, folder.size(), folder) == 0
                                           : fs::exists(fs::path(folder) / normal))
            return true;
    }
    return false;
}

// Prepares a freshly read terrain file for drawing and returns the node to use in its place, which
// can be a new one. It works from the snapshot instead of the manager's members, which may change
// during a read on another thread.
osg::Node* TerrainManager::readNodeCallback(osg::Node* node, const std::string& fileName, bool fromCache)
{
    // A cached node went through these steps when it was first read.
    if (!node || fromCache)
        return node;
    const std::shared_ptr<const ReadSettings> settings = getReadSettings();
    // Models from other places, and reads before the first publication, pass unchanged.
    if (!settings || !isTerrainFile(*settings, fileName))
        return node;
    QUORVIS_LOG(loadingLog, LEVEL_INFO, "Loaded " << fileName);

    if (settings->mergeGeometry)
    {
        // Made before the optimiser and restored after it, so later steps and
        // setupOriginFromOpenFlight still find the values.
        KeptTerrainValues kept(node);
        sceneutils::OptimizeBatches optimize;
        optimize.setMaxTransformMagnitudeToFlatten(10000.0);
        optimize.setUnspatializeRadius(settings->unspatializeRadius);
        optimize.process(node);
        kept.restore();
    }
    // The snapshot's shader root supplies the state the terrain will inherit, as the node has no
    // parent in the scene yet.
    sceneutils::ShaderGenerator::instance()->process(node, settings->shaderRoot.get(), settings->useShadows,
                                                     true, true, true);
    if (settings->mipMaps)
    {
        sceneutils::ForceTextureFilter filter(osg::Texture::LINEAR_MIPMAP_LINEAR);
        node->accept(filter);
    }
    if (settings->anisotropicFiltering)
    {
        // Of the texture settings only the last pair is switched on: anisotropy, set to 16.
        osgUtil::Optimizer::TextureVisitor anisotropy(false, false, false, false, true, 16.0f);
        node->accept(anisotropy);
    }
    const std::string extension = osgDB::getFileExtension(fileName);
    // These formats end here, without the general optimiser and the bubble-up step; an "flt" file
    // goes on.
    if (extension == "osgb" || extension == "ive" || extension == "dae")
        return node;
    unsigned options = osgUtil::Optimizer::SHARE_DUPLICATE_STATE |
                       osgUtil::Optimizer::OPTIMIZE_TEXTURE_SETTINGS |
                       osgUtil::Optimizer::FLATTEN_STATIC_TRANSFORMS_DUPLICATING_SHARED_SUBGRAPHS;
    // Geometry is merged only where the database asks for it; the three options above apply either
    // way.
    if (settings->mergeGeometry)
        options |= osgUtil::Optimizer::MERGE_GEOMETRY | osgUtil::Optimizer::FLATTEN_BILLBOARDS;
    {
        // A second keeper is needed because this optimiser pass can drop the containers again. The
        // block releases its references before the node is restructured below.
        KeptTerrainValues kept(node);
        osgUtil::Optimizer optimizer;
        optimizer.optimize(node, options);
        kept.restore();
    }
    // A node that is not a group has no children to regroup and is returned as it is.
    if (settings->doBubbleUpTransform && node->asGroup())
    {
        osg::ref_ptr<sceneutils::BubbleUpTransform> bubble = new sceneutils::BubbleUpTransform;
        return bubble->createTransformForGeodes(node->asGroup(),
                                                settings->bubbleUpTransformCenterDistanceThreshold);
    }
    return node;
}

} // namespace terrain
} // namespace quorvis
