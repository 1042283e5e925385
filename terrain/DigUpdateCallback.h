// The per-frame driver of interactive digging and of the excavator bucket's loose soil, run as the
// scene's update callback: dig tool under the cursor, bucket soil or settling, commit, export hook.
#pragma once

#include "platform/dt/TerrainModifier.h"
#include "platform/gmtl/Vec.h"
#include "platform/vehicle/Vehicle.h"
#include "utils/Stopwatch.h"

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Matrixd>
#include <osg/NodeCallback>
#include <osg/Timer>
#include <osg/Transform>
#include <osg/ref_ptr>

#include <array>
#include <cstdint>

namespace osgViewer
{
class Viewer;
}

namespace quorvis
{
namespace dt
{
class HeightMap;
class SoilAttributeMap;
} // namespace dt
namespace sceneutils
{
class SimpleGeometryGenerator;
}
namespace sound
{
class Sound;
}

namespace terrain
{

class ExcavatorUpdateAccumulatedMatrix;
class TerrainManager;

/// Main thread only (the viewer's update traversal). Messages go to "digupdate". Points are terrain-local
/// (the scene's world coordinates).
class DigUpdateCallback : public osg::NodeCallback
{
public:
    enum ACTION : int32_t
    {
        NONE = 0,
        SHOW_MODIFIER = 1,
        PUSH_DOWN = 2,
        POUR = 3
    };

    /// Unless DIS is a stand-alone soil server, starts the looping "pouringDirt.wav" of the sound path at
    /// gain 0. Puts the modifier drawing under the terrain manager. Neither viewer nor group is owned.
    DigUpdateCallback(osgViewer::Viewer* viewer, osg::ref_ptr<TerrainManager> terrainManager,
                      osg::Group* group);

    /// The frame step: the action at the cursor, then the bucket (or settling) and commit, then the
    /// export hook, then the subgraph.
    void operator()(osg::Node* node, osg::NodeVisitor* visitor) override;
    /// Restarts the export timer once the export interval has passed; sends nothing itself.
    virtual void exportDynamicTerrainData() { exportDue(); }

    void enable(ACTION value) { action = value; }
    ACTION getAction() const { return action; }
    dt::TerrainModifier& getDigTerrainModifier() { return digTerrainModifier; }
    void setDigTerrainModifier(const dt::TerrainModifier& modifier) { digTerrainModifier = modifier; }
    void setDrawTerrainModifier(bool value) { drawTerrainModifier = value; }
    bool getDrawTerrainModifer() const { return drawTerrainModifier; }

    /// Follows the bucket under `transform`: the matrix recorder goes under its first child, which must be
    /// a group (else WARN and nothing changes), the bucket's soil surface under the transform.
    void setBucketXForm(osg::Transform* transform);
    void setVehicle(osg::ref_ptr<vehicle::Vehicle> value) { vehicle = value; }
    void setPourParameters(float radius, float amount);
    void setExportGridInterval(float seconds) { exportInterval = seconds; }
    void setImportInOtherGrid(bool value) { importInOtherGrid = value; }
    void setImportLoopbackDIS(bool value) { importLoopbackDIS = value; }
    /// The cursor in the viewer's event coordinates.
    void setLocation(const gmtl::Vec2f& location) { screenCoord = location; }
    const gmtl::Vec2f& getScreenCoord() const { return screenCoord; }

    bool hasValidTerrainModifierCenter() const;
    /// The bucket's world position, (0, 0, 0) while it is not known.
    gmtl::Vec3d getTerrainModifierCenter() const;
    /// The bucket's world matrix (identity while no bucket is followed).
    osg::Matrixd getTerrainModifierTransform() const;

    /// Pours at a terrain-local point and commits.
    void pour(const gmtl::Vec3d& point, double radius, float amount);

    /// Sends a page changed since its last export to every station, corners geocentric; nothing while
    /// DIS is off or for a null page. Clears the page's export mark.
    void exportData(const dt::HeightMap* page) const;
    void exportData(const dt::SoilAttributeMap* page) const;

    // Read by tests and the host.
    const osg::Geometry* getBucketGeometry() const { return bucketGeometry.get(); }
    bool getHasBucketGeometry() const { return hasBucketGeometry; }
    sceneutils::SimpleGeometryGenerator* getModifierGeometry() const { return modifierGeometry.get(); }
    sound::Sound* getPouringSound() const { return pouringSound.get(); }
    const std::array<uint32_t, 2>& getExportGridSize() const { return exportGridSize; }

    /// The bucket's soil surface is drawn in bucket coordinates moved by this before the bucket matrix.
    static constexpr double BUCKET_GEOMETRY_OFFSET_X = -13.0;

protected:
    ~DigUpdateCallback() override;

    /// True, with the export timer restarted, once more than the export interval has passed since it
    /// last started.
    bool exportDue();

    /// One frame of the bucket's soil (terrain-local bucket matrix).
    void bucket(const osg::Matrixd& bucketMatrix);
    /// Soil that left the bucket (negative change, cubic metres) collects until more than 0.001 has gone;
    /// then clumps along from -> to (terrain dynamics on) and two dust clouds.
    void dumpClumps(float change, const gmtl::Vec3d& from, const gmtl::Vec3d& to, const gmtl::Vec3d& scatter,
                    const gmtl::Vec3d& dustOffset);

private:
    DigUpdateCallback(const DigUpdateCallback&) = delete;
    DigUpdateCallback& operator=(const DigUpdateCallback&) = delete;

    void applyAction();
    void drawModifier(const dt::TerrainModifier& modifier);
    void granularStep();
    void convertToGCC(gmtl::Vec3d& corner, gmtl::Vec3d& nwVector, gmtl::Vec3d& seVector) const;

    float pourRadius = 3.0f;
    float pourAmount = 0.05f;
    utility::Stopwatch frameStopwatch;
    ACTION action = NONE;
    osgViewer::Viewer* viewer;
    gmtl::Vec2f screenCoord{0.0f, 0.0f};
    osg::ref_ptr<TerrainManager> terrainManager;
    osg::ref_ptr<osg::Geometry> bucketGeometry;
    bool hasBucketGeometry = false;
    float dumpedVolume = 0.0f;
    bool importLoopbackDIS = false;
    bool importInOtherGrid = false;
    std::array<uint32_t, 2> exportGridSize;
    osg::Transform* bucketTransform = nullptr;
    osg::Timer exportTimer;
    ExcavatorUpdateAccumulatedMatrix* accumulatedMatrix = nullptr;
    double exportInterval = 0.2;
    osg::ref_ptr<vehicle::Vehicle> vehicle;
    osg::Group* group;
    gmtl::Vec3d lastBucketPosition;
    osg::ref_ptr<osg::Geode> bucketGeode;
    osg::ref_ptr<sound::Sound> pouringSound;
    float pouringGain = 0.0f;
    float pouringMaxGain = 3.0f;
    float pouringGainIncrement = 30.0f;
    dt::TerrainModifier digTerrainModifier;
    osg::ref_ptr<sceneutils::SimpleGeometryGenerator> modifierGeometry;
    bool drawTerrainModifier = false;
    /// The bucket step without a vehicle was reported.
    bool missingVehicleReported = false;
};

} // namespace terrain
} // namespace quorvis
