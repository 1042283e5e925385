// The scene-graph side of the data model's height pages: the two shader groups pages are drawn under,
// the clump settings and the debug views.
#pragma once

#include "platform/dt/HeightMapManager.h"
#include "terrain/HeightMapGroup.h"
#include "terrain/TerrainDynamicsSettings.h"

#include <osg/Group>
#include <osg/ref_ptr>

namespace quorvis
{
namespace sceneutils
{
class SimpleGeometryGenerator;
}

namespace terrain
{

class ClumpSystem;

/// One per process, made by the terrain manager. Its messages go to "terrain.osgheightmap". Main thread
/// only. The drawn-pages group is also the data model's height-page factory.
class OsgHeightMapManager : public dt::HeightMapManager
{
public:
    /// The sampler fills new pages from the loaded terrain; not owned.
    explicit OsgHeightMapManager(dt::HeightSampler* sampler);
    ~OsgHeightMapManager() override;

    /// Parent of the drawn pages ("shaders/deforming_height_map/regular.*").
    osg::ref_ptr<HeightMapGroup> getHeightMapGroup() const { return heightMapGroup; }
    /// Parent of the pages' undeformed geodes ("shaders/deforming_height_map/pass_through.*").
    osg::ref_ptr<HeightMapGroup> getHeightMapGroupOriginal() const { return heightMapGroupOriginal; }
    /// Null before the first page added while terrain dynamics are enabled.
    ClumpSystem* getClumpSystem() const { return clumpSystem.get(); }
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

private:
    osg::ref_ptr<HeightMapGroup> heightMapGroup;
    osg::ref_ptr<HeightMapGroup> heightMapGroupOriginal;
    bool debugHeights = false;
    osg::ref_ptr<ClumpSystem> clumpSystem;
    TerrainDynamicsSettings terrainDynamicsSettings;
    osg::ref_ptr<sceneutils::SimpleGeometryGenerator> debugGeometry;
    osg::ref_ptr<osg::Group> wireframePagesGroup;
    bool dustOnDisplace = true;
};

} // namespace terrain
} // namespace quorvis
