// Turns the rigid body of a digging tool (bucket, blade) into a tool that cuts the terrain.
#pragma once

#include "agent/Component.h"
#include "agent/ComponentFields.h"
#include "platform/dt/TerrainModifier.h"
#include "platform/gmtl/Matrix.h"
#include "platform/gmtl/Vec.h"
#include "utils/Stopwatch.h"

#include <vector>

namespace quorvis
{
namespace dynamics
{
class DynamicsBody;
class Geom;
} // namespace dynamics

namespace components
{

// Registered as "TerrainModifierComponent". The tool's body carries boxes, the first of which has its
// cutting side at local -Y and its soil entrance along that side's top edge. On the first AGENT_MODIFIED
// the boxes become a terrain modifier in the body's frame; after each physics update the modifier, placed
// at the body, cuts the terrain and its soil collects in the tool. Terrain contacts are dropped so the tool
// sinks in, its mass following how much soil a test push would move. Without a rigid body nothing happens.
class TerrainModifierComponent : public agent::Component
{
public:
    struct PushDownLimits
    {
        int count;
        float depth;
        float allowedVolume;
    };

    TerrainModifierComponent();

    const char* getClassName() override { return "TerrainModifierComponent"; }
    void onAgentModified() override { setupModifierBody(); }
    void prePhysicsUpdate() override { collided = false; }
    void postPhysicsUpdate() override;
    void onCollision(agent::CollisionData& collision) override;

    QUORVIS_COMPONENT_FIELDS(TerrainModifierComponent);

    virtual void applyTerrainModification(const dt::TerrainModifier& placed);
    // Triangles of the boxes (all, or those at 1 to 5), the entrance of the first box used and ray-cast
    // points along it; with allShapes also the entrance centre and corner and the cutting direction.
    virtual void buildTerrainModifier(dt::TerrainModifier& out, bool allShapes, float fx, float fy, float fz);
    virtual void transformPoints(const gmtl::Matrix44d& m, const std::vector<gmtl::Vec3d>& in,
                                 std::vector<gmtl::Vec3d>& out);
    virtual void addBoxTriangles(const gmtl::Matrix44f& shapeTransform, dynamics::Geom* geometry,
                                 dt::TerrainModifier& out, float fx, float fy, float fz);
    virtual void setupModifierBody();
    virtual void onModifierPlaced(const dt::TerrainModifier&) {}
    virtual bool isMovingAlongTool(const gmtl::Matrix44d& toolTransform);
    virtual bool isMovingUp();
    virtual float computeSoilMoveRatio(const gmtl::Matrix44d& toolTransform,
                                       const dt::TerrainModifier& placed);
    virtual dynamics::DynamicsBody* getToolBody();
    virtual gmtl::Vec3f getCuttingDirection(const gmtl::Matrix44d& toolTransform);
    virtual gmtl::Vec3f getMovingDirection();
    virtual PushDownLimits getPushDownLimits(const gmtl::Matrix44d& toolTransform);
    virtual float getNormalizedDirt() { return normdirt; }
    virtual gmtl::Vec3d getEntranceCenter(const gmtl::Matrix44d& toolTransform);
    // A capacity of 0 or less leaves normdirt at 0 (warned once).
    virtual void setDirtVolume(float volume);

    float getInBucket() const { return inBucket; }
    const dt::TerrainModifier& getModifier() const { return modifier; }
    bool isInitialized() const { return initialized; }
    bool hasCollided() const { return collided; }

    // m x p with the homogeneous divide when the fourth coordinate is not 0 (beyond 0.0001).
    static gmtl::Vec3d transformPoint(const gmtl::Matrix44d& m, const gmtl::Vec3d& p);
    // The direction d turned by the rotation of m.
    static gmtl::Vec3d rotate(const gmtl::Matrix44d& m, const gmtl::Vec3d& d);

protected:
    float soilResistanceFactor = 100.0f;
    float dirtVolumeCapacity = 2.0f;
    float inBucket = 0.0f;
    float normdirt = 0.0f;
    dt::TerrainModifier modifier;
    gmtl::Vec3d cuttingDirection;
    gmtl::Vec3d entranceCenter;
    gmtl::Vec3d entranceCorner;
    gmtl::Vec3d lastEntrancePoint;
    bool initialized = false;
    bool collided = false;
    utility::Stopwatch stopwatch;

private:
    bool capacityWarned = false;
};

} // namespace components
} // namespace quorvis
