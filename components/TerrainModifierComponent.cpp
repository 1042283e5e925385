/*
 * Makes a tool body dig: it displaces terrain, carries soil and meets resistance.
 * setupModifierBody() must run first; it builds modifier from the body's boxes in the body's own
 * frame, and later steps place a copy by the body's current transform. onCollision() derives a
 * soil move ratio and scales contact distances and the body's mass with it. postPhysicsUpdate()
 * displaces the soil and stores the new load through setDirtVolume(), and that load in turn lowers
 * the ratio when the tool cuts forward.
 */
#include "components/TerrainModifierComponent.h"

#include "agent/AgentNode.h"
#include "agent/CollisionData.h"
#include "components/Partners.h"
#include "dynamics/DynamicsBody.h"
#include "dynamics/DynamicsCollisionData.h"
#include "dynamics/DynamicsCollisionShape.h"
#include "dynamics/DynamicsContactPoint.h"
#include "dynamics/Geom.h"
#include "logging/Logger.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "platform/dt/HeightMapManager.h"
#include "platform/dt/SoilAttributeMapManager.h"
#include "platform/gmtl/MatrixOps.h"
#include "platform/gmtl/VecOps.h"

#include <algorithm>
#include <cmath>

QUORVIS_LOG_CATEGORY(modifierLog, "components");

namespace quorvis
{
namespace components
{
namespace
{

constexpr dynamics::BODY_TYPE terrainBodyType = 2;
constexpr dynamics::BODY_TYPE toolBodyType = 4;

dt::HeightMapManager* heightManager()
{
    return dt::DynamicTerrainManager::instance()->getHeightMapManager();
}

// An agent without a body does not count as terrain.
bool isTerrain(agent::AgentNode* agent)
{
    dynamics::DynamicsBody* body = findBody(agent);
    return body && body->getBodyType() == terrainBodyType;
}

} // namespace

QUORVIS_DEFINE_COMPONENT_FIELDS(TerrainModifierComponent, agent::Component)

void TerrainModifierComponent::initAccessors(TerrainModifierComponent*)
{
    _accessors = new agent::AccessorMap;
    agent::addField(*_accessors, "soilResistanceFactor", &TerrainModifierComponent::soilResistanceFactor);
    agent::addField(*_accessors, "dirtVolumeCapacity", &TerrainModifierComponent::dirtVolumeCapacity);
}

QUORVIS_REGISTER_COMPONENT_WITH_FIELDS(TerrainModifierComponent);

// With the clock running from construction, the first displacement covers all the time since then.
TerrainModifierComponent::TerrainModifierComponent()
{
    stopwatch.start();
}

gmtl::Vec3d TerrainModifierComponent::transformPoint(const gmtl::Matrix44d& m, const gmtl::Vec3d& p)
{
    gmtl::Vec3d out;
    double w = m(3, 3);
    for (unsigned r = 0; r < 3; ++r)
        out[r] = m(r, 0) * p[0] + m(r, 1) * p[1] + m(r, 2) * p[2] + m(r, 3);
    w += m(3, 0) * p[0] + m(3, 1) * p[1] + m(3, 2) * p[2];
    // For a rigid transform w is 1 and the division changes nothing. A w near 0 skips it, which
    // keeps the result finite.
    if (std::fabs(w) > 0.0001)
        out = out / w;
    return out;
}

// For directions: the translation column is left out, so moving the tool does not alter the
// result.
gmtl::Vec3d TerrainModifierComponent::rotate(const gmtl::Matrix44d& m, const gmtl::Vec3d& d)
{
    gmtl::Vec3d out;
    for (unsigned r = 0; r < 3; ++r)
        out[r] = m(r, 0) * d[0] + m(r, 1) * d[1] + m(r, 2) * d[2];
    return out;
}

dynamics::DynamicsBody* TerrainModifierComponent::getToolBody()
{
    return findBody(getAgentNode());
}

void TerrainModifierComponent::setupModifierBody()
{
    dynamics::DynamicsBody* body = getToolBody();
    // A missing body leaves initialized unset, so a later call can try again. Once it is set,
    // repeating the build would append the same triangles a second time.
    if (initialized || !body)
        return;
    body->setBodyType(toolBodyType);
    body->setCollisionFilterMask(0xFFFF);
    buildTerrainModifier(modifier, true, 1.0f, 1.0f, 1.0f);
    initialized = true;
}

// Depends on the order of the body's shapes. With allShapes every shape is used and shape 0 gives
// the entrance; otherwise shapes 1 to 5 are used and shape 1 gives it. The factors scale the
// triangles but not the entrance. Pass an `out` without an entrance, because entrance 0 is read
// back below.
void TerrainModifierComponent::buildTerrainModifier(dt::TerrainModifier& out, bool allShapes, float fx,
                                                    float fy, float fz)
{
    dynamics::DynamicsBody* body = getToolBody();
    if (!body)
        return;
    std::vector<gmtl::Matrix44f> transforms;
    std::vector<dynamics::DynamicsCollisionShape*> shapes;
    body->getShapes(transforms, shapes);
    const std::size_t first = allShapes ? 0 : 1;
    const std::size_t last = allShapes ? shapes.size() : std::min<std::size_t>(shapes.size(), 6);
    for (std::size_t i = first; i < last; ++i)
        addBoxTriangles(transforms[i], shapes[i]->getGeometry().get(), out, fx, fy, fz);

    if (first >= shapes.size() || shapes[first]->getShapeType() != dynamics::DynamicsShapeType::BOX)
        return;
    const auto* box = dynamic_cast<const dynamics::BoxGeom*>(shapes[first]->getGeometry().get());
    if (!box)
        return;
    const gmtl::Vec3f& h = box->halfExtents;
    gmtl::Matrix44d t;
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c)
            t(r, c) = transforms[first](r, c);
    // The entrance is the box edge at -Y and +Z, running from -X to +X.
    const gmtl::Vec3d a = transformPoint(t, gmtl::Vec3d(-h[0], -h[1], h[2]));
    const gmtl::Vec3d b = transformPoint(t, gmtl::Vec3d(h[0], -h[1], h[2]));
    out.addGranularEntrance(a, b);
    if (allShapes)
    {
        // Stored in the body's frame, so users must apply the tool's transform. The cutting
        // direction runs along the box's -Y side, from the +Y corner to the entrance's end.
        const dt::TerrainModifier::Entrance e = out.getGranularEntrance(0);
        entranceCenter = (e.first + e.second) * 0.5;
        entranceCorner = transformPoint(t, gmtl::Vec3d(h[0], h[1], h[2]));
        cuttingDirection = transformPoint(t, gmtl::Vec3d(h[0], -h[1], h[2])) - entranceCorner;
        gmtl::normalize(cuttingDirection);
    }

