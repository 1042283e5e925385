// The scene-graph and physics side of the data model's height pages: every page drawn under two shader
// groups and lying on the terrain's one height-field body, received pages built from the prefetch cache,
// low-resolution physics fields around moving bodies, clumps and dust from digging, and the debug views.
#pragma once

#include "platform/dt/HeightMapManager.h"
#include "terrain/HeightMapGroup.h"
#include "terrain/TerrainDynamicsSettings.h"

#include <osg/Geometry>
#include <osg/Group>
#include <osg/PositionAttitudeTransform>
#include <osg/ref_ptr>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace KDIS
{
namespace PDU
{
class Scaled_Height_Map_PDU;
}
} // namespace KDIS

namespace quorvis
{
namespace agent
{
class AgentNode;
}
namespace dynamics
{
class DynamicsCollisionShape;
class DynamicsHeightFieldBody;
class DynamicsWorld;
} // namespace dynamics
namespace sceneutils
{
class SimpleGeometryGenerator;
}

namespace terrain
{

class ClumpSystem;
class DebugHeightMapUpdate;
class OsgHeightMap;

/// One per process, made by the terrain manager. Its messages go to "terrain.osgheightmap". Main thread
/// only. The drawn-pages group is also the data model's height-page factory.
///
/// Physics: while terrain dynamics are enabled every page is a shape of one static height-field body,
/// carried by the "Terrain" agent under "root" (its RigidBodyComponent owns the body). Pages not loaded
/// near moving bodies, and pages without a shape (loaded while dynamics are off), get 4 x 4-post fields on
/// the same body. Each page or field deletes its shape when it leaves the body. Without a physics world or a
/// "root" agent pages are drawn and physics is skipped.
class OsgHeightMapManager : public dt::HeightMapManager
{
public:
    /// The sampler fills new pages from the loaded terrain; not owned.
    explicit OsgHeightMapManager(dt::HeightSampler* sampler);
    /// Releases the scene members; the body stays with its agent.
    ~OsgHeightMapManager() override;

    /// A received page waiting in the prefetch cache (not on the soil server), else sampled.
    dt::HeightMap* createHeightMap(const dt::DynamicTerrainPageIndex& index) override;
    /// The data model's commit, then the body's bounds.
    void commit() override;
    /// The data model's update, drawn as a debug height field while debug heights are on.
    void updateHeights(const dt::HeightMapUpdate& update) override;
    /// Soil that slid off a post (not into a tool) by more than the settings' delta throws one clump.
    void erodeToPostCallback(bool slid, bool intoTool, float delta, const dt::SoilAttributeSegment& segment,
                             const dt::DynamicTerrainPagePost& post, float z) override;
    /// A page changed by more than 1.5 m in sum raises dust at its centre.
    void applyHeightDisplacementCallback(float displacement, float unused, dt::HeightMap* page) override;
    /// Ages (or, with dynamics off, flushes) the clumps, then the data model's displacement.
    float processGranularDisplacement(float dt, const dt::TerrainModifier& modifier, const float direction[3],
                                      std::vector<utility::Triangle>* surface, float* amount) override;
    /// Forgets every page, empties the scene groups and clears the physics.
    void clear() override;
    /// Takes the page out of the grid, the scene and the body. Always null: the page is released with its
    /// last scene parent, never deleted by the data model.
    dt::HeightMap* removePage(const dt::DynamicTerrainPageIndex& index) override;
    /// Puts the page into the grid, the scene groups and (dynamics on) on the body.
    void addHeightMap(const dt::DynamicTerrainPageIndex& index, dt::HeightMap* page) override;
    /// Tells the active terrain-reasoning plug-in, then the data model.
    void onDirty(dt::HeightMap* page) override;
    void postProcessGranularDisplacement() override;
    /// The data model's pour, then dust at the point.
    void pour(const gmtl::Vec3d& position, double radius, float amount) override;

    /// A received or recorded height page.
    void onHeightMapUpdate(const KDIS::PDU::Scaled_Height_Map_PDU& pdu);
    using dt::HeightMapManager::onHeightMapUpdate;

    /// Low-resolution fields on every page within radius (terrain-local metres) of the location that has
    /// neither a page with a physics shape nor a field yet. Fields stay until a full page with a shape
    /// arrives, or clearPhysics.
    void ensureDynamicHeightFieldsAroundLocation(const gmtl::Vec3d& location, float radius);
    /// Takes every field and page shape off the body and deletes the "Terrain" agent with the body.
    void clearPhysics();
    /// Creates the page at the terrain-local origin.
    void createTestGrids();
    void refreshDebugGeometry();
    void updateWireframePages();
    /// Replaces the geometry's vertices and its first primitive set's indices by the triangles.
    static void toGeometry(const std::vector<utility::Triangle>& triangles, osg::Geometry& geometry);
    /// Appends a triangle for every three vertices of the geometry.
    static void toTriangles(const osg::Geometry& geometry, std::vector<utility::Triangle>& triangles);

