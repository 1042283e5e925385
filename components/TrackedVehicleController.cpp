/*
 * Drives a hull on two tracks by pushing it at its contact points, with soil traction capping the
 * force. Collisions store contacts per side in the body frame and give ground contacts normals
 * that follow the track's outline. The next prePhysicsUpdate reads the throttles, runs the soil
 * queries, shares each track's force among its contacts and empties the lists, while
 * prePhysicsTick checks the hull's speeds against their limits before each substep. initialize
 * must succeed first: it mounts the track models, sums the masses and creates the queries the
 * drive indexes into.
 */
#include "components/TrackedVehicleController.h"

#include "agent/AgentNode.h"
#include "agent/CollisionData.h"
#include "agent/Input.h"
#include "agent/RigidBodyComponent.h"
#include "components/AdvancedAnimationManager.h"
#include "components/ClatterSound.h"
#include "components/Partners.h"
#include "components/TrackFrames.h"
#include "dynamics/DynamicsBody.h"
#include "dynamics/DynamicsCollisionData.h"
#include "dynamics/DynamicsContactPoint.h"
#include "logging/Logger.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "platform/dt/SoilTractionQuery.h"
#include "platform/gmtl/MatrixOps.h"
#include "platform/gmtl/VecOps.h"
#include "sceneutils/ShaderGenerator.h"