    const dt::TerrainModifier::Entrance e = out.getGranularEntrance(0);
    const gmtl::Vec3d along = e.second - e.first;
    const double length = gmtl::length(along);
    dt::HeightMapManager* heights = heightManager();
    const double spacing = heights ? heights->getPostSpacing()[0] : 0.0;
    if (length <= 0.0 || spacing <= 0.0)
        return;
    // Points lie one post spacing apart, starting one spacing from the first end: length 1.0 with
    // spacing 0.3 gives 0.3, 0.6 and 0.9. An entrance shorter than the spacing gets none.
    const int n = int(length / spacing);
    for (int k = 1; k <= n; ++k)
        out.addRayCastPoint(e.first + along / length * (k * spacing));
}

void TerrainModifierComponent::transformPoints(const gmtl::Matrix44d& m, const std::vector<gmtl::Vec3d>& in,
                                               std::vector<gmtl::Vec3d>& out)
{
    // Cleared before reading, so `in` and `out` must be different vectors.
    out.clear();
    for (const gmtl::Vec3d& p : in)
        out.push_back(transformPoint(m, p));
}

void TerrainModifierComponent::addBoxTriangles(const gmtl::Matrix44f& shapeTransform,
                                               dynamics::Geom* geometry, dt::TerrainModifier& out, float fx,
                                               float fy, float fz)
{
    // Shapes other than boxes add no triangles.
    const auto* box = dynamic_cast<const dynamics::BoxGeom*>(geometry);
    if (!box)
        return;
    const double ex = box->halfExtents[0] * fx, ey = box->halfExtents[1] * fy, ez = box->halfExtents[2] * fz;
    gmtl::Matrix44d t;
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c)
            t(r, c) = shapeTransform(r, c);
    // The index encodes the corner: 1 adds +X, 2 adds +Z and 4 adds +Y, so corner 6 is (-ex, ey,
    // ez). The face table relies on this order.
    const gmtl::Vec3d c[8] = {transformPoint(t, {-ex, -ey, -ez}), transformPoint(t, {ex, -ey, -ez}),
                              transformPoint(t, {-ex, -ey, ez}),  transformPoint(t, {ex, -ey, ez}),
                              transformPoint(t, {-ex, ey, -ez}),  transformPoint(t, {ex, ey, -ez}),
                              transformPoint(t, {-ex, ey, ez}),   transformPoint(t, {ex, ey, ez})};
    // Top, bottom, -Y and +Y faces; the X faces stay open.
    static const int faces[8][3] = {{2, 6, 3}, {3, 6, 7}, {0, 1, 4}, {1, 5, 4},
                                    {0, 2, 3}, {0, 3, 1}, {7, 6, 4}, {7, 4, 5}};
    for (const auto& f : faces)
        out.addTriangle(c[f[0]], c[f[1]], c[f[2]]);
}

