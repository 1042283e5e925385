// A chase camera that orbits an agent and turns after the agent's heading.
#pragma once

#include "agent/Component.h"
#include "agent/ComponentFields.h"

#include <osg/PositionAttitudeTransform>
#include <osg/ref_ptr>
#include <osgGA/NodeTrackerManipulator>

namespace quorvis
{
namespace components
{

// The heading follower's state: heading in radians in [0, 2 pi), measured from +Y towards +X, and its rate.
struct ChaseHeading
{
    float heading = 0.0f;
    float headingRate = 0.0f;
};

// One step of `s` seconds towards `target` (radians in [0, 2 pi)): the rate grows by 2 err s, is limited to
// [-3, 3] and then to err, and the heading moves by s x rate, wrapped into [0, 2 pi). Answers err, the
// signed shortest turn from the heading to the target.
float followHeading(ChaseHeading& state, double target, float s);

// Registered as "CameraFollowComponent". On UPDATE: "3" starts the chase (a node-tracker manipulator
// following the agent's origin at `distance` metres and `elevationAngle` degrees up); while it runs "1" and
// "2" give the view back to the application's camera 0 or 1, and "camera_attachment" stops the follower and
// leaves the view to an attached camera. On POST_UPDATE while it runs, the orbit's heading follows the
// agent's with a step of the viewer's frame time (the change of its frame-stamp reference time since the last
// frame), lockCamera re-applies distance and elevation, and the eye is kept at least 1 m above the terrain.
class CameraFollowComponent : public agent::Component
{
public:
    CameraFollowComponent();
    // Releases the mount and the manipulator; the mount stays under the agent's transform.
    ~CameraFollowComponent() override;

    const char* getClassName() override { return "CameraFollowComponent"; }
    void update() override;
    void postUpdate() override;

    QUORVIS_COMPONENT_FIELDS(CameraFollowComponent);

    // Null before the first chase.
    osgGA::NodeTrackerManipulator* getCameraManipulator() { return manipulator.get(); }
    bool isActive() const { return active; }

private:
    void startChase();
    void giveViewBack(unsigned int applicationCamera);
    void follow(float s);
    void keepEyeAboveTerrain();
    double elevationRadians() const;

    osg::ref_ptr<osg::PositionAttitudeTransform> mount;
    osg::ref_ptr<osgGA::NodeTrackerManipulator> manipulator;
    float distance = 25.0f;
    float elevationAngle = 25.0f;
    bool lockCamera = true;
    bool active = false;
    ChaseHeading chase;
    double lastReferenceTime = -1.0; // none seen yet
};

} // namespace components
} // namespace quorvis
