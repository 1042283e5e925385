// Dust effects raised by digging, pouring and soil leaving tools.
#include "terrain/TerrainManager.h"

#include "agent/AgentFactory.h"
#include "agent/AgentNode.h"
#include "logging/Logger.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "platform/dt/HeightMap.h"
#include "platform/dt/HeightMapManager.h"
#include "platform/dt/SoilAttributeMap.h"
#include "platform/dt/SoilAttributeMapManager.h"
#include "platform/particle_effect/ParticleEffectAgentFactory.h"

#include <osg/Uniform>

namespace quorvis
{
namespace terrain
{

QUORVIS_LOG_CATEGORY(dustCategory, "terrain");

namespace
{
// Wet soil raises no dust: more water than this share of the volume.
constexpr float DUST_WETNESS_LIMIT = 0.3f;

// Sets a uniform the effect already has. A null state set or an unknown name is skipped, and no
// uniform is added.
void setFraction(osg::StateSet* state, const char* name, float value)
{
    if (osg::Uniform* uniform = state ? state->getUniform(name) : nullptr)
        uniform->set(value);
}
} // namespace

// addDust calls the clock without a check, so an empty one is replaced by the SDL ticks. A clock
// must count milliseconds.
void TerrainManager::setDustClock(sound::TickSource clock)
{
    dustClock = clock ? std::move(clock) : sound::TickSource(sound::sdlTicks);
}

// Picks one source for the soil: the granular segment, else the terrain page under the position,
// else the pour settings. False means that no wetness was found; fractions then keep the pour
// values, or the caller's own when there is no soil manager.
bool TerrainManager::dustWetness(const gmtl::Vec3d& position, bool useGranularSegment, bool sampleTerrain,
                                 float& wetness, float fractions[3]) const
{
    // The data model's managers of the moment, which need not be this manager's own (plain ones holding
    // flat soil, say): only what every manager answers is read.
    const dt::DynamicTerrainManager* dataModel = dt::DynamicTerrainManager::instance();
    dt::SoilAttributeMapManager* soil = dataModel->getSoilAttributeMapManager();
    dt::HeightMapManager* heights = dataModel->getHeightMapManager();
    if (!soil)
        return false;
    fractions[0] = soil->getPourClayPercentage();
    fractions[1] = soil->getPourSiltPercentage();
    fractions[2] = soil->getPourSandPercentage();
    // Without soil attributes there are no layers to read, so both flags drop and the pour
    // settings answer.
    if (!soil->getAttributesEnabled())
        useGranularSegment = sampleTerrain = false;

    dt::SoilAttributeSegment layer;
    if (useGranularSegment)
        layer = soil->getGranularAttributeSegment();
    else if (sampleTerrain)
    {
        // Only a soil server samples the terrain; elsewhere the wetness stays unknown, and addDust
        // raises dust without the wetness test.
        if (!isSoilServer() || !heights)
            return false;
        const dt::DynamicTerrainPageIndex index = heights->toDynamicTerrainPageIndex(position);
        const dt::HeightMap* page = heights->getOrCreateHeightMap(index);
        dt::SoilAttributeMap* soilPage = soil->getOrCreateSoilAttributeMap(index);
        if (!page || !soilPage)
            return false;
        // The page's central post, counted on the height page as both grids are the same.
        const auto column = uint32_t(page->getNumColumns() * 0.5);
        // Halves are cut off: 125 rows give row 62, and a single row gives row 0. The post stands
        // for the whole page, wherever on it the position lies.
        const auto row = uint32_t(page->getNumRows() * 0.5);
        // The indices come from the height page, so they are checked against the soil page before
        // getPost.
        if (column >= soilPage->getNumColumns() || row >= soilPage->getNumRows())
            return false;
        const dt::SoilAttributePost& post = soilPage->getPost(column, row);
        if (!post.hasSegments())
            return false;
        layer = post.getTopSegment();
    }
    else
    {
        wetness = soil->getPourWaterVolumePercentage();
        return true;
    }
    if (!layer.valid())
        return false;
    // From here the layer's own mixture replaces the pour fractions set at the top.
    wetness = layer.getWaterVolumePercentage();
    fractions[0] = layer.getClayPercentage();
    fractions[1] = layer.getSiltPercentage();
    fractions[2] = layer.getSandPercentage();
    return true;
}

// Raises one dust effect at the position unless dust is off, the last one is too recent or the
// soil is known to be wet. The cheap tests come first, so that the soil is not looked up on calls
// the timeout rejects.
void TerrainManager::addDust(const gmtl::Vec3d& position, bool useGranularSegment, bool sampleTerrain,
                             float p1, float p2, float p3, float p4)
{
    if (!dustEnabled)
        return;
    // Dividing by a double keeps the milliseconds: 1500 ticks are 1.5 s.
    const double now = dustClock() / 1000.0;
    // An age equal to the timeout still waits: with a timeout of 2 s and the last dust at 10 s,
    // 12.0 s is refused and 12.001 s passes.
    if (now - lastDustTime <= dustTimeout)
        return;

    float wetness = 0.0f;
    float fractions[3] = {0.0f, 0.0f, 0.0f}; // none without a soil manager
    // Unknown wetness does not stop the dust; only a value found and above 0.3 does, so exactly
    // 0.3 still raises it.
    if (dustWetness(position, useGranularSegment, sampleTerrain, wetness, fractions) &&
        wetness > DUST_WETNESS_LIMIT)
        return;

    agent::AgentNode* root = agent::AgentFactory::getRootAgent();
    if (!root)
    {
        QUORVIS_LOG(dustCategory, LEVEL_WARN, "No root agent to raise dust under");
        return;
    }
    particle_effect::ParticleEffectConfig config;
    config.setEffectName("dust");
    // Comes before the four setters, so that the caller's values are the last ones written.
    config.setDefaults();
    config.setSize(p1);
    config.setRate(p2);
    config.setDuration(p3);
    config.setOpacity(p4);
    particle_effect::ParticleEffectAgentFactory factory(config);
    agent::AgentNode* effect = factory.createAgent();
    root->addChild(effect);
    effect->setPosition(position);

    // An effect without this component keeps the fractions it was made with.
    if (auto* component = dynamic_cast<particle_effect::ParticleEffectComponent*>(
            effect->getComponent("ParticleEffectComponent")))
    {
        osg::ref_ptr<osg::Node> node = component->getEffectNode();
        osg::StateSet* state = node ? node->getStateSet() : nullptr;
        setFraction(state, "clayPercentage", fractions[0]);
        setFraction(state, "siltPercentage", fractions[1]);
        setFraction(state, "sandPercentage", fractions[2]);
    }
    // Written only once an effect was raised; a call refused for wet soil or a missing root does
    // not restart the timeout.
    lastDustTime = now;
}

} // namespace terrain
} // namespace quorvis
