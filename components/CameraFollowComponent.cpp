/*
 * Turns a tracking manipulator's orbit after an agent's heading and keeps the eye out of the
 * ground. update() reads the buttons and switches the viewer's manipulator in startChase() or
 * giveViewBack(). postUpdate() measures the frame time and, while active is set, runs follow(),
 * which eases chase towards the agent's heading and then checks the terrain. startChase() makes
 * the manipulator before it sets active, so follow() uses it without a null test.
 */
#include "components/CameraFollowComponent.h"

#include "agent/AgentNode.h"
#include "agent/Input.h"
#include "components/MountTracker.h"
#include "logging/Logger.h"
#include "platform/application/Application.h"
#include "platform/gmtl/OsgConvert.h"
#include "terrain/TerrainManager.h"

#include <algorithm>
#include <cmath>

namespace quorvis
{
namespace components
{

QUORVIS_LOG_CATEGORY(followLog, "components");

namespace
{
constexpr double pi = 3.141592653589793;
constexpr double twoPi = 6.283185307179586;
constexpr double minimumEyeHeight = 1.0;
} // namespace

float followHeading(ChaseHeading& state, double target, float s)
{
    // Going the short way round avoids a near full turn where 2 pi meets 0: heading 0.1 and target
    // 6.2 differ by 6.1, which becomes about -0.18.
    float err = float(target - state.heading);
    if (err > pi)
        err = float(target - (state.heading + twoPi));
    else if (err < -pi)
        err = float((target + twoPi) - state.heading);

    float rate = state.headingRate + err * 2.0f * s;
    rate = std::max(-3.0f, std::min(rate, 3.0f));
    // Capping at err slows the turn near the target, and a rate that still points the wrong way
    // gives way to err at once: rate 0.48 with err -0.1 becomes -0.1.
    state.headingRate = rate >= 0.0f ? std::min(rate, err) : std::max(rate, err);

    float heading = state.heading + s * state.headingRate;
    if (heading > twoPi)
        heading = float(heading - twoPi);
    if (heading < 0.0f)
        heading = float(heading + twoPi);
    state.heading = heading;
    return err;
}

QUORVIS_DEFINE_COMPONENT_FIELDS(CameraFollowComponent, agent::Component)

void CameraFollowComponent::initAccessors(CameraFollowComponent*)
{
    _accessors = new agent::AccessorMap;
    agent::addField(*_accessors, "lockCamera", &CameraFollowComponent::lockCamera);
    agent::addField(*_accessors, "distance", &CameraFollowComponent::distance);
    agent::addField(*_accessors, "elevationAngle", &CameraFollowComponent::elevationAngle);
}

QUORVIS_REGISTER_COMPONENT_WITH_FIELDS(CameraFollowComponent);

CameraFollowComponent::CameraFollowComponent() : mount(new osg::PositionAttitudeTransform) {}

CameraFollowComponent::~CameraFollowComponent() = default;

double CameraFollowComponent::elevationRadians() const
{
    return double(elevationAngle * 3.1415927f / 180.0f);
}

void CameraFollowComponent::update()
{
    agent::Input* in = input();
    if (active)
    {
        if (in->wasButtonPressed("1"))
            giveViewBack(0);
        else if (in->wasButtonPressed("2"))
            giveViewBack(1);
        else if (in->wasButtonPressed("camera_attachment"))
            active = false;
        return;
    }
    if (in->wasButtonPressed("3"))
        startChase();
}

void CameraFollowComponent::startChase()
{
    if (!manipulator)
    {
        // Done once, before the tracker is made, because the tracker takes the mount's parent path
        // as it is then.
        getAgentNode()->getOsgTransform()->addChild(mount.get());
        manipulator = new MountTracker(mount.get(), osgGA::NodeTrackerManipulator::NODE_CENTER);
    }
    else
    {
        manipulator->setTrackNode(mount.get());
    }
    // Passing true sends the manipulator to its home position, so distance and elevation have to
    // be set after this call.
    application::Application::instance()->getViewer()->setCameraManipulator(manipulator.get(), true);
    manipulator->setDistance(double(distance));
    manipulator->setElevation(elevationRadians());
    active = true;
}

void CameraFollowComponent::giveViewBack(unsigned int applicationCamera)
{
    application::Application* app = application::Application::instance();
    app->getViewer()->setCameraManipulator(app->getCameraManipulator(), true);
    app->getCameraManipulator()->selectCameraManipulator(applicationCamera);
    active = false;
}

void CameraFollowComponent::postUpdate()
{
    // The step is the change of the viewer's reference time since the last frame. (Taking the reference
    // time itself, scaled, as the step would make the follower stiffer with run time until it oscillates.)
    const double now = application::Application::instance()->getViewer()->getFrameStamp()->getReferenceTime();
    const double s = lastReferenceTime < 0.0 ? 0.0 : std::max(0.0, now - lastReferenceTime);
    // Stored while inactive too, so that a chase started later does not begin with one long step.
    lastReferenceTime = now;
    if (active)
        follow(float(s));
}

void CameraFollowComponent::follow(float s)
{
    const osg::Vec3d forward =
        gmtl::toOsg(getAgentNode()->getMatrix()).getRotate() * osg::Vec3d(0.0, 1.0, 0.0);
    // Facing +X gives pi/2; facing -X gives -pi/2, which is moved to 3 pi/2 to fit the range
    // followHeading() expects.
    double target = std::atan2(forward.x(), forward.y());
    if (target < 0.0)
        target += twoPi;
    followHeading(chase, target, s);

    manipulator->setHeading(-double(chase.heading));
    if (lockCamera)
    {
        manipulator->setDistance(double(distance));
        manipulator->setElevation(elevationRadians());
    }
    keepEyeAboveTerrain();
}

void CameraFollowComponent::keepEyeAboveTerrain()
{
    osg::Vec3d eye, centre, up;
    application::Application::instance()->getViewer()->getCamera()->getViewMatrix().getLookAt(eye, centre, up,
                                                                                              1.0);
    osg::Vec3d ground = eye;
    // The clamp replaces the height in ground. Without a hit, or with more than 1 m of clearance,
    // the view stays as it is; ground at 12 and eye at 12.4 put the eye at 13.
    if (!terrain::TerrainManager::instance()->groundClamp(ground, true, nullptr, false, false) ||
        ground.z() + minimumEyeHeight < eye.z())
        return;
    eye.z() = ground.z() + minimumEyeHeight;
    QUORVIS_LOG(followLog, LEVEL_DEBUG,
                "Clamping to terrain at: " << eye.x() << ", " << eye.y() << ", " << eye.z());
    manipulator->setByMatrix(osg::Matrixd::lookAt(eye, centre, up));
    manipulator->setDistance(double(distance));
}

} // namespace components
} // namespace quorvis
