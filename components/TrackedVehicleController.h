// A tracked vehicle on the deformable terrain: soil grip per track, drive forces at the track contacts,
// track-shaped contact normals, speed limits, animated tracks, clatter and ruts.
#pragma once

#include "components/VehicleController.h"
#include "platform/dt/DynamicTerrainDataProvider.h"
#include "platform/gmtl/Matrix.h"
#include "platform/gmtl/Vec.h"
#include "sceneutils/SimpleGeometryGenerator.h"
#include "utils/Stopwatch.h"

#include <osg/ref_ptr>

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace osg
{
class Node;
}

namespace quorvis
{
namespace dt
{
class SoilTractionQuery;
}

namespace components
{

class AdvancedAnimationManager;
class ClatterSound;

// Registered as "TrackedVehicleController"; sits on the vehicle's hull agent, whose origin is the body's.
//
// Each frame (PRE_PHYSICS_UPDATE) every traction query runs under the tracks; with throttle, each track's
// drive force "maxLinearAccel" x total mass x throttle is limited by the grip its flat queries report
// (static, or kinetic once the static grip is exceeded) and spread over the contacts the track collected
// in the last physics update. Every substep (PRE_PHYSICS_TICK) the body's speeds are limited. Every hull
// contact with the ground gets the outward normal of a stadium-shaped track profile. After the physics update
// (POST_PHYSICS_UPDATE) the links move with the ground speed, clatter sounds play and the ground under the
// queries is pressed into ruts (see TrackedVehicleEffects.cpp).
//
// Mended against the written behaviour: after a failed initialize the per-frame steps do nothing; without
// a parent agent the total mass is the vehicle's own and a total of 0 spreads nothing; "numTrackLinks" and
// "maxNumCurvedTractionQueriesPerTrackWheel" of 0 are replaced by their defaults with a WARN;
// "maxLinearSpeed" defaults to no limit; a zero-length track normal keeps the contact's own; every
// controller times its frames with its own stopwatch and its first frame only records the track centres;
// clatter sounds handed to the agent are deleted once, by whichever of agent and controller goes first;
// only contacts with the ground get the track's normals (a hull met another vehicle's side on them and rode
// up it).
class TrackedVehicleController : public VehicleController
{
public:
    TrackedVehicleController();
    ~TrackedVehicleController() override;

    const char* getClassName() override { return "TrackedVehicleController"; }
    agent::Component* initialize() override;
    bool getSupportedEvents(std::list<agent::AgentEvent>& events) override;
    void prePhysicsUpdate() override;
    void prePhysicsTick() override;
    void postPhysicsUpdate() override;
    void onCollision(agent::CollisionData& data) override;

    QUORVIS_COMPONENT_FIELDS(TrackedVehicleController);

    // State the tests and the track effects read.
    bool isInitialized() const { return initialized; }
    bool isLeftGripping() const { return leftGripping; }
    bool isRightGripping() const { return rightGripping; }
    float getTotalMass() const { return totalMass; }
    float getMassFraction() const { return massFraction; }
    AdvancedAnimationManager* getLeftAnimation() const { return leftAnimation.get(); }
    AdvancedAnimationManager* getRightAnimation() const { return rightAnimation.get(); }
    const std::vector<std::unique_ptr<dt::SoilTractionQuery>>& getLeftQueries() const { return leftQueries; }
    const std::vector<std::unique_ptr<dt::SoilTractionQuery>>& getRightQueries() const
    {
        return rightQueries;
    }
    std::size_t getNumIdleSounds() const { return idleSounds.size(); }
    std::size_t getNumPlayingSounds() const { return playingSounds.size(); }
    dt::DynamicTerrainDataProvider& getDataProvider() { return dataProvider; }
    // Link length: the track's perimeter over its links.
    float getLinkLength() const;
    // A clatter component tells its controller it is being deleted.
    void forgetSound(ClatterSound* sound);

protected:
    struct Track
    {
        std::vector<std::unique_ptr<dt::SoilTractionQuery>>& queries;
        std::vector<gmtl::Vec3f>& points;
        std::vector<gmtl::Vec3f>& normals;
        bool& gripping;
        float side; // -1 left, +1 right
    };
    Track leftTrack() { return {leftQueries, leftPoints, leftNormals, leftGripping, -1.0f}; }
    Track rightTrack() { return {rightQueries, rightPoints, rightNormals, rightGripping, 1.0f}; }

    // Set-up steps.
    osg::ref_ptr<osg::Node> readTrackModel(const std::string& file, const char* side);
    osg::ref_ptr<AdvancedAnimationManager> mountTrack(osg::Node* model, const gmtl::Vec3f& offset,
                                                      bool mirrored);
    void createSounds();
    void computeMasses();
    void createQueries();
    void configureQueries();