#include <osg/MatrixTransform>
#include <osgAnimation/BasicAnimationManager>
#include <osgDB/ReadFile>
#include <osgDB/Registry>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace quorvis
{
namespace components
{
namespace
{

QUORVIS_LOG_CATEGORY(trackedLog, "components");

constexpr float pi = 3.14159265358979323846f;
constexpr float gravity = 9.8f;
// initialize falls back on these two when a field would make getLinkLength or wheelLength divide
// by zero.
constexpr float defaultLinks = 1.0f;
constexpr unsigned defaultWheelSteps = 8;
// onCollision compares the other body's type with this to decide whether it met the ground.
constexpr dynamics::BODY_TYPE terrainBodyType = 2;

// Dead zone: an axis within 0.01 of zero on either side, ends included, counts as released.
bool idle(float axis)
{
    return std::fabs(axis) <= 0.01f;
}

} // namespace

QUORVIS_DEFINE_COMPONENT_FIELDS(TrackedVehicleController, agent::Component)

void TrackedVehicleController::initAccessors(TrackedVehicleController*)
{
    using T = TrackedVehicleController;
    // The string is the key a field is found by, separate from the C++ name, so renaming a member
    // need not change its key.
    _accessors = new agent::AccessorMap;
    agent::AccessorMap& a = *_accessors;
    agent::addField(a, "angularDamping", &T::angularDamping);
    agent::addField(a, "linearDamping", &T::linearDamping);
    agent::addField(a, "impulseFactor", &T::impulseFactor);
    agent::addField(a, "impulseOffset", &T::impulseOffset);
    agent::addField(a, "jointThrottleFactor", &T::jointThrottleFactor);
    agent::addField(a, "jointVelocityFactor", &T::jointVelocityFactor);
    agent::addField(a, "boostImpulseFactor", &T::boostImpulseFactor);
    agent::addField(a, "bodyFriction", &T::bodyFriction);
    agent::addField(a, "buttonThatWillEnableIt", &T::buttonThatWillEnableIt);
    agent::addField(a, "trackLength", &T::trackLength);
    agent::addField(a, "trackWidth", &T::trackWidth);
    agent::addField(a, "trackHeight", &T::trackHeight);
    agent::addField(a, "trackSpacing", &T::trackSpacing);
    agent::addField(a, "numTrackLinks", &T::numTrackLinks);
    agent::addField(a, "maxTrackLinearVelocity", &T::maxTrackLinearVelocity);
    agent::addField(a, "leftTrackModelFile", &T::leftTrackModelFile);
    agent::addField(a, "rightTrackModelFile", &T::rightTrackModelFile);
    agent::addField(a, "mirrorLeftTrack", &T::mirrorLeftTrack);
    agent::addField(a, "xOffset", &T::xOffset);
    agent::addField(a, "yOffset", &T::yOffset);
    agent::addField(a, "zOffset", &T::zOffset);
    agent::addField(a, "debugDraw", &T::debugDraw);
    agent::addField(a, "maxAngularSpeed", &T::maxAngularSpeed);
    agent::addField(a, "maxLinearSpeed", &T::maxLinearSpeed);
    agent::addField(a, "maxLinearAccel", &T::maxLinearAccel);
    agent::addField(a, "forceXOffset", &T::forceXOffset);
    agent::addField(a, "tractionZOffset", &T::tractionZOffset);
    agent::addField(a, "tractionZModifyOffset", &T::tractionZModifyOffset);
    agent::addField(a, "tractionZPadding", &T::tractionZPadding);
    agent::addField(a, "tractionNormalForceScalingFactor", &T::tractionNormalForceScalingFactor);
    agent::addField(a, "trackTractionEffectiveness", &T::trackTractionEffectiveness);
    agent::addField(a, "numTractionQueriesPerTrack", &T::numTractionQueriesPerTrack);
    agent::addField(a, "numCurvedTractionQueriesPerTrackWheel", &T::numCurvedTractionQueriesPerTrackWheel);
    agent::addField(a, "maxNumCurvedTractionQueriesPerTrackWheel",
                    &T::maxNumCurvedTractionQueriesPerTrackWheel);
    agent::addField(a, "curvedTractionQueryZOffset", &T::curvedTractionQueryZOffset);
    agent::addField(a, "trackSoundRate", &T::trackSoundRate);
    agent::addField(a, "numTrackSounds", &T::numTrackSounds);
}

QUORVIS_REGISTER_COMPONENT_WITH_FIELDS(TrackedVehicleController);

// maxLinearSpeed starts at FLT_MAX, which in effect leaves linear speed unlimited until the field
// is set.
TrackedVehicleController::TrackedVehicleController()
    : maxLinearSpeed(FLT_MAX), forcesGeometry(new sceneutils::SimpleGeometryGenerator),
      tractionGeometry(new sceneutils::SimpleGeometryGenerator)
{
    // The managers are taken once, at construction, and only if a terrain manager exists by then.
    if (dt::DynamicTerrainManager* terrain = dt::DynamicTerrainManager::instance())
    {
        dataProvider.setHeightMapManager(terrain->getHeightMapManager());
        dataProvider.setSoilAttributeMapManager(terrain->getSoilAttributeMapManager());
    }
    forcesGeometry->setName("Forces");
    forcesGeometry->setLineThinkness(2.0f);
    tractionGeometry->setName("Traction");
    tractionGeometry->setLineThinkness(2.0f);
}

TrackedVehicleController::~TrackedVehicleController()
{
    // Idle sounds are ours alone; playing ones belong to the agent they were handed to.
    for (ClatterSound* sound : idleSounds)
    {
        sound->release();
        delete sound;
    }
    for (ClatterSound* sound : playingSounds)
        sound->release();
    // The scene graph holds its own references, so dropping ours alone would leave the geometry in
    // the scene. Each removal shortens the parent list, which is why parent 0 is taken until none
    // is left.
    for (sceneutils::SimpleGeometryGenerator* geometry : {forcesGeometry.get(), tractionGeometry.get()})
        while (geometry->getNumParents() > 0)
            geometry->getParent(0)->removeChild(geometry);
}

// Takes the pointer off both lists without deleting the sound, so the destructor cannot touch it
// afterwards. A pointer on neither list changes nothing.
void TrackedVehicleController::forgetSound(ClatterSound* sound)
{
    playingSounds.remove(sound);
    idleSounds.erase(std::remove(idleSounds.begin(), idleSounds.end(), sound), idleSounds.end());
}

bool TrackedVehicleController::getSupportedEvents(std::list<agent::AgentEvent>& events)
{
    // The assignment replaces whatever the caller's list held.
    events = {agent::AgentEvent::POST_PHYSICS_UPDATE, agent::AgentEvent::PRE_PHYSICS_TICK,
              agent::AgentEvent::PRE_PHYSICS_UPDATE};
    return true;
}

// Looked up on each call and may be null. applyContactForce and limitSpeed do not test it, so
// their callers must have done so.
dynamics::DynamicsBody* TrackedVehicleController::body()
{
    return findBody(getAgentNode());
}

// The belt is two straight runs plus two half circles of radius trackHeight / 2. Length 3, height
// 1 and 40 links give (1.571 + 3) * 2 / 40 = 0.229 per link.
float TrackedVehicleController::getLinkLength() const
{
    return (trackHeight * 0.5f * pi + trackLength) * 2.0f / numTrackLinks;
}

// Set-up

agent::Component* TrackedVehicleController::initialize()
{
    // The negated test catches NaN as well as zero and negative values.
    if (!(numTrackLinks > 0.0f))
    {
        QUORVIS_LOG(trackedLog, LEVEL_WARN,
                    "numTrackLinks must be above 0, not " << numTrackLinks << "; using " << defaultLinks);
        numTrackLinks = defaultLinks;
    }
    if (maxNumCurvedTractionQueriesPerTrackWheel == 0)
    {
        QUORVIS_LOG(trackedLog, LEVEL_WARN,
                    "maxNumCurvedTractionQueriesPerTrackWheel must be above 0; using " << defaultWheelSteps);
        maxNumCurvedTractionQueriesPerTrackWheel = defaultWheelSteps;
    }

    osg::ref_ptr<osg::Node> left = readTrackModel(leftTrackModelFile, "left");
    if (!left)
        return this;
    leftAnimation = mountTrack(left.get(), gmtl::Vec3f(-xOffset, yOffset, zOffset), false);

    const bool copyLeft = mirrorLeftTrack || rightTrackModelFile.empty();
    // The copy is taken from the model, not its mount, so the right side gets its own placement.
    // Callbacks are copied deeply because the animation manager is one, and a shared one would tie
    // both tracks to the same animation state.
    osg::ref_ptr<osg::Node> right =
        copyLeft ? osg::ref_ptr<osg::Node>(osg::clone(left.get(), osg::CopyOp::DEEP_COPY_NODES |
                                                                      osg::CopyOp::DEEP_COPY_CALLBACKS))
                 : readTrackModel(rightTrackModelFile, "right");
    // The left track is already mounted and stays in the scene, but initialized remains false, so
    // drive, speed limits and contact handling are all skipped.
    if (!right)
        return this;
    rightAnimation = mountTrack(right.get(), gmtl::Vec3f(xOffset, yOffset, zOffset),
                                mirrorLeftTrack && rightTrackModelFile.empty());

    createSounds();
    computeMasses();
    createQueries();
    initialized = true;
    return this;
}

// An empty name skips the loader and ends in the same fatal log and null result as a file that
// cannot be read.
osg::ref_ptr<osg::Node> TrackedVehicleController::readTrackModel(const std::string& file, const char* side)
{
    osg::ref_ptr<osg::Node> model =
        file.empty() ? nullptr : osgDB::readRefNodeFile(file, osgDB::Registry::instance()->getOptions());
    if (!model)
    {
        QUORVIS_LOG(trackedLog, LEVEL_FATAL, "Failed to open " << side << " track model file: " << file);
        return nullptr;
    }
    sceneutils::ShaderGenerator::instance()->process(model.get(), false, true, true, true);
    return model;
}

// Returns null when the model has no animation to play. The model is mounted all the same, so null
// does not mean failure, and users of the stored manager must allow for it.
osg::ref_ptr<AdvancedAnimationManager>
TrackedVehicleController::mountTrack(osg::Node* model, const gmtl::Vec3f& offset, bool mirrored)
{
    // OSG applies the pre-multiplied rotation before the translation, so a mirrored model makes
    // its half turn about its own y axis and the offset keeps its direction.
    osg::Matrix placement = osg::Matrix::translate(offset[0], offset[1], offset[2]);
    if (mirrored)
        placement.preMult(osg::Matrix::rotate(osg::PI, osg::Y_AXIS));
    osg::ref_ptr<osg::MatrixTransform> mount = new osg::MatrixTransform(placement);
    mount->addChild(model);
    if (agent::AgentNode* agent = getAgentNode())
        agent->getOsgTransform()->addChild(mount.get());

    auto* own = dynamic_cast<osgAnimation::BasicAnimationManager*>(model->getUpdateCallback());
    if (!own)
        return nullptr;
    // Copied while the model still holds the old manager, because replacing the callback below may
    // free it.
    osg::ref_ptr<AdvancedAnimationManager> manager = new AdvancedAnimationManager(*own);
    if (manager->getAnimationList().empty())
    {
        model->setUpdateCallback(nullptr);
        return nullptr;
    }
    model->setUpdateCallback(manager.get());
    manager->playAll();
    return manager;
}

void TrackedVehicleController::createSounds()
{
    // The file number cycles through four: six sounds use 0, 1, 2, 3, 0, 1.
    for (unsigned i = 0; i < numTrackSounds; ++i)
    {
        auto sound = std::make_unique<ClatterSound>(
            "assets/visualizers/sounds/metalTrack" + std::to_string(i % 4) + ".wav", this);
        sound->initialize();
        // The unique_ptr deletes a sound that could not be made, so idleSounds can end up shorter
        // than numTrackSounds. Only a usable one is released into the list, which then owns it.
        if (!sound->getSound())
            continue;
        sound->getSound()->setGain(0.5f);
        sound->getSound()->setPitch(0.8f);
        idleSounds.push_back(sound.release());
    }
}

namespace
{

// Adds the bodies of all descendants at any depth, but not the body of the agent passed in.
void addBodyMasses(const agent::AgentNode& agent, float& total)
{
    for (agent::AgentNode* child : agent.getChildren())
    {
        if (dynamics::DynamicsBody* b = findBody(child))
            total += b->getMass();
        addBodyMasses(*child, total);
    }
}

} // namespace

void TrackedVehicleController::computeMasses()
{
    agent::AgentNode* agent = getAgentNode();
    dynamics::DynamicsBody* own = body();
    const float ownMass = own ? own->getMass() : 0.0f;
    totalMass = 0.0f;
    // Starting from the parent takes in the hull and its sibling agents with everything below
    // them. The sums are stored, so a body added later counts only after another run.
    if (agent && agent->getParent())
        addBodyMasses(*agent->getParent(), totalMass);
    else
        totalMass = ownMass;
    // The hull's share of the whole machine: 6000 of 10000 gives 0.6. A total of zero gives 0, and
    // so no drive force, instead of a division by zero.
    massFraction = totalMass > 0.0f ? ownMass / totalMass : 0.0f;
}

// Needs at least one flat query; configureQueries meets this by calling it only for indices below
// that count.
float TrackedVehicleController::flatLength() const
{
    return trackLength / float(numTractionQueriesPerTrack);
}

// Divides the half circumference by the maximum number of steps, not the number in use, to match
// the angle step in runWheelQueries. Height 1 and 8 steps give 0.196; using fewer queries covers
// less of the arc and does not stretch the patches.
float TrackedVehicleController::wheelLength() const
{
    return trackHeight * pi * 0.5f / float(maxNumCurvedTractionQueriesPerTrackWheel);
}

void TrackedVehicleController::createQueries()
{
    // Order within each list matters: first the flat queries, then one block for the wheel at +y,
    // then one for the wheel at -y. runWheelQueries finds its queries by these offsets, so the
    // counts must still match the lists when it runs.
    const unsigned count = numTractionQueriesPerTrack + 2 * numCurvedTractionQueriesPerTrackWheel;
    for (auto* queries : {&leftQueries, &rightQueries})
        for (unsigned i = 0; i < count; ++i)
        {
            queries->push_back(std::make_unique<dt::SoilTractionQuery>(dataProvider));
            queries->back()->addRequest(dt::SoilTractionQuery::STATIC_TRACTION);
            queries->back()->addRequest(dt::SoilTractionQuery::KINETIC_TRACTION);
        }
    configureQueries();
}

// Called again on each prePhysicsUpdate, so a changed track size reaches queries that already
// exist.
void TrackedVehicleController::configureQueries()
{
    for (auto* queries : {&leftQueries, &rightQueries})
        for (std::size_t i = 0; i < queries->size(); ++i)
        {
            dt::SoilTractionQuery& query = *(*queries)[i];
            query.setContactArea(i < numTractionQueriesPerTrack ? flatLength() : wheelLength(), trackWidth);
            query.setContactMaterial(1);
            query.setObjectForceOfMotion(10.0);
            query.setObjectMass(0.0);
            query.setObjectSpeed(2.24);
        }
}

// Drive

std::pair<double, double> TrackedVehicleController::runQuery(dt::SoilTractionQuery& query,
                                                             const gmtl::Vec3f& point, float angle)
{
    gmtl::Vec3d position = transformPoint(bodyTransform, toDouble(point));
    // The padding lowers the point along the world's vertical, not the hull's, so on a slope the
    // shift is not square to the track.
    position[2] -= tractionZPadding;
    // The angle tilts the patch about the body's x axis. At 0 forward is (0, 1, 0) and up is (0,
    // 0, 1); at a quarter turn they become (0, 0, 1) and (0, -1, 0).
    const gmtl::Vec3d forward =
        rotate(bodyTransform, gmtl::Vec3d(0.0, std::cos(double(angle)), std::sin(double(angle))));
    const gmtl::Vec3d up =
        rotate(bodyTransform, gmtl::Vec3d(0.0, -std::sin(double(angle)), std::cos(double(angle))));
    query.setTransform(position, forward, up);
    if (!query.executeQuery())
        QUORVIS_LOG(trackedLog, LEVEL_DEBUG, "No results returned from soil traction query");
    const auto& results = query.getResults();
    const auto grip = results.find(dt::SoilTractionQuery::STATIC_TRACTION);
    const auto slide = results.find(dt::SoilTractionQuery::KINETIC_TRACTION);
    // A coefficient missing from the results counts as 1.0, so a query without an answer still
    // lets the track pull.
    return {grip != results.end() ? grip->second : 1.0, slide != results.end() ? slide->second : 1.0};
}

void TrackedVehicleController::runFlatQueries(Track& track, const gmtl::Vec3f& offset, double& grip,
                                              double& slide)
{
    const unsigned n = numTractionQueriesPerTrack;
    for (unsigned i = 0; i < n && i < track.queries.size(); ++i)
    {
        dt::SoilTractionQuery& query = *track.queries[i];
        const float c = float(query.getContactArea().first);
        // Centres the row of patches on y = 0: four patches of length 1 sit at -1.5, -0.5, 0.5 and
        // 1.5. The casts to int matter, since unsigned arithmetic would wrap for the negative
        // half.
        const gmtl::Vec3f point(offset[0], float(2 * int(i) - int(n) + 1) * c * 0.5f, offset[2]);
        const auto coefficients = runQuery(query, point, 0.0f);
        grip += coefficients.first;
        slide += coefficients.second;
    }
}

void TrackedVehicleController::runWheelQueries(Track& track, const gmtl::Vec3f& offset)
{
    const unsigned n = numTractionQueriesPerTrack, m = numCurvedTractionQueriesPerTrackWheel;
    // Each step is a fixed slice of the half circle, so 8 steps are 22.5 degrees each and the
    // patch centres lie at 11.25, 33.75 degrees and so on, counted up from the lowest point.
    const float step = pi / float(maxNumCurvedTractionQueriesPerTrackWheel);
    const float r = trackHeight * 0.5f;
    for (unsigned i = 0; i < m; ++i)
    {
        const float a = (float(i) + 0.5f) * step;
        const float across = std::cos(1.5f * pi - a) * r;
        const float z = curvedTractionQueryZOffset + tractionZOffset + r + std::sin(1.5f * pi - a) * r;
        // With a measured from the bottom, across equals -r * sin(a), so this point lies beyond
        // the +y end of the flat run and the next one mirrors it at the -y end. The opposite angle
        // signs keep both patches tangent to their wheel.
        runQuery(*track.queries[n + i], gmtl::Vec3f(offset[0], trackLength * 0.5f - across, z), a);
        runQuery(*track.queries[n + m + i], gmtl::Vec3f(offset[0], across - trackLength * 0.5f, z), -a);
    }
}

// Limits the wanted force to what the soil bears and returns it with the throttle's sign. Only the
// flat queries count towards the limit; the wheel queries run for their stored results. With no
// flat queries the limit is 0, so any force becomes 0.
float TrackedVehicleController::trackTraction(Track& track, const gmtl::Vec3f& offset, float force,
                                              float throttle, float mass)
{
    const unsigned n = numTractionQueriesPerTrack;
    double grip = 0.0, slide = 0.0;
    if (n > 0)
    {
        // Each patch carries an equal part of the track's mass: 10000 over 4 patches gives 2500 *
        // 9.8 = 24500. With scaling 1, level ground and a static coefficient of 0.8, the four
        // together hold 78400.
        const double weight = double(mass) / n * gravity;
        for (unsigned i = 0; i < n; ++i)
        {
            dt::SoilTractionQuery& query = *track.queries[i];
            const float c = float(query.getContactArea().first);
            const auto coefficients = runQuery(
                query, gmtl::Vec3f(offset[0], float(2 * int(i) - int(n) + 1) * c * 0.5f, offset[2]), 0.0f);
            // The z part of the surface normal reduces the load on a slope: a normal with z 0.8
            // leaves 80 percent of the patch's weight.
            const double load = weight * tractionNormalForceScalingFactor * query.getNormal()[2];
            grip += load * coefficients.first;
            slide += load * coefficients.second;
        }
    }
    grip *= trackTractionEffectiveness;
    slide *= trackTractionEffectiveness;

    double magnitude = std::fabs(force);
    if (magnitude > grip)
    {
        QUORVIS_LOG(trackedLog, LEVEL_DEBUG,
                    "Static friction exceeded. Static Force: " << grip << " Track Force: " << magnitude);
        // Past the static limit the track slides, and the kinetic sum replaces the wanted force
        // altogether. With limits of 78400 and 58800, a wanted 100000 yields 58800, while 70000
        // passes unchanged.
        magnitude = slide;
        track.gripping = false;
    }
    else
        track.gripping = true;
    runWheelQueries(track, offset);
    return float(throttle < 0.0f ? -magnitude : magnitude);
}

void TrackedVehicleController::applyContactForce(const gmtl::Vec3f& point, const gmtl::Vec3f& normal,
                                                 float throttle, float side, float force)
{
    // Turns the outward normal a quarter turn in the y-z plane to get the belt's direction. Under
    // the track (0, 0, -1) gives (0, 1, 0), a push forward; at the front (0, 1, 0) gives (0, 0,
    // 1), a push upward that lets the track climb.
    gmtl::Vec3f direction(0.0f, -normal[2], normal[1]);
    gmtl::normalize(direction);
    // The contact's own x is replaced by a fixed distance per side, so the lever arm for turning
    // does not depend on where across the track the ground was met.
    const gmtl::Vec3f at(side * forceXOffset, point[1], point[2]);
    if (debugDraw)
    {
        drawInto(forcesGeometry.get());
        forcesGeometry->addLine(toOsg(at), toOsg(at + direction * throttle),
                                osg::Vec4(1.0f, 1.0f, 0.5f, 1.0f));
    }
    dynamics::DynamicsBody* b = body();
    const gmtl::Vec3d worldForce = rotate(bodyTransform, toDouble(direction)) * double(force);
    // Offset from the body's origin in world axes. It is subtracted in double before the cast to
    // float, which keeps it accurate far from the world's origin.
    const gmtl::Vec3d relative = transformPoint(bodyTransform, toDouble(at)) - translationOf(bodyTransform);
    b->applyForce(toFloat(worldForce), toFloat(relative));
    b->activate();
}

// Copies instead of swapping, so the used lists stay filled. clearContacts later swaps the copies
// back into them, which lets several frames in a row without a substep repeat the same contacts.
void TrackedVehicleController::reuseContacts()
{
    leftPoints = usedLeftPoints;
    rightPoints = usedRightPoints;
    leftNormals = usedLeftNormals;
    rightNormals = usedRightNormals;
}

// Keeps this frame's contacts for reuseContacts and starts new lists. Points and normals must be
// swapped and cleared together, because they are paired by index.
void TrackedVehicleController::clearContacts()
{
    usedLeftPoints.swap(leftPoints);
    usedRightPoints.swap(rightPoints);
    usedLeftNormals.swap(leftNormals);
    usedRightNormals.swap(rightNormals);
    leftPoints.clear();
    rightPoints.clear();
    leftNormals.clear();
    rightNormals.clear();
}

void TrackedVehicleController::prePhysicsUpdate()
{
    dynamics::DynamicsBody* b = body();
    if (!initialized || !b)
        return;
    // Both tracks start each frame as gripping; a track that gets no drive has nothing to slip
    // against.
    leftGripping = rightGripping = true;
    // Bullet drops the forces of a frame without a substep; with no contacts the next frame would not
    // drive either, and near the substep rate a vehicle could not move at all.
    if (substepsSinceDrive == 0 && leftPoints.empty() && rightPoints.empty())
        reuseContacts();
    // prePhysicsTick counts this up again, so a zero at the next call means that no substep ran in
    // between.
    substepsSinceDrive = 0;
    configureQueries();
    if (debugDraw)
    {
        forcesGeometry->clear();
        tractionGeometry->clear();
    }
    b->getTransform(bodyTransform);
    inverseBodyTransform = gmtl::makeInvert(bodyTransform);
    const gmtl::Vec3f leftOffset(-xOffset, yOffset, tractionZOffset),
        rightOffset(xOffset, yOffset, tractionZOffset);
    Track left = leftTrack(), right = rightTrack();

    agent::Input* in = input();
    const float leftAxis = in->getAxis("left_throttle"), rightAxis = in->getAxis("right_throttle");
    // An empty button name leaves the drive enabled at all times. Lift or flip input alone also
    // gets past this test, so it wakes the hull and sets damping and friction even with both
    // tracks released.
    if ((!buttonThatWillEnableIt.empty() && !in->isButtonPressed(buttonThatWillEnableIt)) ||
        (idle(leftAxis) && idle(rightAxis) && idle(in->getAxis("lift_throttle")) &&
         idle(in->getAxis("flip_throttle"))))
    {
        // An undriven vehicle still runs all its queries at the hull's current pose. Only the sums
        // are dropped; the results stay in the query objects.
        double unused = 0.0;
        for (auto* track : {&left, &right})
        {
            runFlatQueries(*track, track == &left ? leftOffset : rightOffset, unused, unused);
            runWheelQueries(*track, track == &left ? leftOffset : rightOffset);
        }
        clearContacts();
        return;
    }

    // A resting hull falls asleep and then reports no contacts, and the drive pushes only at contacts.
    b->activate();
    // The axes are negated, so an axis at -1 gives throttle 1 and drives forward.
    const float tl = -leftAxis, tr = -rightAxis;
    // The force is that of the whole machine, because the traction limit is worked out from total
    // mass too. The hull's share is taken only when the force is applied.
    float f = maxLinearAccel * totalMass;
    if (in->isButtonPressed("boost"))
        f *= boostImpulseFactor;
    b->setDamping(linearDamping, angularDamping);
    // Friction falls as throttle rises so the hull's own contacts hold back the drive less: both
    // tracks at full leave 50 percent of bodyFriction, one alone leaves 75 percent.
    b->setFriction((1.0f - (std::fabs(tl) + std::fabs(tr)) * 0.5f * 0.5f) * bodyFriction);

    const std::size_t nl = leftPoints.size(), nr = rightPoints.size();
    if (nl + nr > 0)
    {
        const float all = float(nl + nr);
        struct Side
        {
            Track& track;
            const gmtl::Vec3f& offset;
            float throttle;
            std::size_t contacts;
        };
        for (const Side& s : {Side{left, leftOffset, tl, nl}, Side{right, rightOffset, tr, nr}})
        {
            // Only an exact zero is skipped. An axis inside the dead zone still drives its track
            // once another axis is outside it.
            if (s.throttle == 0.0f)
                continue;
            float force = f * s.throttle;
            // A track bears weight in proportion to its contacts: 3 of 4 contacts carry three
            // quarters of the mass. A side without contacts bears none and gets no force.
            if (s.contacts > 0)
                force =
                    trackTraction(s.track, s.offset, force, s.throttle, float(s.contacts) / all * totalMass);
            // Dividing by the contact count keeps the track's total the same however many contacts
            // the substeps gathered.
            for (std::size_t i = 0; i < s.contacts; ++i)
                applyContactForce(s.track.points[i], s.track.normals[i], s.throttle, s.track.side,
                                  force * massFraction / float(s.contacts));
        }
    }
    clearContacts();
}

void TrackedVehicleController::limitSpeed(gmtl::Vec3f velocity, float limit, bool angular)
{
    const double squared = gmtl::lengthSquared(velocity);
    // Squared in double, because FLT_MAX squared would overflow a float.
    const double limitSquared = double(limit) * double(limit);
    // The negated test also returns for a NaN velocity, which is then left as it is.
    if (!(squared > limitSquared))
        return;
    velocity *= float(limitSquared / squared);
    dynamics::DynamicsBody* b = body();
    if (angular)
        b->setAngularVelocity(velocity);
    else
        b->setVelocity(velocity);
}

void TrackedVehicleController::prePhysicsTick()
{
    // Counted before the guard, so prePhysicsUpdate learns of a substep even when there was no
    // body to limit.
    ++substepsSinceDrive;
    dynamics::DynamicsBody* b = body();
    if (!initialized || !b)
        return;
    limitSpeed(b->getAngularVelocity(), maxAngularSpeed, true);
    limitSpeed(b->getVelocity(), maxLinearSpeed, false);
}

void TrackedVehicleController::onCollision(agent::CollisionData& data)
{
    if (!initialized || !data.collisionData || !body())
        return;
    gmtl::Matrix44d transform;
    // Read afresh because the hull moves during the substeps, while bodyTransform dates from the
    // last prePhysicsUpdate. Stored in the body frame, the points still fit the hull when the
    // drive uses them later.
    body()->getTransform(transform);
    const gmtl::Matrix44d inverse = gmtl::makeInvert(transform);
    const bool first = data.agentA == getAgentNode();
    // Only the ground gets the track's shape: a vehicle's side met by the hull's front keeps its own
    // normal, else the hull rides up onto it. Bodies without an agent (soil clumps) count as ground.
    const dynamics::DynamicsBody* other = findBody(first ? data.agentB : data.agentA);
    // The type is compared only when the other side has a body; a missing one is taken as ground
    // before that.
    const bool ground = !other || other->getBodyType() == terrainBodyType;
    for (int i = 0; i < data.collisionData->getNumContactPoints(); ++i)
    {
        dynamics::DynamicsContactPoint& contact = data.collisionData->getContactPoint(i);
        const gmtl::Vec3f p = toFloat(transformPoint(inverse, contact.position));
        // Nearest point of the track's centre line, then outwards from it.
        const float half = trackLength * 0.5f, centreZ = trackHeight * 0.5f;
        // Clamping keeps the nearest point between the wheel centres. With length 4, a contact at
        // y = 3 gives along 0 and cy 2, so its normal leans outwards; one at y = 1 gives cy 1 and
        // a normal straight up or down. A length of zero would divide by zero, hence the test.
        const float along = trackLength > 0.0f ? std::clamp((half - p[1]) / trackLength, 0.0f, 1.0f) : 0.0f;
        const float cy = half - along * trackLength;
        gmtl::Vec3f normal(0.0f, p[1] - cy, p[2] - centreZ);
        // Sides are split by the sign of x in the body frame; a contact exactly in the middle goes
        // to the left.
        const bool right = p[0] > 0.0f;
        (right ? rightPoints : leftPoints).push_back(p);
        if (gmtl::normalize(normal) <= 0.0f)
        {
            // On the centre line itself: the contact's own normal, in the body frame.
            (right ? rightNormals : leftNormals)
                .push_back(toFloat(rotate(inverse, toDouble(contact.normal))));
            // The point already has its normal, so the lists stay paired, and the contact itself
            // is left unchanged.
            continue;
        }
        (right ? rightNormals : leftNormals).push_back(normal);
        if (!ground)
            continue;
        // The computed normal points out of the hull. It is reversed when the hull is the first
        // agent, so that the stored normal points from the second body towards the first, as
        // Bullet expects.
        gmtl::Vec3f world = toFloat(rotate(transform, toDouble(normal)));
        if (first)
            world = -world;
        contact.setNormal(world);
    }
}

} // namespace components
} // namespace quorvis
