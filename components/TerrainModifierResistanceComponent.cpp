/*
 * Lets loose or weak soil give way under a digging bucket while firm soil holds it, and moves the
 * cut soil. prePhysicsTick stores the tool's pose and arms the calculation; the tick's first
 * usable terrain contact in onCollision runs computeResistance, weighs soil forces against the
 * bucket's push, and frees axes of the contact normals. postPhysicsUpdate then picks one of three
 * terrain modifiers by soil state and teeth direction, displaces the terrain, and updates volume,
 * sounds and dirt pile before clearing the forces. The following prePhysicsUpdate throws out
 * whatever volume was lost.
 */
#include "components/TerrainModifierResistanceComponent.h"

#include "agent/AgentFactory.h"
#include "agent/AgentNode.h"
#include "agent/CollisionData.h"
#include "agent/GeometryComponent.h"
#include "agent/Input.h"
#include "components/HingeController.h"
#include "components/Partners.h"
#include "dynamics/DynamicsBody.h"
#include "dynamics/DynamicsCollisionData.h"
#include "dynamics/DynamicsContactPoint.h"
#include "dynamics/DynamicsRevoluteJoint.h"
#include "logging/Logger.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "platform/dt/HeightMap.h"
#include "platform/dt/HeightMapManager.h"
#include "platform/dt/SoilAttributeMapManager.h"
#include "platform/gmtl/EulerAngle.h"
#include "platform/gmtl/Generate.h"
#include "platform/gmtl/MatrixOps.h"
#include "platform/gmtl/VecOps.h"
#include "platform/timer/Timer.h"
#include "sceneutils/GetDirt.h"
#include "sceneutils/ShaderGenerator.h"
#include "sceneutils/SimpleGeometryGenerator.h"
#include "sound/Sound.h"
#include "sound/SoundComponent.h"
#include "terrain/ClumpSystem.h"
#include "terrain/OsgHeightMapManager.h"
#include "terrain/TerrainManager.h"

#include <algorithm>
#include <cmath>
#include <random>

QUORVIS_LOG_CATEGORY(soilLog, "components.soil");