    /// Parent of the drawn pages ("shaders/deforming_height_map/regular.*").
    osg::ref_ptr<HeightMapGroup> getHeightMapGroup() const { return heightMapGroup; }
    /// Parent of the pages' undeformed geodes ("shaders/deforming_height_map/pass_through.*").
    osg::ref_ptr<HeightMapGroup> getHeightMapGroupOriginal() const { return heightMapGroupOriginal; }
    /// Null before the first page added while terrain dynamics are enabled, or ensureClumpSystem().
    ClumpSystem* getClumpSystem() const { return clumpSystem.get(); }
    /// The clump system on the terrain manager's physics world, made (under the terrain group) when there
    /// is none yet; null while there is no world. For ground whose pages live elsewhere.
    ClumpSystem* ensureClumpSystem();
    /// Draw each height update as a debug height field.
    bool getDebugHeights() const { return debugHeights; }
    void setDebugHeights(bool value) { debugHeights = value; }
    TerrainDynamicsSettings& getTerrainDynamicsSettings() { return terrainDynamicsSettings; }
    const TerrainDynamicsSettings& getTerrainDynamicsSettings() const { return terrainDynamicsSettings; }
    void setTerrainDynamicsSettings(const TerrainDynamicsSettings& settings)
    {
        terrainDynamicsSettings = settings;
    }
    /// Where the pages' debug geometry goes; null switches it off.
    void setDebugGeometry(osg::ref_ptr<sceneutils::SimpleGeometryGenerator> generator);
    osg::ref_ptr<sceneutils::SimpleGeometryGenerator> getDebugGeometry() const;
    /// Parent of the pages' wireframe outlines; null means no outlines.
    void setWireframePagesGroup(osg::ref_ptr<osg::Group> group) { wireframePagesGroup = group; }
    osg::ref_ptr<osg::Group> getWireframePagesGroup() const { return wireframePagesGroup; }
    /// Raise dust where a displacement changes a page a lot (on by default).
    void setDustOnDisplace(bool value) { dustOnDisplace = value; }
    bool getDustOnDisplace() const { return dustOnDisplace; }

    /// The height-field body (null until the first page or field while dynamics are on).
    dynamics::DynamicsHeightFieldBody* getHeightFieldBody() const { return heightFieldBody; }
    /// The agent carrying the body, or null.
    agent::AgentNode* getTerrainAgent() const { return terrainAgent; }
    /// Pages with a low-resolution field, in index order.
    std::vector<dt::DynamicTerrainPageIndex> getLowResDynamicHeightFieldIndices() const;
    dynamics::DynamicsCollisionShape*
    getLowResDynamicHeightField(const dt::DynamicTerrainPageIndex& index) const;

protected:
    void updatePlugins(dt::HeightMap* page);

private:
    /// A 4 x 4 field and the samples its shape reads in place.
    struct LowResField
    {
        std::unique_ptr<utility::Grid2d<float>> samples;
        dynamics::DynamicsCollisionShape* shape = nullptr;
    };

    void addLowResDynamicHeightField(const dt::DynamicTerrainPageIndex& index);
    void removeLowResDynamicHeightField(const dt::DynamicTerrainPageIndex& index);
    void clearLowResDynamicHeightField();
    /// Creates the body on the terrain manager's world and the "Terrain" agent; false (one WARN) without
    /// a world or a "root" agent.
    bool initializeBody();
    /// True when the body exists or could be made.
    bool ensureBody();
    /// The body is still the one the "Terrain" agent carries (nobody deleted the agent behind our back).
    bool bodyAlive() const;
    /// A page from a cached PDU of this grid's shape; null (WARN) when the PDU has another shape.
    dt::HeightMap* createFromPdu(const dt::DynamicTerrainPageIndex& index,
                                 const KDIS::PDU::Scaled_Height_Map_PDU& pdu);
    /// The point of a page's centre post, clamped to the ground.
    gmtl::Vec3d groundedPoint(const gmtl::Vec3d& point) const;

    osg::ref_ptr<HeightMapGroup> heightMapGroup;
    osg::ref_ptr<HeightMapGroup> heightMapGroupOriginal;
    bool debugHeights = false;
    osg::ref_ptr<DebugHeightMapUpdate> debugHeightMap;
    osg::ref_ptr<ClumpSystem> clumpSystem;
    TerrainDynamicsSettings terrainDynamicsSettings;
    dynamics::DynamicsHeightFieldBody* heightFieldBody = nullptr;
    std::map<dt::DynamicTerrainPageIndex, osg::ref_ptr<osg::PositionAttitudeTransform>> pageTransforms;
    std::map<dt::DynamicTerrainPageIndex, osg::ref_ptr<osg::PositionAttitudeTransform>>
        wireframePageTransforms;
    std::map<dt::DynamicTerrainPageIndex, LowResField> lowResHeightFields;
    osg::ref_ptr<sceneutils::SimpleGeometryGenerator> debugGeometry;
    osg::ref_ptr<osg::Group> wireframePagesGroup;
    agent::AgentNode* terrainAgent = nullptr;
    bool refreshWireframePages = false;
    bool dustOnDisplace = true;
    /// What was missing for physics when last reported; empty while physics works.
    std::string physicsWarning;
};

} // namespace terrain
} // namespace quorvis