gmtl::Vec3f TerrainModifierComponent::getCuttingDirection(const gmtl::Matrix44d& toolTransform)
{
    const gmtl::Vec3d d = rotate(toolTransform, cuttingDirection);
    return gmtl::Vec3f(float(d[0]), float(d[1]), float(d[2]));
}

gmtl::Vec3f TerrainModifierComponent::getMovingDirection()
{
    dynamics::DynamicsBody* body = getToolBody();
    if (!body)
        return gmtl::Vec3f();
    gmtl::Vec3f v = body->getVelocity();
    // A body at rest keeps the zero vector, since normalising it would divide by zero.
    if (gmtl::length(v) > 0.0f)
        gmtl::normalize(v);
    return v;
}

bool TerrainModifierComponent::isMovingAlongTool(const gmtl::Matrix44d& toolTransform)
{
    // Both are unit vectors, so -0.5 accepts motion up to 120 degrees away from the cutting
    // direction. A resting tool gives 0 and also counts as moving along.
    return gmtl::dot(getCuttingDirection(toolTransform), getMovingDirection()) > -0.5f;
}

bool TerrainModifierComponent::isMovingUp()
{
    // True within about 26 degrees of straight up.
    return getMovingDirection()[2] > 0.9f;
}

TerrainModifierComponent::PushDownLimits
TerrainModifierComponent::getPushDownLimits(const gmtl::Matrix44d& toolTransform)
{
    if (isMovingAlongTool(toolTransform))
        return {60, -15.0f, 0.2f};
    return {3, -2.0f, 0.035f};
}

gmtl::Vec3d TerrainModifierComponent::getEntranceCenter(const gmtl::Matrix44d& toolTransform)
{
    return transformPoint(toolTransform, entranceCenter);
}

void TerrainModifierComponent::setDirtVolume(float volume)
{
    inBucket = volume;
    if (dirtVolumeCapacity > 0.0f)
    {
        // Not capped, so an overfilled tool gives more than 1; computeSoilMoveRatio() limits the
        // fill itself.
        normdirt = volume / dirtVolumeCapacity;
        return;
    }
    normdirt = 0.0f;
    if (!capacityWarned)
    {
        capacityWarned = true;
        QUORVIS_LOG(modifierLog, LEVEL_WARN,
                    "dirtVolumeCapacity " << dirtVolumeCapacity << " of "
                                          << (getAgentNode() ? getAgentNode()->getName() : std::string("?"))
                                          << " is not positive: the tool counts as empty");
    }
}

