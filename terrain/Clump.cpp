/*
 * Ties a physics body to a drawn node. The body is made at the raw radius, the node is scaled by a
 * soil-adjusted one, and the update callback copies the body's transform to the node. Drawing
 * state is split: textures sit on a geode that clumps may share, soil uniforms on the clump's own
 * node. Detaching keeps body and node, so a clump can be attached again.
 */
#include "terrain/Clump.h"

#include "agent/PhysicsObjects.h"
#include "dynamics/DynamicsBody.h"
#include "dynamics/DynamicsWorld.h"
#include "platform/gmtl/OsgConvert.h"
#include "platform/weather/PrecipitationController.h"
#include "platform/weather/WeatherManager.h"
#include "terrain/TerrainManager.h"

#include <osg/ShapeDrawable>

namespace quorvis
{
namespace terrain
{

namespace
{
constexpr int CLUMP_GROUP = 16;
constexpr int CLUMP_MASK = 2;

float fogDensity()
{
    // 50 percent fog gives 1 and 100 percent gives 2.
    return weather::WeatherManager::instance()->getPrecipitationController()->getFogPercentage() / 50.0f;
}

void setUniform(osg::StateSet* state, const char* name, float value)
{
    if (osg::Uniform* uniform = state->getUniform(name))
        uniform->set(value);
    else
        state->addUniform(new osg::Uniform(name, value));
}
} // namespace

double Clump::soilAdjustedRadius(double r, float silt, float sand)
{
    const float value = float(r);
    // Silt is applied first and sand to its result: r = 1 with both at 0.5 gives 0.9, then 0.63.
    const float r1 = value + (float(double(value) * 0.7999999970197678) - value) * silt;
    return double(r1 + (r1 * 0.39999998f - r1) * sand);
}

Clump::Clump(dynamics::DynamicsWorld* world, double radius, double restitution, double friction,
             osg::ref_ptr<osg::Geode> geode, float clay, float silt, float sand, float waterVolume,
             float frozen, bool)
    : radius(radius), world(world), geode(geode), clayPercentage(clay), siltPercentage(silt),
      sandPercentage(sand), waterVolumePercentage(waterVolume), frozenPercentage(frozen)
{
    // The body takes the parameter, before createOsgClump adjusts the member of the same name.
    body = world->createClump(this, float(radius), float(friction), float(restitution));
    createOsgClump();
    setAttributeUniforms(clay, silt, sand, waterVolume, frozen);
    shrinking = false;
    shrinkable = true;
    attached = false;
}

Clump::~Clump()
{
    // The body must leave the world before it is destroyed.
    detach();
    agent::destroyBody(body);
}

void Clump::createOsgClump()
{
    TerrainManager* terrain = TerrainManager::instance().get();
    // The box has sides of 1, so the node's scale alone sets the drawn size.
    if (!geode)
    {
        geode = new osg::Geode;
        geode->addDrawable(new osg::ShapeDrawable(new osg::Box(osg::Vec3(0, 0, 0), 1.0f)));
        osg::StateSet* textures = geode->getOrCreateStateSet();
        const osg::ref_ptr<osg::Texture2D> soils[] = {terrain->getClayTexture(), terrain->getSiltTexture(),
                                                      terrain->getSandTexture()};
        // Units 0 to 2 must match the ClayTex, SiltTex and SandTex uniforms below.
        for (unsigned unit = 0; unit < 3; ++unit)
            if (soils[unit])
                textures->setTextureAttributeAndModes(unit, soils[unit].get(), osg::StateAttribute::ON);
    }
    node = new osg::MatrixTransform;
    // The member still holds the raw value here; adjusting it twice would shrink it twice.
    radius = soilAdjustedRadius(radius, siltPercentage, sandPercentage);
    node->addChild(geode.get());
    node->setUpdateCallback(this);
    osg::StateSet* state = node->getOrCreateStateSet();
    if (osg::ref_ptr<osg::Program> program = terrain->getDirtProgram())
        state->setAttributeAndModes(program.get(), osg::StateAttribute::ON);
    setUniform(state, "clayPercentage", clayPercentage);
    setUniform(state, "siltPercentage", siltPercentage);
    setUniform(state, "sandPercentage", sandPercentage);
    setUniform(state, "waterVolumePercentage", waterVolumePercentage);
    setUniform(state, "frozenPercentage", frozenPercentage);
    setUniform(state, "fogDensity", fogDensity());
    state->addUniform(new osg::Uniform("ClayTex", 0));
    state->addUniform(new osg::Uniform("SiltTex", 1));
    state->addUniform(new osg::Uniform("SandTex", 2));
}

void Clump::operator()(osg::Node* visited, osg::NodeVisitor* visitor)
{
    gmtl::Matrix44d transform;
    body->getTransform(transform);
    osg::Matrixd matrix = gmtl::toOsg(transform);
    // Scaling comes before the body's rotation and translation, so the position stays unscaled: a
    // radius of 0.1 draws a side of 0.2.
    matrix.preMultScale(osg::Vec3d(2.0 * radius, 2.0 * radius, 2.0 * radius));
    node->setMatrix(matrix);
    traverse(visited, visitor);
}

void Clump::attachToWorld()
{
    world->addBody(body, CLUMP_GROUP, CLUMP_MASK);
    // A recycled body may still carry its last motion. A velocity set before attaching is lost.
    body->setVelocity(gmtl::Vec3f(0.0f, 0.0f, 0.0f));
    body->setAngularVelocity(gmtl::Vec3f(0.0f, 0.0f, 0.0f));
    attached = true;
}

void Clump::detach()
{
    // A second call does nothing, as when a released clump is later destroyed.
    if (!attached)
        return;
    if (node->getNumParents())
        node->getParent(0)->removeChild(node.get());
    world->removeBody(body);
    shrinking = false;
    attached = false;
}

void Clump::setRadius(double r)
{
    // Uses the stored fractions, so a later change of soil resizes nothing until this runs again.
    radius = soilAdjustedRadius(r, siltPercentage, sandPercentage);
}

void Clump::setPosition(const gmtl::Vec3d& position)
{
    body->setPosition(gmtl::Point3d(position[0], position[1], position[2]));
}

void Clump::setVelocity(const gmtl::Vec3f& velocity)
{
    body->setVelocity(velocity);
}

void Clump::setFriction(float friction)
{
    body->setFriction(friction);
}

void Clump::setAttributeUniforms(float clay, float silt, float sand, float waterVolume, float frozen)
{
    clayPercentage = clay;
    siltPercentage = silt;
    sandPercentage = sand;
    waterVolumePercentage = waterVolume;
    frozenPercentage = frozen;
    if (!node)
        return;
    osg::StateSet* state = node->getOrCreateStateSet();
    setUniform(state, "clayPercentage", clay);
    setUniform(state, "siltPercentage", silt);
    setUniform(state, "sandPercentage", sand);
    setUniform(state, "waterVolumePercentage", waterVolume);
    setUniform(state, "frozenPercentage", frozen);
    // Fog is sampled only when this runs, so a change of weather shows at the next call.
    setUniform(state, "fogDensity", fogDensity());
}

gmtl::Vec3d Clump::getPosition() const
{
    // The matrix dates from the last update, so a new setPosition shows here only after the next
    // one.
    const osg::Vec3d t = node->getMatrix().getTrans();
    return gmtl::Vec3d(t.x(), t.y(), t.z());
}

void Clump::setCanShrink(bool value)
{
    shrinkable = value;
    // Forbidding ends a shrink in progress; allowing starts none.
    shrinking = shrinking && value;
}

double Clump::getSecondsSinceMoverTimestamp(osg::Timer_t now) const
{
    // The stamp must not be later than now. An unset stamp is 0, so the result is then the full
    // tick count in seconds.
    return double(now - moverTimestamp) * osg::Timer::instance()->getSecondsPerTick();
}

double Clump::getSecondsSinceTerrainTimestamp(osg::Timer_t now) const
{
    return double(now - terrainTimestamp) * osg::Timer::instance()->getSecondsPerTick();
}

} // namespace terrain
} // namespace quorvis
