// The digging component of an excavator's bucket: soil resistance per substep, soil in and out of the bucket,
// clumps and dust, the dirt pile, the machine's sounds and the load on its hinges.
#pragma once

#include "components/TerrainModifierComponent.h"
#include "platform/dt/BucketSoilResistanceInput.h"
#include "platform/dt/DynamicTerrainDataProvider.h"
#include "platform/dt/SoilResistanceProcessor.h"
#include "platform/dt/SoilResistanceResult.h"

#include <osg/MatrixTransform>
#include <osg/ref_ptr>

#include <memory>

namespace quorvis
{
namespace dynamics
{
class DynamicsRevoluteJoint;
}
namespace sceneutils
{
class SimpleGeometryGenerator;
}

namespace components
{

// Registered as "TerrainModifierResistanceComponent", on the bucket agent of an excavator. Partners on the
// parent agent: the hinge controllers "baseJointController", "arm1JointController", "arm2JointController"
// and "bucketJointController", the joint component "bucket_groupConstraint1" and the child "cab" with the
// sound components "EngineSound" and "HydraulicSound"; a missing partner skips the step that needs it.
// The bucket body carries at least six boxes: box 0 gives the entrance and cutting direction, boxes 1 to 5
// the entrance modifier (fewer: one WARN naming the agent, and the boxes there are are used).
class TerrainModifierResistanceComponent : public TerrainModifierComponent
{
public:
    TerrainModifierResistanceComponent();

    const char* getClassName() override { return "TerrainModifierResistanceComponent"; }
    agent::Component* initialize() override;
    void prePhysicsUpdate() override;
    void prePhysicsTick() override;
    void postPhysicsUpdate() override;
    void update() override;
    void onCollision(agent::CollisionData& collision) override;

    QUORVIS_COMPONENT_FIELDS(TerrainModifierResistanceComponent);

    void buildTerrainModifier(dt::TerrainModifier& out, bool allShapes, float fx, float fy,
                              float fz) override;
    void setupModifierBody() override;
    bool isMovingAlongTool(const gmtl::Matrix44d& toolTransform) override;
    gmtl::Vec3f getMovingDirection() override { return TerrainModifierComponent::getMovingDirection(); }

    // Throws clumps and dust for soil that left the bucket (volume < 0) between a and b.
    void throwSoil(float volume, const gmtl::Vec3d& a, const gmtl::Vec3d& b, const gmtl::Vec3d& spread,
                   const gmtl::Vec3d& offset);

    const dt::SoilResistanceResult& getSoilResult() const { return soilResult; }
    const dt::BucketSoilResistanceInput& getSoilInput() const { return soilInput; }
    const dt::SoilResistanceProcessor& getSoilProcessor() const { return soilProcessor; }
    const bool* getCanMove() const { return canMove; }
    const gmtl::Vec3d& getTotalResistance() const { return totalResistance; }
    const gmtl::Vec3d& getBucketPush() const { return bucketPush; }
    bool isResistanceDue() const { return resistanceDue; }
    bool isLooseSoil() const { return looseSoil; }
    bool isWeakSoil() const { return weakSoil; }
    bool isEntranceOpen() const { return entranceOpen; }
    float getPendingDumpVolume() const { return pendingDumpVolume; }
    float getLastVolumeChange() const { return lastVolumeChange; }
    // Which modifier the last update chose: 0 none, 1 base, 2 entrance, 3 compacting.
    int getLastChoice() const { return lastChoice; }
    osg::Node* getDirtNode() const { return dirtNode.get(); }

private:
    // The soil queries ask the data model's managers of the moment, which the cuts and push-downs use: the
    // terrain manager installs its own when it is made, and a terrain may be replaced while the bucket lives.
    void followDataModel();
    void computeResistance(const gmtl::Matrix44d& start, const gmtl::Matrix44d& current,
                           const dt::TerrainModifier& placed);
    void setLoads(float load);
    void updateSounds();
    void updateDirtPile();
    void drawDebug();
    dynamics::DynamicsRevoluteJoint* getBucketJoint();
    sceneutils::SimpleGeometryGenerator* generator(const std::string& name);

    float minMovingSpeed = 0.001f;
    float xHalfExtentsFactor = 1.0f;
    float yHalfExtentsFactor = 1.0f;
    float zHalfExtentsFactor = 1.0f;
    bool doDrawDebug = true;
    double debugDrawPenetrationNormalizationFactor = 5000.0;
    double debugDrawSeparationNormalizationFactor = 5000.0;
    double debugDrawOtherNormalizationFactor = 5000.0;
    double debugDrawLineTickness = 5.0;
    double maxBucketTorqueMagnitude = 1.0;
    double clayPenetrationPercentageIncrease = 0.0;
    double siltPenetrationPercentageIncrease = 0.0;
    double waterPenetrationPercentageReduction = 0.0;
    double baseSandPenetrationResistance = 0.0;
    double aboveOriginalTerrainThreshold = 0.01;
    double teethPointingDownZMax = -0.8;
    double teethPointingUpZMin = 0.5;
    double useEntranceMaxAngle = -0.35;

    dt::BucketSoilResistanceInput soilInput;
    dt::SoilResistanceProcessor soilProcessor;
    dt::SoilResistanceResult soilResult;
    dynamics::DynamicsRevoluteJoint* bucketJoint = nullptr;
    gmtl::Matrix44d tickStartTransform;
    std::shared_ptr<dt::DynamicTerrainDataProvider> dataProvider;
    bool resistanceDue = false;
    bool canMove[3] = {false, false, false};
    gmtl::Vec3d totalResistance;
    bool looseSoil = true;
    bool weakSoil = false;
    bool teethPointingDown = false;
    bool teethPointingUp = true;
    gmtl::Vec3d bucketPush;
    float pendingDumpVolume = 0.0f;
    float lastVolumeChange = 0.0f;
    dt::TerrainModifier::Entrance baseEntrance;
    dt::TerrainModifier entranceModifier;
    dt::TerrainModifier::Entrance entranceModifierEntrance;
    dt::TerrainModifier compactingModifier;
    osg::ref_ptr<osg::MatrixTransform> dirtTransform;
    osg::ref_ptr<osg::Node> dirtNode;
    bool entranceOpen = false;
    // lastEntrancePoint holds an open entrance's point of the previous update.
    bool lastEntranceValid = false;
    int lastChoice = 0;
    dt::TerrainModifier lastChosen;
    bool fewShapesWarned = false;
};

} // namespace components
} // namespace quorvis
