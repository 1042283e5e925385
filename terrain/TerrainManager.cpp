/*
 * Builds the scene that draws deformed terrain pages together with a loaded terrain, and ties the
 * page managers to the shared terrain data model. The constructor registers the managers with that
 * model, builds the nodes, and loads the textures and shaders; the setters further down adjust the
 * nodes made then. Drawing relies on the stencil buffer: the original pages mark changed ground,
 * then the loaded terrain is left out there and the deformed pages show instead. The destructor
 * withdraws the managers from the model.
 */
#include "terrain/TerrainManager.h"

#include "agent/AgentNode.h"
#include "dynamics/DynamicsWorld.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "platform/dynamics_utils/DynamicsApiLoader.h"
#include "sceneutils/NodeReadCallbackHelper.h"
#include "sceneutils/SceneHelpers.h"
#include "sceneutils/SimpleGeometryGenerator.h"
#include "terrain/HeightMapGroup.h"
#include "terrain/OsgHeightMapManager.h"
#include "terrain/OsgHeightSampler.h"
#include "terrain/OsgSoilAttributeMapManager.h"
#include "terrain/PageCaches.h"
#include "terrain/WindowsTerrainFinder.h"
#include "terrain/plugin/TerrainReasoningPlugin.h"

#include <osg/BlendFunc>
#include <osg/ColorMask>
#include <osg/Depth>
#include <osg/MatrixTransform>
#include <osg/PolygonOffset>
#include <osg/Stencil>
#include <osgDB/ReadFile>
#include <osgDB/Registry>
#include <osgSim/LineOfSight>