namespace quorvis
{
namespace components
{
namespace
{

constexpr double pi = 3.14159265358979323846;
// Bodies whose type differs from this one are left alone by onCollision.
constexpr dynamics::BODY_TYPE terrainBodyType = 2;
// Components looked up on the tool's parent agent, not on the tool itself; setLoads skips a name
// that is absent or is not a HingeController.
const char* const hingeNames[] = {"baseJointController", "arm1JointController", "arm2JointController",
                                  "bucketJointController"};
// Used as both ends of the entrance when the bucket is tipped too far: the width becomes zero and
// the place far from the digging, so no soil passes through it.
const gmtl::Vec3d closedPoint(100000.0, 100000.0, 100000.0);

dt::HeightMapManager* heightManager()
{
    return dt::DynamicTerrainManager::instance()->getHeightMapManager();
}

dt::SoilAttributeMapManager* soilManager()
{
    return dt::DynamicTerrainManager::instance()->getSoilAttributeMapManager();
}

// Uniform in [0, 1].
double random01()
{
    // The engine is seeded once, on the first call, and later calls continue the same sequence.
    static std::mt19937 engine(std::random_device{}());
    return std::uniform_real_distribution<double>(0.0, 1.0)(engine);
}

gmtl::Vec3d toDouble(const gmtl::Vec3f& v)
{
    return gmtl::Vec3d(v[0], v[1], v[2]);
}

// The translation sits in the fourth column, so points are column vectors multiplied from the
// right.
gmtl::Vec3d position(const gmtl::Matrix44d& m)
{
    return gmtl::Vec3d(m(0, 3), m(1, 3), m(2, 3));
}

gmtl::Quatd rotation(const gmtl::Matrix44d& m)
{
    gmtl::Quatd q;
    return gmtl::set(q, m);
}

osg::Vec3 toOsg(const gmtl::Vec3d& v)
{
    return osg::Vec3(float(v[0]), float(v[1]), float(v[2]));
}

// The cab is a sibling of the tool, reached through the parent. A missing agent, parent, cab or
// component gives null, and so does a component of another type, so callers test the result.
sound::Sound* cabSound(agent::AgentNode* agent, const char* name)
{
    agent::AgentNode* parent = agent ? agent->getParent() : nullptr;
    agent::AgentNode* cab = parent ? parent->getChild("cab") : nullptr;
    auto* component = cab ? dynamic_cast<sound::SoundComponent*>(cab->getComponent(name)) : nullptr;
    return component ? component->getSound().get() : nullptr;
}

} // namespace

QUORVIS_DEFINE_COMPONENT_FIELDS(TerrainModifierResistanceComponent, TerrainModifierComponent)

void TerrainModifierResistanceComponent::initAccessors(TerrainModifierResistanceComponent*)
{
    using C = TerrainModifierResistanceComponent;
    _accessors = new agent::AccessorMap;
    agent::addField(*_accessors, "minMovingSpeed", &C::minMovingSpeed);
    agent::addField(*_accessors, "xHalfExtentsFactor", &C::xHalfExtentsFactor);
    agent::addField(*_accessors, "yHalfExtentsFactor", &C::yHalfExtentsFactor);
    agent::addField(*_accessors, "zHalfExtentsFactor", &C::zHalfExtentsFactor);
    agent::addField(*_accessors, "doDrawDebug", &C::doDrawDebug);
    agent::addField(*_accessors, "debugDrawPenetrationNormalizationFactor",
                    &C::debugDrawPenetrationNormalizationFactor);
    agent::addField(*_accessors, "debugDrawSeparationNormalizationFactor",
                    &C::debugDrawSeparationNormalizationFactor);
    agent::addField(*_accessors, "debugDrawOtherNormalizationFactor", &C::debugDrawOtherNormalizationFactor);
    agent::addField(*_accessors, "debugDrawLineTickness", &C::debugDrawLineTickness);
    agent::addField(*_accessors, "maxBucketTorqueMagnitude", &C::maxBucketTorqueMagnitude);
    agent::addField(*_accessors, "clayPenetrationPercentageIncrease", &C::clayPenetrationPercentageIncrease);
    agent::addField(*_accessors, "siltPenetrationPercentageIncrease", &C::siltPenetrationPercentageIncrease);
    agent::addField(*_accessors, "waterPenetrationPercentageReduction",
                    &C::waterPenetrationPercentageReduction);
    agent::addField(*_accessors, "baseSandPenetrationResistance", &C::baseSandPenetrationResistance);
    // Limit for the height delta at the entrance: ground raised by more than this counts as loose
    // even if its surface is not penetrable.
    agent::addField(*_accessors, "aboveOriginalTerrainThreshold", &C::aboveOriginalTerrainThreshold);
    // This limit and the next are compared with the world z of the cutting direction, where -1 is
    // straight down for a unit vector. They are not angles.
    agent::addField(*_accessors, "teethPointingDownZMax", &C::teethPointingDownZMax);
    agent::addField(*_accessors, "teethPointingUpZMin", &C::teethPointingUpZMin);
    agent::addField(*_accessors, "useEntranceMaxAngle", &C::useEntranceMaxAngle);
}

QUORVIS_REGISTER_COMPONENT_WITH_FIELDS(TerrainModifierResistanceComponent);

TerrainModifierResistanceComponent::TerrainModifierResistanceComponent()
    : dataProvider(std::make_shared<dt::DynamicTerrainDataProvider>())
{
    // The processor is given the same provider object that followDataModel refreshes, so both read
    // the same height and soil maps.
    followDataModel();
    soilProcessor.setDataProvider(dataProvider);
    // Default unit weight (N/m^3) and soil-tool friction (23.5 degrees) where the soil gives none; the
    // floor's bearing length and the lip's thickness (m) of the bucket.
    soilInput.setBearingLength(0.31);
    soilInput.setDefaultUnitWeight(12020.0);
    soilInput.setDefaultToolFrictionAngle(0.4101523856321971);
    soilInput.setLipThickness(0.15f);
    soilProcessor.setMaxAngleOfTeethToGravityForPenetration(70.0);
}

// Looks the managers up again instead of trusting those from construction. It runs before the soil
// is queried in onCollision and in postPhysicsUpdate, so a replaced manager is picked up there.
void TerrainModifierResistanceComponent::followDataModel()
{
    dataProvider->setHeightMapManager(heightManager());
    dataProvider->setSoilAttributeMapManager(soilManager());
}

// Sounds that cannot be found are skipped, and the base initialization runs either way. The
// maximum pitch of 1.15 equals the target updateSounds uses for a moving arm that is not digging.
agent::Component* TerrainModifierResistanceComponent::initialize()
{
    if (sound::Sound* engine = cabSound(getAgentNode(), "EngineSound"))
        engine->setGain(0.1f);
    if (sound::Sound* hydraulic = cabSound(getAgentNode(), "HydraulicSound"))
    {
        hydraulic->setGain(1.1f);
        hydraulic->setMinPitch(1.0f);
        hydraulic->setMaxPitch(1.15f);
        hydraulic->setPitchIncrement(0.45f);
    }
    return TerrainModifierComponent::initialize();
}

// Runs on every agent modification, but does its work only while the modifier is not yet
// initialized and a body exists. The bucket mass is read here, once, so later changes to the
// body's mass do not reach soilInput.
void TerrainModifierResistanceComponent::setupModifierBody()
{
    dynamics::DynamicsBody* body = getToolBody();
    if (initialized || !body)
        return;
    soilInput.setBucketMass(body->getMass());
    TerrainModifierComponent::setupModifierBody();
}

// Ignores the caller's shape choice and factors and builds three modifiers in the body's frame:
// the full bucket in out, the boxes at 1 to 5 for the entrance, and a rescaled full bucket for
// compacting.
void TerrainModifierResistanceComponent::buildTerrainModifier(dt::TerrainModifier& out, bool, float, float,
                                                              float)
{
    dynamics::DynamicsBody* body = getToolBody();
    // The entrance modifier takes the boxes at index 1 to 5, so six shapes are needed for a
    // complete one. With four shapes it would get only those at 1 to 3.
    if (body && body->getShapeCount() < 6 && !fewShapesWarned)
    {
        fewShapesWarned = true;
        QUORVIS_LOG(soilLog, LEVEL_WARN,
                    "The bucket of " << (getAgentNode() ? getAgentNode()->getName() : std::string("?"))
                                     << " has " << body->getShapeCount()
                                     << " shapes, fewer than six: it digs with those it has");
    }
    TerrainModifierComponent::buildTerrainModifier(out, true, 1.0f, 1.0f, 1.0f);
    TerrainModifierComponent::buildTerrainModifier(entranceModifier, false, 1.0f, 1.0f, 1.0f);
    // This call also covers all shapes, so it sets the entrance centre, corner and cutting
    // direction again; the values used below and later are the ones it leaves.
    TerrainModifierComponent::buildTerrainModifier(compactingModifier, true, xHalfExtentsFactor,
                                                   yHalfExtentsFactor, zHalfExtentsFactor);
    // These body-frame copies are needed because postPhysicsUpdate overwrites the modifiers'
    // entrances with a closed one and must be able to open them again.
    entranceModifierEntrance = entranceModifier.getGranularEntrance(0);
    baseEntrance = out.getGranularEntrance(0);
    soilInput.setEntranceCenter(entranceCenter);
    const bool hasEntrance = out.getNumGranularEntrances() > 0;
    soilInput.setEntranceWidth(
        hasEntrance ? gmtl::length(gmtl::Vec3d(baseEntrance.second - baseEntrance.first)) : 0.0);
}

// The speed test comes first, so a body at or below minMovingSpeed gives false before its
// direction is asked for; the direction of a body at rest has no meaning.
bool TerrainModifierResistanceComponent::isMovingAlongTool(const gmtl::Matrix44d& toolTransform)
{
    dynamics::DynamicsBody* body = getToolBody();
    if (!body || gmtl::length(body->getVelocity()) <= minMovingSpeed)
        return false;
    return gmtl::dot(getCuttingDirection(toolTransform), getMovingDirection()) > 0.3f;
}

// Must run before the tick's contacts are handled: onCollision measures from this pose and
// calculates only while resistanceDue is set. The two teeth flags also hold for the rest of the
// tick, including postPhysicsUpdate. A direction between the two limits sets neither.
void TerrainModifierResistanceComponent::prePhysicsTick()
{
    dynamics::DynamicsBody* body = getToolBody();
    if (!body)
        return;
    body->getTransform(tickStartTransform);
    resistanceDue = true;
    const gmtl::Vec3d d = rotate(tickStartTransform, cuttingDirection);
    teethPointingDown = d[2] < teethPointingDownZMax;
    teethPointingUp = d[2] > teethPointingUpZMin;
}

// Fills soilInput from both poses and lets the processor write soilResult. Depth, teeth angle and
// soil state are taken at the start pose, while the contact points come from the modifier at the
// current pose.
void TerrainModifierResistanceComponent::computeResistance(const gmtl::Matrix44d& start,
                                                           const gmtl::Matrix44d& current,
                                                           const dt::TerrainModifier& placed)
{
    soilInput.setStartPose(position(start), rotation(start));
    soilInput.setCurrentPose(position(current), rotation(current));
    const gmtl::Vec3d e = getEntranceCenter(start);
    // Depth of the entrance below the terrain, never negative: ground at 10.0 and entrance at 9.6
    // give 0.4, while an entrance at 10.2 gives 0.
    soilInput.setEntranceDepth(std::max(dataProvider->getHeightOfTerrainAtLocation(e) - e[2], 0.0));
    const gmtl::Vec3f c = getCuttingDirection(start);
    soilInput.setCuttingDirection(toDouble(c));

    // Stays false when there is no height manager or no page under the body, leaving the decision
    // to the surface test alone.
    bool above = false;
    dt::HeightMapManager* heights = heightManager();
    if (heights)
        if (dt::HeightMap* page =
                heights->getHeightMap(heights->toDynamicTerrainPageIndex(position(current))))
            above = page->getInterpolatedHeightDeltaGridCoord(page->terrainLocalCoordToGrid(e)) >
                    aboveOriginalTerrainThreshold;
    // Weak soil is a subset of loose soil. Both flags keep their value until the next calculation,
    // so in a tick without contact postPhysicsUpdate still acts on the last soil touched.
    looseSoil = dataProvider->isSurfacePenetrable(e) || above;
    weakSoil = looseSoil && dataProvider->getSoilCohesionAtLocation(e) < 300000.0;

    // Rounding can push the value slightly past 1 or -1, where acos would give NaN, hence the two
    // explicit cases. The angle is measured from straight down and then turned into one below the
    // horizontal: a z of -0.5 gives 60 degrees from down, so the teeth angle is 30 degrees; level
    // teeth give 0 and upward ones a negative angle.
    const double down = -double(c[2]);
    const double angle = down >= 1.0 ? 0.0 : (down <= -1.0 ? pi : std::acos(down));
    soilInput.setTeethAngle(pi / 2.0 - angle);

    // Only the contact points of this push are used. Without a height manager the list stays
    // empty, which also replaces the points of the previous calculation.
    dt::TerrainModifiedResult result(2);
    if (heights)
        heights->pushDownTerrain(placed, result, true);
    soilInput.setContactPoints(result.contactPoints);

    // Copied in on each calculation, so a changed field takes effect with the next one.
    soilProcessor.setClayPenetrationPercentageIncrease(clayPenetrationPercentageIncrease);
    soilProcessor.setSiltPenetrationPercentageIncrease(siltPenetrationPercentageIncrease);
    soilProcessor.setWaterPenetrationPercentageReduction(waterPenetrationPercentageReduction);
    soilProcessor.setBaseSandPenetrationResistance(baseSandPenetrationResistance);
    soilProcessor.process(soilInput, soilResult);
}

// The joint is kept once found; until then the search is repeated on each call, so a joint created
// after the bucket is still picked up. Null means the push is worked out without the joint's
// force.
dynamics::DynamicsRevoluteJoint* TerrainModifierResistanceComponent::getBucketJoint()
{
    if (!bucketJoint && getAgentNode())
        bucketJoint = findRevoluteJoint(getAgentNode()->getParent(), "bucket_groupConstraint1");
    return bucketJoint;
}

// Does not drop all terrain contacts. It decides per world axis whether the soil gives way, then
// strips that axis from the contact normals, so the solver still holds the bucket along the
// others.
void TerrainModifierResistanceComponent::onCollision(agent::CollisionData& collision)
{
    dynamics::DynamicsBody* body = getToolBody();
    if (!body || collision.agentA != getAgentNode() || !collision.collisionData)
        return;
    dynamics::DynamicsBody* terrainBody = findBody(collision.agentB);
    if (!terrainBody || terrainBody->getBodyType() != terrainBodyType)
        return;
    // Without this the terrain could bounce the bucket back instead of merely stopping it.
    terrainBody->setRestitution(0.0f);
    dynamics::DynamicsCollisionData& contacts = *collision.collisionData;
    // Rising out of the soil meets no resistance. Returning here leaves resistanceDue set, so
    // updateSounds does not treat the tick as digging.
    if (isMovingUp())
    {
        contacts.ignore();
        return;
    }

    followDataModel();
    gmtl::Matrix44d current;
    body->getTransform(current);
    const gmtl::Matrix44d inverse = gmtl::makeInvert(current);
    // Several collisions can arrive in one tick. The first does the calculation and the rest reuse
    // canMove and the soil flags, so they all follow the same decision.
    if (resistanceDue)
    {
        resistanceDue = false;
        computeResistance(tickStartTransform, current, modifier.transformBy(current));

        const double g = soilProcessor.getReferenceForce();
        // In uncompacted soil where the three forces practically vanish, an upward penetration of
        // the reference force takes their place. Otherwise the vertical total would be near zero
        // and almost any push would exceed it.
        if (std::fabs(soilResult.support[2]) < 1e-05 &&
            dataProvider->getSoilCompactionAtLocation(position(current)) == 0.0 &&
            gmtl::length(soilResult.penetration) < 1e-05 && gmtl::length(soilResult.separation) < 1e-05)
            soilResult.penetration = gmtl::Vec3d(0.0, 0.0, g);
        totalResistance = soilResult.separation + soilResult.penetration + soilResult.support;

        const gmtl::Vec3f v = body->getVelocity();
        const gmtl::Vec3f w = body->getAngularVelocity();
        bucketPush = gmtl::Vec3d();
        // Distance from the body's origin to the entrance centre, the arm that turns bucket torque
        // into a force at the cutting edge. At zero the division is skipped and only the joint
        // force counts.
        const double lever = gmtl::length(entranceCenter);
        if (lever > 0.0)
        {
            const double b = agent::Input::instance()->getAxis("bucketJoint");
            // Half deflection of the axis, a maximum torque of 1000 and a lever of 2 give 0.5 x
            // 1000 / 2 = 250. The sign of the axis is dropped; the direction comes from the x
            // component of the angular velocity, and a value of 0 counts as negative.
            const double k = std::fabs(b) * maxBucketTorqueMagnitude / lever;
            const double s = w[0] > 0.0f ? 1.0 : -1.0;
            bucketPush = rotate(current, cuttingDirection * (s * k));
        }
        if (dynamics::DynamicsRevoluteJoint* joint = getBucketJoint())
            bucketPush = bucketPush - toDouble(joint->getAppliedForceOnBodyB());

        // Firm soil leaves all three axes blocked, so apart from downward normals its contacts act
        // unchanged.
        canMove[0] = canMove[1] = canMove[2] = false;
        if (looseSoil)
        {
            const double p = gmtl::length(soilResult.penetration);
            // True only for a penetration force inside its range by a margin of 0.001 at both
            // ends; a force at the upper value means the teeth do not get in.
            const bool penetrating =
                teethPointingDown && p >= 0.001 && p < soilProcessor.getUpperPenetrationValue() - 0.001;
            for (int i = 0; i < 3; ++i)
            {
                // Here the resistance points the way the body already moves, so it opposes
                // nothing. Horizontally the axis is freed and its resistance cleared; vertically
                // the axis stays blocked, so the bucket does not lose its support.
                if (v[i] * totalResistance[i] > 0.0)
                {
                    if (i < 2)
                    {
                        canMove[i] = true;
                        totalResistance[i] = 0.0;
                    }
                    continue;
                }
                // The vertical axis reaches the force test only while the teeth penetrate or the
                // support lies strictly between 0 and the reference force. With a reference of
                // 5000, a support of 3000 passes and one of 5000 does not.
                if (i == 2 && !(penetrating || (0.0 < soilResult.support[2] && soilResult.support[2] < g)))
                    continue;
                // World y is freed without comparing forces unless the teeth point up; then the
                // test below decides.
                if (i == 1 && !teethPointingUp)
                    canMove[1] = true;
                // The push must exceed the resistance: 800 against a push of 1000 frees the axis,
                // equal values keep it blocked.
                if (std::fabs(totalResistance[i]) < std::fabs(bucketPush[i]))
                    canMove[i] = true;
            }
        }
        QUORVIS_LOG(soilLog, LEVEL_DEBUG,
                    "Total Resistance = (" << totalResistance[0] << ", " << totalResistance[1] << ", "
                                           << totalResistance[2] << ") can move (" << canMove[0] << ", "
                                           << canMove[1] << ", " << canMove[2] << ")");
    }

    // With only z free, a normal of (0.6, 0, 0.8) becomes (0.6, 0, 0) and after normalizing (1, 0,
    // 0): the contact still blocks sideways motion but no longer holds the bucket up.
    for (int i = 0; i < contacts.getNumContactPoints(); ++i)
    {
        dynamics::DynamicsContactPoint& point = contacts.getContactPoint(i);
        gmtl::Vec3f normal = point.normal;
        bool changed = false;
        for (int axis = 0; axis < 3; ++axis)
            if (canMove[axis] && normal[axis] != 0.0f)
            {
                normal[axis] = 0.0f;
                changed = true;
            }
        // A downward normal would press the bucket into the ground, so this part is removed even
        // when no axis is free.
        if (normal[2] < 0.0f)
        {
            normal[2] = 0.0f;
            changed = true;
        }
        if (!changed)
            continue;
        // The exact comparison works because cleared components were assigned 0. Such a contact
        // has no direction left, and normalizing it would divide by zero.
        if (gmtl::length(normal) == 0.0f)
        {
            contacts.ignore(i);
            continue;
        }
        gmtl::normalize(normal);
        // The old distance was measured along the old normal, so it is cleared before the new
        // normal is set.
        point.setDistance(0.0f);
        point.setNormal(normal);
    }

    // In weak soil the contacts ahead of the entrance corner are dropped so that the cutting edge
    // can pass. The points are taken into the body's frame because the corner and the cutting
    // direction are stored there. For a direction of (0, -1, 0), an offset of (0, -0.2, 0.1) is
    // ahead and ignored.
    if (weakSoil)
        for (int i = 0; i < contacts.getNumContactPoints(); ++i)
        {
            gmtl::Vec3d offset =
                transformPoint(inverse, contacts.getContactPoint(i).position) - entranceCorner;
            // The length test keeps a contact exactly at the corner from being normalized; that
            // contact stays active.
            if (gmtl::length(offset) > 0.0 && gmtl::normalize(offset) > 0.0 &&
                gmtl::dot(offset, cuttingDirection) > 0.0)
                contacts.ignore(i);
        }
}

void TerrainModifierResistanceComponent::setLoads(float load)
{
    agent::AgentNode* parent = getAgentNode() ? getAgentNode()->getParent() : nullptr;
    if (!parent)
        return;
    for (const char* name : hingeNames)
        if (auto* hinge = dynamic_cast<HingeController*>(parent->getComponent(name)))
            hinge->setLoad(load);
}

// Clears the hinge loads set by the last postPhysicsUpdate, then throws out the volume that update
// lost, along the entrance at the body's present pose. With a closed entrance nothing is thrown.
void TerrainModifierResistanceComponent::prePhysicsUpdate()
{
    TerrainModifierComponent::prePhysicsUpdate();
    setLoads(0.0f);
    dynamics::DynamicsBody* body = getToolBody();
    if (!entranceOpen || !body)
        return;
    gmtl::Matrix44d transform;
    body->getTransform(transform);
    const dt::TerrainModifier::Entrance e = entranceModifier.transformBy(transform).getGranularEntrance(0);
    throwSoil(lastVolumeChange, e.first, e.second, gmtl::Vec3d(0.1, 0.1, 0.1), gmtl::Vec3d());
}

// Takes a change of volume and reacts only to a loss, which is negative. Small losses add up in
// pendingDumpVolume until they are worth showing; clumps need the terrain dynamics and a clump
// system, while dust is raised either way.
void TerrainModifierResistanceComponent::throwSoil(float volume, const gmtl::Vec3d& a, const gmtl::Vec3d& b,
                                                   const gmtl::Vec3d& spread, const gmtl::Vec3d& offset)
{
    if (volume >= 0.0f)
        return;
    pendingDumpVolume += volume;
    // Three losses of 0.0004 reach -0.0012, so the third one triggers the throw and the first two
    // merely accumulate.
    if (!(pendingDumpVolume < -0.001f))
        return;
    // One clump per 0.3 share of the volume, cut to a whole number and at least 1: a loss of 10
    // gives 3, a loss of 0.5 gives 1.
    const int n = std::max(int(std::fabs(pendingDumpVolume) * 0.05f * 6.0f), 1);
    pendingDumpVolume = 0.0f;

    osg::ref_ptr<terrain::TerrainManager> terrain = terrain::TerrainManager::instance();
    terrain::OsgHeightMapManager* heights = terrain->getHeightMapManager();
    if (heights && heights->getTerrainDynamicsSettings().isEnabled() && heights->getClumpSystem())
    {
        dt::SoilAttributeSegment segment;
        dt::SoilAttributeMapManager* soil = soilManager();
        if (soil && soil->getAttributesEnabled())
            segment = soil->getGranularAttributeSegment();
        for (int i = 0; i < n; ++i)
        {
            // Places the clump between a and six sevenths of the way to b; a value of 3.5 is the
            // middle. The same random factor scales all three spread components, so the shift runs
            // along one diagonal.
            const double along = random01() * 6.0, r = random01();
            heights->getClumpSystem()->create(a + (b - a) / 7.0 * along + spread * r, gmtl::Vec3f(),
                                              heights->getTerrainDynamicsSettings(), segment);
        }
    }
    gmtl::Vec3d p = a + offset;
    // The two amounts grow with the number of clumps up to their caps: 4 clumps already reach
    // 3.75, and 15 reach 25.
    terrain->addDust(p, true, false, std::min(std::max(float(n), 0.0f), 3.75f),
                     std::min(std::max(1.75f * float(n), 0.0f), 25.0f), 1.0f, 1.0f);
    // The first dust is raised at the entrance, the second at the point after it has been clamped
    // to the ground.
    terrain->groundClamp(p, true, nullptr, true, false);
    terrain->addDust(p, true, false, 2.0f, 7.5f, 0.5f, 1.0f);
}

// Must run before postPhysicsUpdate resets soilResult, since the hydraulic pitch depends on the
// separation force.
void TerrainModifierResistanceComponent::updateSounds()
{
    agent::Input* input = agent::Input::instance();
    if (sound::Sound* hydraulic = cabSound(getAgentNode(), "HydraulicSound"))
    {
        const bool active = input->getAxis("arm1Joint") != 0.0f || input->getAxis("arm2Joint") != 0.0f ||
                            input->getAxis("bucketJoint") != 0.0f;
        // A cleared flag means that onCollision calculated a resistance in this tick.
        const bool digging = !resistanceDue;
        const float separation = float(gmtl::length(soilResult.separation));
        // Digging with a separation force of 15000 aims at 1.4 + 0.5 = 1.9, moving freely at 1.15,
        // and an idle arm at 1.0. The pitch fades towards the target instead of jumping.
        const float target = active && digging ? 1.4f + separation / 30000.0f : (active ? 1.15f : 1.0f);
        hydraulic->setMaxPitch(target);
        if (hydraulic->getPitch() <= target)
            hydraulic->fadePitchUp();
        else
            hydraulic->fadePitchDown();
    }
    if (sound::Sound* engine = cabSound(getAgentNode(), "EngineSound"))
    {
        // The mean deflection of both throttles adds at most 0.2 when the axes stay within -1 to
        // 1, and nothing while the toggle is not pressed.
        const float throttle =
            input->isButtonPressed("throttle_toggle")
                ? (std::fabs(input->getAxis("left_throttle")) + std::fabs(input->getAxis("right_throttle"))) *
                      0.5f * 0.2f
                : 0.0f;
        engine->setPitch(1.0f + throttle);
    }
}

// The order matters: loads, sounds and debug lines read soilResult before it is reset at the end,
// and the dirt pile is built after the new volume is set. Without a body or a height manager
// nothing is updated.
void TerrainModifierResistanceComponent::postPhysicsUpdate()
{
    dynamics::DynamicsBody* body = getToolBody();
    dt::HeightMapManager* heights = heightManager();
    if (!body || !heights)
        return;
    followDataModel();
    // A separation force of 15000 gives a load of 0.5; from 30000 on it stays at 1.
    setLoads(std::min(std::max(float(gmtl::length(soilResult.separation) / 30000.0), 0.0f), 1.0f));
    updateSounds();

    gmtl::Matrix44d current;
    body->getTransform(current);
    gmtl::EulerAngleXYZd euler;
    gmtl::set(euler, gmtl::makeInvert(current));
    entranceOpen = euler[0] < useEntranceMaxAngle;
    // The entrances are set in the body's frame, before the modifiers are placed below, because
    // the placed ones take their entrance from these.
    if (entranceOpen)
    {
        entranceModifier.setGranularEntrance(entranceModifierEntrance);
        modifier.setGranularEntrance(baseEntrance);
        compactingModifier.setGranularEntrance(baseEntrance);
    }
    else
    {
        const dt::TerrainModifier::Entrance closed(closedPoint, closedPoint);
        entranceModifier.setGranularEntrance(closed);
        modifier.setGranularEntrance(closed);
        compactingModifier.setGranularEntrance(closed);
    }
    const dt::TerrainModifier placedBase = modifier.transformBy(current);
    const dt::TerrainModifier placedEntrance = entranceModifier.transformBy(current);
    dt::TerrainModifier placedCompacting = compactingModifier.transformBy(current);
    const float postArea = heights->getPostArea();
    // The height map counts soil in units of the post area. With an area of 0.25, a volume of 0.5
    // goes in as 2; if 1.6 comes back, the bucket holds 0.4 and the change is -0.1, which the next
    // prePhysicsUpdate throws out.
    float amount = inBucket / postArea;
    const float dt = timer::Timer::instance()->getDeltaTime();

    // The order of the cases decides. Firm ground is touched only through the entrance, and only
    // when soil is carried and the teeth are not up. Weak soil under downward teeth also uses the
    // entrance; fully compacted weak soil with the entrance at or above ground gets the compacting
    // shape; what remains uses the full bucket unless the teeth point up. lastChoice records 0 for
    // none, 1 full, 2 entrance, 3 compacting.
    const dt::TerrainModifier* chosen = nullptr;
    lastChoice = 0;
    if (!looseSoil)
    {
        if (!teethPointingUp && std::fabs(inBucket) >= 1e-05f)
            chosen = &placedEntrance, lastChoice = 2;
    }
    else if (weakSoil && teethPointingDown)
        chosen = &placedEntrance, lastChoice = 2;
    else if (dataProvider->getSoilCompactionAtLocation(position(current)) == 1.0 &&
             soilInput.getEntranceDepth() <= 0.0 && weakSoil)
    {
        placedCompacting.setCompactionPercentage(1.0f);
        chosen = &placedCompacting, lastChoice = 3;
    }
    else if (!teethPointingUp)
        chosen = &placedBase, lastChoice = 1;

    if (chosen)
    {
        // The entrance's travel since the last update; none after a closed entrance or at the start.
        const dt::TerrainModifier::Entrance e = chosen->getGranularEntrance(0);
        gmtl::Vec3d travel;
        if (lastEntranceValid && chosen->hasOpenGranularEntrance())
            travel = e.second - lastEntrancePoint;
        const float direction[3] = {float(travel[0]), float(travel[1]), float(travel[2])};
        heights->processGranularDisplacement(dt, *chosen, direction, nullptr, &amount);
    }
    // Drawn here while soilResult still holds this tick's forces; an empty modifier is passed on
    // when nothing was chosen.
    if (doDrawDebug)
    {
        lastChosen = chosen ? *chosen : dt::TerrainModifier();
        onModifierPlaced(lastChosen);
        drawDebug();
    }

    const float filled = postArea * amount;
    // Taken against the old inBucket, so it has to come before setDirtVolume.
    lastVolumeChange = filled - inBucket;
    setDirtVolume(filled);
    // An emptied bucket forgets its soil mix, so the next load does not inherit it.
    if (amount == 0.0f)
        if (dt::SoilAttributeMapManager* soil = soilManager())
            soil->resetGranularAttributeSegment();
    // Remembered from the full bucket whichever modifier was chosen. A closed entrance marks the
    // point invalid, which keeps the far-off closed point from producing a huge travel on
    // reopening.
    lastEntranceValid = placedBase.hasOpenGranularEntrance();
    lastEntrancePoint = placedBase.getGranularEntrance(0).second;
    heights->commit();

    updateDirtPile();
    // Cleared so that a tick without terrain contact shows no load, digging force or debug lines
    // left over from this one.
    bucketPush = gmtl::Vec3d();
    soilResult.reset();
}

// Fetches a pile for the current normdirt and soil mix and swaps it in under a fixed transform on
// the agent. Without valid soil attributes the pile is shown as pure clay.
void TerrainModifierResistanceComponent::updateDirtPile()
{
    agent::AgentNode* agent = getAgentNode();
    if (!agent || !agent->getOsgTransform())
        return;
    float clay = 1.0f, silt = 0.0f, sand = 0.0f, water = 0.0f, frozen = 0.0f;
    dt::SoilAttributeMapManager* soil = soilManager();
    if (soil && soil->getAttributesEnabled() && soil->getGranularAttributeSegment().valid())
    {
        const dt::SoilAttributeSegment& s = soil->getGranularAttributeSegment();
        clay = s.getClayPercentage();
        silt = s.getSiltPercentage();
        sand = s.getSandPercentage();
        water = s.getWaterVolumePercentage();
        frozen = s.getFrozenPercentage();
    }
    osg::ref_ptr<terrain::TerrainManager> terrain = terrain::TerrainManager::instance();
    osg::ref_ptr<osg::Node> node = sceneutils::GetDirt(
        normdirt, terrain->getClayTexture(), terrain->getSiltTexture(), terrain->getSandTexture(),
        terrain->getDirtProgram(), clay, silt, sand, water, frozen);
    if (!dirtTransform)
    {
        // The point (22.5, 15, 30) of the pile lands on the bucket's origin. A point 40 further
        // along x is scaled to 1, turned to (0, -1, 0) and tilted to about (0, -0.70, -0.72).
        dirtTransform = new osg::MatrixTransform;
        // Scale and place the unit pile inside the bucket (points: translate, scale, turn about Z, then X).
        dirtTransform->setMatrix(osg::Matrix::translate(-22.5, -15.0, -30.0) *
                                 osg::Matrix::scale(0.025, 0.035, 0.03) *
                                 osg::Matrix::rotate(-pi / 2.0, osg::Vec3(0, 0, 1)) *
                                 osg::Matrix::rotate(0.8, osg::Vec3(1, 0, 0)));
        // An empty node takes the child's place at first, so that the replaceChild below finds
        // something to replace on the first pass too.
        dirtNode = new osg::Node;
        dirtTransform->addChild(dirtNode.get());
        agent->getOsgTransform()->addChild(dirtTransform.get());
    }
    dirtTransform->replaceChild(dirtNode.get(), node.get());
    dirtNode = node;
}

// Finds or creates the named line geometry on the root agent and returns it emptied, so calling it
// is enough to erase a drawing. Null means there is no root agent or component, or that the
// component already holds a node of another kind, which is left untouched.
sceneutils::SimpleGeometryGenerator* TerrainModifierResistanceComponent::generator(const std::string& name)
{
    agent::AgentNode* root = agent::AgentFactory::getRootAgent();
    auto* component =
        root ? dynamic_cast<agent::GeometryComponent*>(root->getOrAddComponent("GeometryComponent", name))
             : nullptr;
    if (!component)
        return nullptr;
    auto* generator = dynamic_cast<sceneutils::SimpleGeometryGenerator*>(component->getOsgNode());
    if (!component->getOsgNode())
    {
        osg::ref_ptr<sceneutils::SimpleGeometryGenerator> made = new sceneutils::SimpleGeometryGenerator;
        made->setName(name);
        sceneutils::ShaderGenerator::instance()->process(made.get(), false, false, true, true);
        component->setOsgNode(made);
        // The raw pointer outlives the local reference because the component now holds the node.
        generator = made.get();
    }
    if (generator)
        generator->clear();
    return generator;
}

void TerrainModifierResistanceComponent::drawDebug()
{
    dynamics::DynamicsBody* body = getToolBody();
    sceneutils::SimpleGeometryGenerator* lines = generator("SoilResistance");
    if (!lines || !body)
        return;
    gmtl::Matrix44d transform;
    body->getTransform(transform);
    // Only the position is applied, not the rotation, so the lines show the forces along the world
    // axes.
    lines->setMatrix(osg::Matrix::translate(toOsg(position(transform))));
    lines->setLineThinkness(float(debugDrawLineTickness));
    const osg::Vec3 origin;
    // Dividing by the factor sets the length: a force of 5000 with a factor of 1000 gives a line
    // of 5 units. Penetration is red, separation green and support blue.
    lines->addLine(origin, toOsg(soilResult.penetration / debugDrawPenetrationNormalizationFactor),
                   osg::Vec4(1, 0, 0, 1));
    lines->addLine(origin, toOsg(soilResult.separation / debugDrawSeparationNormalizationFactor),
                   osg::Vec4(0, 1, 0, 1));
    lines->addLine(origin, toOsg(soilResult.support / debugDrawOtherNormalizationFactor),
                   osg::Vec4(0, 0, 1, 1));
}

// Switches the debug drawing on a button press. Switching it off also has to empty both
// geometries, since the lines last drawn would otherwise stay in the scene.
void TerrainModifierResistanceComponent::update()
{
    if (!agent::Input::instance()->wasButtonPressed("toggleDrawDebug"))
        return;
    doDrawDebug = !doDrawDebug;
    if (!doDrawDebug)
    {
        generator("TerrainModifier");
        generator("SoilResistance");
    }
}

} // namespace components
} // namespace quorvis