    // Drive steps.
    float flatLength() const;
    float wheelLength() const;
    // Runs a query at a body-frame point with a wheel angle; answers (static, kinetic) coefficients.
    std::pair<double, double> runQuery(dt::SoilTractionQuery& query, const gmtl::Vec3f& point, float angle);
    void runFlatQueries(Track& track, const gmtl::Vec3f& offset, double& grip, double& slide);
    void runWheelQueries(Track& track, const gmtl::Vec3f& offset);
    float trackTraction(Track& track, const gmtl::Vec3f& offset, float force, float throttle, float mass);
    void applyContactForce(const gmtl::Vec3f& point, const gmtl::Vec3f& normal, float throttle, float side,
                           float force);
    // After a frame without a physics substep, which brought no contacts: those of the last drive step.
    void reuseContacts();
    // Keeps the contacts as the last used and empties the lists for the next substeps.
    void clearContacts();
    void limitSpeed(gmtl::Vec3f velocity, float limit, bool angular);

    // Track effects (TrackedVehicleEffects.cpp).
    void animateTracks(const gmtl::Vec3d& displacement, float leftSpeed, float rightSpeed, double dt);
    void clatter(float period, const gmtl::Vec3f& position, double dt, float& accumulator);
    void pressRut(dt::SoilTractionQuery& query, float load, bool wheel);
    void recycleSounds();
    gmtl::Vec3d trackCentre(float side) const;
    void drawInto(sceneutils::SimpleGeometryGenerator* geometry);

    dynamics::DynamicsBody* body();

    float trackLength = 1.0f;
    float trackWidth = 0.2f;
    float trackHeight = 0.5f;
    float trackSpacing = 0.5f;
    float numTrackLinks = 1.0f;
    float maxTrackLinearVelocity = 1.0f;
    std::string leftTrackModelFile;
    std::string rightTrackModelFile;
    bool mirrorLeftTrack = false;
    float xOffset = 0.0f;
    float yOffset = 0.0f;
    float zOffset = 0.0f;
    bool debugDraw = false;
    float maxAngularSpeed = 3.0f;
    float maxLinearSpeed;
    float maxLinearAccel = 1.0f;
    float forceXOffset = 0.2f;
    float tractionZOffset = 0.0f;
    float tractionZModifyOffset = -0.01f;
    float tractionZPadding = 0.2f;
    float tractionNormalForceScalingFactor = 1.0f;
    float trackTractionEffectiveness = 1.0f;
    unsigned int numTractionQueriesPerTrack = 1;
    unsigned int numCurvedTractionQueriesPerTrackWheel = 0;
    unsigned int maxNumCurvedTractionQueriesPerTrackWheel = 8;
    float curvedTractionQueryZOffset = 0.0f;
    float trackSoundRate = 1.0f;
    unsigned int numTrackSounds = 0;

    float leftAccumulator = 0.0f;
    float rightAccumulator = 0.0f;
    bool leftGripping = true;
    bool rightGripping = true;
    float totalMass = 0.0f;
    float massFraction = 0.0f;
    std::list<ClatterSound*> playingSounds;
    std::vector<ClatterSound*> idleSounds;
    dt::DynamicTerrainDataProvider dataProvider;
    std::vector<std::unique_ptr<dt::SoilTractionQuery>> leftQueries;
    std::vector<std::unique_ptr<dt::SoilTractionQuery>> rightQueries;
    gmtl::Matrix44d bodyTransform;
    gmtl::Matrix44d inverseBodyTransform;
    osg::ref_ptr<AdvancedAnimationManager> leftAnimation;
    osg::ref_ptr<AdvancedAnimationManager> rightAnimation;
    gmtl::Vec3d lastLeftCentre;
    gmtl::Vec3d lastRightCentre;
    std::vector<gmtl::Vec3f> leftPoints;
    std::vector<gmtl::Vec3f> rightPoints;
    std::vector<gmtl::Vec3f> leftNormals;
    std::vector<gmtl::Vec3f> rightNormals;
    // The contacts the last drive step used, and the physics substeps since it: a frame too short for a
    // substep brings no new contacts, and the next drive step uses these again.
    std::vector<gmtl::Vec3f> usedLeftPoints;
    std::vector<gmtl::Vec3f> usedRightPoints;
    std::vector<gmtl::Vec3f> usedLeftNormals;
    std::vector<gmtl::Vec3f> usedRightNormals;
    unsigned substepsSinceDrive = 0;
    osg::ref_ptr<sceneutils::SimpleGeometryGenerator> forcesGeometry;
    osg::ref_ptr<sceneutils::SimpleGeometryGenerator> tractionGeometry;

    bool initialized = false;
    bool centresKnown = false;
    utility::Stopwatch frameWatch;
};

} // namespace components
} // namespace quorvis