// Answers how freely the soil gives way, with 1 for no resistance. Rising tools get 1, backward
// motion loses the share s, and forward cutting also depends on the fill.
float TerrainModifierComponent::computeSoilMoveRatio(const gmtl::Matrix44d& toolTransform,
                                                     const dt::TerrainModifier& placed)
{
    dt::HeightMapManager* heights = heightManager();
    if (!heights)
        return 1.0f;
    const float h = heights->pushDownTerrain(placed, true).heightChange;
    // A drop in height is negative, so the sign change makes displaced soil a positive volume.
    const float volumeChanged = -(heights->getPostArea() * h);
    const float allowed = getPushDownLimits(toolTransform).allowedVolume;
    // This makes s the used share of the allowed volume: 0.05 of 0.2 gives r = 0.75 and s = 0.25.
    // Raised terrain is capped to s = 0.
    const float r = std::min((allowed - volumeChanged) / allowed, 1.0f);
    const float s = 1.0f - r;

    float ratio = 1.0f;
    if (isMovingUp())
        ratio = 1.0f;
    else if (!isMovingAlongTool(toolTransform))
        ratio = std::max(1.0f - s, 0.0f);
    else
    {
        const float f = std::min(getNormalizedDirt(), 1.0f);
        if (s < 0.001f || normdirt < 0.001f)
            ratio = 1.0f;
        else
        {
            // Blends four weights over share s and fill f, falling as either grows, and squares
            // the result. With s = 0.5 and f = 0.5 the sum is 0.125 + 0.25 + 0.175 + 0.01 = 0.56,
            // and the ratio about 0.31.
            const float v = (1 - s) * 0.5f * f + (1 - s) * (1 - f) + s * 0.7f * (1 - f) + s * 0.04f * f;
            ratio = std::max(v > 0.001f ? v * v : 0.001f, 0.0f);
        }
    }
    QUORVIS_LOG(modifierLog, LEVEL_DEBUG,
                "volumeChanged= " << volumeChanged << ", allowed=" << allowed << ", inBucket= " << inBucket
                                  << ", normdirt= " << normdirt << ", soilMovedRatio = " << s
                                  << ", ratio = " << ratio);
    return ratio;
}

void TerrainModifierComponent::onCollision(agent::CollisionData& collision)
{
    dynamics::DynamicsBody* body = getToolBody();
    // Acts only when this tool is the first agent of the pair and the second one is terrain.
    if (!body || collision.agentA != getAgentNode() || !isTerrain(collision.agentB) ||
        !collision.collisionData)
        return;
    gmtl::Matrix44d transform;
    body->getTransform(transform);
    const dt::TerrainModifier placed = modifier.transformBy(transform);
    const float ratio = computeSoilMoveRatio(transform, placed);
    QUORVIS_LOG(modifierLog, LEVEL_DEBUG, "Soil move ratio = " << ratio);

    dynamics::DynamicsCollisionData& contacts = *collision.collisionData;
    for (int i = 0; i < contacts.getNumContactPoints(); ++i)
    {
        dynamics::DynamicsContactPoint& point = contacts.getContactPoint(i);
        // The ratio does not exceed 1, so the scaled distance is negative only where the contact's
        // own distance is.
        const float distance = (1.0f - ratio) * point.distance;
        if (distance < 0.0f)
        {
            contacts.ignore(i);
            continue;
        }
        // Resistance shows as mass: ratio 1 gives 1000, and ratio 0 gives 11000.
        body->setMass((1.0f - ratio) * 10000.0f + 1000.0f);
        body->setGravity(gmtl::Vec3f(0.0f, 0.0f, 0.0f));
        point.setDistance(std::min(distance, 0.01f));
    }
    collided = true;
    contacts.ignore();
}

void TerrainModifierComponent::postPhysicsUpdate()
{
    dynamics::DynamicsBody* body = getToolBody();
    if (!body)
        return;
    // Without a recorded collision the tool is made light; otherwise the mass set in onCollision()
    // stands.
    if (!collided)
        body->setMass(100.0f);
    gmtl::Matrix44d transform;
    body->getTransform(transform);
    const dt::TerrainModifier placed = modifier.transformBy(transform);
    // Runs before the displacement, so the hook still meets the terrain as this step found it.
    onModifierPlaced(placed);
    applyTerrainModification(placed);
}

void TerrainModifierComponent::applyTerrainModification(const dt::TerrainModifier& placed)
{
    dt::HeightMapManager* heights = heightManager();
    if (!heights)
        return;
    const float postArea = heights->getPostArea();
    // The carried volume is passed as a height over one post's area, and the call updates it in
    // place. With area 0.25, a load of 0.5 goes in as 2; if 1.6 comes back, the new load is 0.4.
    float amount = inBucket / postArea;
    const float dt = float(stopwatch.restart());
    const float down[3] = {0.0f, 0.0f, -1.0f};
    heights->processGranularDisplacement(dt, placed, down, nullptr, &amount);
    setDirtVolume(postArea * amount);
    // An exactly empty tool resets the granular attribute segment, where a soil map exists.
    if (amount == 0.0f)
        if (dt::SoilAttributeMapManager* soil =
                dt::DynamicTerrainManager::instance()->getSoilAttributeMapManager())
            soil->resetGranularAttributeSegment();
    // Comes last, once the displacement and the new load are settled.
    heights->commit();
}

} // namespace components
} // namespace quorvis