namespace quorvis
{
namespace terrain
{

// Holds one reference itself, so the manager stays alive when callers drop theirs.
osg::ref_ptr<TerrainManager> TerrainManager::_instance;

osg::ref_ptr<TerrainManager> TerrainManager::instance()
{
    // The test takes no lock, so the first call must be over before other threads ask for the
    // instance.
    if (!_instance)
        _instance = new TerrainManager();
    return _instance;
}

// Members are initialised in the order the class declares them. heightSampler is declared before
// heightMapManager, which takes its raw pointer, and so is also destroyed after it; keep that
// order.
TerrainManager::TerrainManager()
    : xmlHandler("/config/terrain"), prefetchedHeightMapCache(std::make_unique<HeightMapCache>()),
      heightSampler(std::make_unique<OsgHeightSampler>()),
      heightMapManager(std::make_unique<OsgHeightMapManager>(heightSampler.get())),
      soilAttributeMapManager(std::make_unique<OsgSoilAttributeMapManager>()), dustClock(sound::sdlTicks)
{
    dt::DynamicTerrainManager* dataModel = dt::DynamicTerrainManager::instance();
    dataModel->setHeightMapManager(heightMapManager.get());
    dataModel->setSoilAttributeMapManager(soilAttributeMapManager.get());
    // The OpenFlight reader is registered before any terrain file is asked for.
    osgDB::Registry::instance()->getReaderWriterForExtension("flt");
    // buildScene comes before loadShaders, which skips the page shaders while heightMapsGroup is
    // null. The program must also exist by then, since the clump shader is loaded into it.
    buildScene();
    loadSoilTextures();
    dirtProgram = new osg::Program;
    loadShaders();
    terrainFinder = std::make_unique<WindowsTerrainFinder>();
}

TerrainManager::~TerrainManager()
{
    // The model holds plain pointers to objects that die with this one, so they are cleared here,
    // before the members are destroyed. Each is compared first so that a manager registered by
    // someone else stays in place.
    dt::DynamicTerrainManager* dataModel = dt::DynamicTerrainManager::instance();
    if (dataModel->getHeightMapManager() == heightMapManager.get())
        dataModel->setHeightMapManager(nullptr);
    if (dataModel->getSoilAttributeMapManager() == soilAttributeMapManager.get())
        dataModel->setSoilAttributeMapManager(nullptr);
}

void TerrainManager::buildScene()
{
    particleEffectsGroup = new osg::Group;
    particleEffectsGroup->setName("ParticleEffects");
    addChild(particleEffectsGroup.get());
    setName("TerrainManager");

    osg::StateSet* terrainState = getOrCreateStateSet();
    terrainState->addUniform(new osg::Uniform("changedThresholdMin", 0.05f));
    terrainState->addUniform(new osg::Uniform("changedThresholdMax", 0.499f));

    heightMapsGroup = heightMapManager->getHeightMapGroup();
    osg::StateSet* pagesState = heightMapsGroup->getOrCreateStateSet();
    // The drawn pages and the mask use the same uniform name with different values, 0.05 here and
    // 0.499 on the mask. Each value sits on its own branch, so neither reaches the other's pages.
    pagesState->addUniform(new osg::Uniform("changedThreshold", 0.05f));
    pagesState->setMode(GL_BLEND, osg::StateAttribute::ON);
    pagesState->setAttributeAndModes(
        new osg::BlendFunc(osg::BlendFunc::SRC_ALPHA, osg::BlendFunc::ONE_MINUS_SRC_ALPHA));
    heightMapsGroupOriginal = heightMapManager->getHeightMapGroupOriginal();

    wireframePagesGroup = new osg::Group;
    // Bit 16 alone: only a traversal whose mask has that bit reaches the outlines. The group joins
    // the scene in setDebugGeometry.
    wireframePagesGroup->setNodeMask(0x10000);

    overlayNode = new osgSim::OverlayNode(osgSim::OverlayNode::OBJECT_DEPENDENT_WITH_ORTHOGRAPHIC_OVERLAY);
    overlayNode->setOverlayTextureUnit(6);
    // The sampler must name the unit set on the line above; change both together.
    overlayNode->getOrCreateStateSet()->addUniform(new osg::Uniform("OverlayTex", 6));
    overlayNode->setOverlaySubgraph(new osg::MatrixTransform(osg::Matrixd::translate(0.0, 0.0, -1.0)));
    overlayNode->setOverlayTextureSizeHint(2048);
    overlayNode->getOverlaySubgraph()->setNodeMask(1);

    nodeReadCallbackHelper = new sceneutils::NodeReadCallbackHelper(this);
    intersectionReadCallback = new osgSim::DatabaseCacheReadCallback;

    // The original pages only mark where the terrain changed: stencil 1, no colour, no depth writes.
    const osg::StateAttribute::GLModeValue forced = osg::StateAttribute::ON | osg::StateAttribute::OVERRIDE;
    heightMapMask = new osg::Group;
    heightMapMask->setName("HeightMapMask");
    heightMapMask->addChild(heightMapsGroupOriginal.get());
    osg::StateSet* maskState = heightMapMask->getOrCreateStateSet();
    auto* markChanged = new osg::Stencil;
    markChanged->setFunction(osg::Stencil::ALWAYS, 1, ~0u);
    // The mark is written only where the depth test passes, so changed ground hidden behind
    // something nearer leaves no mark.
    markChanged->setOperation(osg::Stencil::KEEP, osg::Stencil::KEEP, osg::Stencil::REPLACE);
    maskState->setAttributeAndModes(markChanged, forced);
    maskState->setAttributeAndModes(new osg::ColorMask(false, false, false, false), forced);
    maskState->addUniform(new osg::Uniform("changedThreshold", 0.499f));
    // Without depth writes the mask cannot hide the terrain and pages drawn later at about the
    // same depth.
    maskState->setAttributeAndModes(new osg::Depth(osg::Depth::LESS, 0.0, 1.0, false),
                                    osg::StateAttribute::ON);
    // Negative offsets pull the mask towards the viewer, so it passes the depth test against
    // surfaces it coincides with.
    maskState->setAttributeAndModes(new osg::PolygonOffset(-1.5f, -1.4f), forced);
    maskState->setMode(GL_POLYGON_OFFSET_FILL, forced);
    addChild(heightMapMask.get());

    // The loaded terrain draws where nothing changed; the deformed pages draw without the stencil test.
    auto* unchangedOnly = new osg::Stencil;
    unchangedOnly->setFunction(osg::Stencil::NOTEQUAL, 1, ~0u);
    unchangedOnly->setOperation(osg::Stencil::KEEP, osg::Stencil::KEEP, osg::Stencil::KEEP);
    overlayNode->getOrCreateStateSet()->setAttributeAndModes(unchangedOnly, osg::StateAttribute::ON);
    addChild(overlayNode.get());
    // OVERRIDE without ON means off, and forced. The pages hang under the overlay node and would
    // otherwise inherit its test, which rejects them exactly where the ground changed.
    pagesState->setAttributeAndModes(unchangedOnly, osg::StateAttribute::OVERRIDE);
    overlayNode->addChild(heightMapsGroup.get());

    debugGeometry = new sceneutils::SimpleGeometryGenerator;
    soilDebugGeometry = new sceneutils::SimpleGeometryGenerator;
    heightMapManager->setWireframePagesGroup(wireframePagesGroup);
}

void TerrainManager::loadSoilTextures()
{
    const struct
    {
        const char* file;
        // A reference to the member, so the assignment in the loop fills clayTexture, siltTexture
        // or sandTexture directly.
        osg::ref_ptr<osg::Texture2D>& texture;
    } soils[] = {{"images/soil/clay/clay.jpeg", clayTexture},
                 {"images/soil/silt/silt.jpeg", siltTexture},
                 {"images/soil/sand/sand.jpeg", sandTexture}};
    for (const auto& soil : soils)
    {
        osg::ref_ptr<osg::Image> image =
            osgDB::readRefImageFile(soil.file, osgDB::Registry::instance()->getOptions());
        // A soil without an image keeps its null texture, and the others still load.
        if (!image)
            continue;
        soil.texture = new osg::Texture2D(image.get());
        soil.texture->setWrap(osg::Texture::WRAP_S, osg::Texture::REPEAT);
        soil.texture->setWrap(osg::Texture::WRAP_T, osg::Texture::REPEAT);
    }
}

void TerrainManager::loadShaders()
{
    if (heightMapsGroup)
    {
        heightMapsGroup->loadShaders();
        heightMapsGroupOriginal->loadShaders();
    }
    sceneutils::reloadShader("shaders/clump.frag", osg::Shader::FRAGMENT, dirtProgram);
}

osgUtil::IntersectionVisitor::ReadCallback* TerrainManager::getIntersectionReadCallback()
{
    return intersectionReadCallback.get();
}

OsgSoilAttributeMapManager* TerrainManager::getSoilAttributeMapManager() const
{
    // The cast is unchecked, so whatever is registered with the model must be an
    // OsgSoilAttributeMapManager. The result is null once the registration has been cleared.
    return static_cast<OsgSoilAttributeMapManager*>(
        dt::DynamicTerrainManager::instance()->getSoilAttributeMapManager());
}

osg::ref_ptr<HeightMapGroup> TerrainManager::getHeightMapsGroup() const
{
    return heightMapsGroup;
}

bool TerrainManager::isSoilServer() const
{
    return dt::DynamicTerrainManager::instance()->isSimManager();
}

void TerrainManager::setStartLocation(const gmtl::Vec3d& location)
{
    startLocation = location;
    // Later calls move the existing world instead of replacing it, so the pointer published to
    // AgentNode stays valid.
    if (!dynamicsWorld)
    {
        dynamicsWorld = dynamics_utils::DynamicsApiLoader::createDynamicsWorld(
            "quorvis_dynamics_bullet", float(location[0]), float(location[1]), float(location[2]));
        agent::AgentNode::dynamicsWorld = dynamicsWorld;
    }
    else
        dynamicsWorld->setOrigin(location);
}

void TerrainManager::enableShadows(bool enable, int texUnit)
{
    // The unit is ignored when disabling: enableShadows(false, 7) stores -1 and passes -1 on to
    // the pages.
    shadowTexUnit = enable ? texUnit : -1;
    if (heightMapsGroup)
        heightMapsGroup->enableShadows(enable, shadowTexUnit);
}

// The pages are children of the overlay node, so a traversal must match both masks to reach them.
// The stencil mask node is left as it was.
void TerrainManager::useNodeMask(int mask)
{
    heightMapsGroup->setNodeMask(osg::Node::NodeMask(mask));
    overlayNode->setNodeMask(osg::Node::NodeMask(mask));
}

void TerrainManager::receiveShadows(int mask)
{
    heightMapMask->setNodeMask(osg::Node::NodeMask(mask));
    useNodeMask(mask);
}

void TerrainManager::receiveAndCastShadows(int receiveMask, int castMask)
{
    // The mask node never gets the cast bits, as it only marks the stencil. With receive 1 and
    // cast 2 it gets 1, while the pages and the overlay node get 3.
    heightMapMask->setNodeMask(osg::Node::NodeMask(receiveMask));
    useNodeMask(receiveMask | castMask);
}

void TerrainManager::setRenderBin(int bin)
{
    // The order sets the bin numbers: from 10, this node gets 10, the pages 11, the mask 12 and
    // the overlay node 13. The mask must stay ahead of the overlay node, whose stencil test reads
    // its marks.
    osg::Node* const nodes[] = {this,
                                heightMapsGroup.get(),
                                heightMapMask.get(),
                                overlayNode.get(),
                                debugGeometry.get(),
                                soilDebugGeometry.get()};
    for (osg::Node* node : nodes)
        node->getOrCreateStateSet()->setRenderBinDetails(bin++, "RenderBin");
}

void TerrainManager::setDebugGeometry(bool on)
{
    if (on)
    {
        addChild(debugGeometry.get());
        heightMapManager->setDebugGeometry(debugGeometry);
        addChild(soilDebugGeometry.get());
        getSoilAttributeMapManager()->setDebugGeometry(soilDebugGeometry);
        addChild(wireframePagesGroup.get());
        return;
    }
    // The generators and the outline group leave the scene but live on in their members, so they
    // can be shown again. The managers get null in place of the generators.
    removeChild(debugGeometry.get());
    removeChild(soilDebugGeometry.get());
    removeChild(wireframePagesGroup.get());
    heightMapManager->setDebugGeometry(nullptr);
    getSoilAttributeMapManager()->setDebugGeometry(nullptr);
}

// To be called after the overlay subgraph changes: the overlay is drawn from a cached texture,
// which this marks as out of date.
void TerrainManager::dirtyOverlayTexture()
{
    overlayNode->dirtyOverlayTexture();
}

osg::Group* TerrainManager::getOverlaySubgraph()
{
    osg::Node* subgraph = overlayNode->getOverlaySubgraph();
    // Null when no subgraph is set or it is not a group. The one set in buildScene is a transform,
    // so children added to it are shifted down by 1.
    return subgraph ? subgraph->asGroup() : nullptr;
}

void TerrainManager::updateSunUniforms(const osg::Vec4f& ambient, const osg::Vec4f& diffuse,
                                       const osg::Vec4f& specular)
{
    // Only the deformed pages are told; the original pages in the mask write no colour and need no
    // light.
    heightMapsGroup->updateSunUniforms(ambient, diffuse, specular);
}

} // namespace terrain
} // namespace quorvis
