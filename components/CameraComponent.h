// A view camera riding on an agent (a cab view, a view over a bucket) that can take over the application's
// 3D view.
#pragma once

#include "agent/Component.h"
#include "agent/ComponentFields.h"

#include <OpenThreads/Mutex>
#include <osg/PositionAttitudeTransform>
#include <osg/ref_ptr>
#include <osgGA/NodeTrackerManipulator>

#include <map>
#include <set>

namespace quorvis
{
namespace components
{

class CameraComponent;

// Told whenever a camera component takes or gives up the view. Called on the main thread, from a copy of the
// listener set taken under its lock, so a listener may add or remove listeners (itself too) while told.
class IAttachCameraEventListener
{
public:
    // After `camera` took the view.
    virtual void cameraEnabled(CameraComponent* camera) = 0;
    // After `camera` gave the view back to the application.
    virtual void cameraDisabled(CameraComponent* camera) = 0;
    virtual ~IAttachCameraEventListener() = default;
};

// Registered as "CameraComponent". On its first attach it hangs its mount under the agent's transform,
// creates a node-tracker manipulator (following the mount's centre and rotation) and takes the next camera
// number; numbers run from 0 in attach order over the whole process and are never reused.
//
// On UPDATE: "camera_attachment" hands the view from camera to camera in number order and, after the last,
// back to the application; "1", "2" or "3" give it back at once. While a camera has the view the view's
// perspective is (fovY, aspect, zNear, zFar); given back it is (45, aspect, 1, 15000). With an HMD the
// projection is left alone. On POST_UPDATE a camera holding the view with lockCamera re-applies its attitude,
// undoing the user's mouse rotation. Angles in degrees; offsets in metres in the agent's frame. Main thread
// only, except the two static listener operations.
class CameraComponent : public agent::Component
{
public:
    CameraComponent();
    // Shares the mount and the manipulator and copies every other field, the camera number included.
    CameraComponent(const CameraComponent& other);
    CameraComponent& operator=(const CameraComponent& other);
    // A camera that has the view gives it back first while the application core exists. Its number stays
    // out of use; when it was the number to have the view next, the next live camera's number is.
    ~CameraComponent() override;

    const char* getClassName() override { return "CameraComponent"; }
    // A startOn camera makes itself the one to have the view; answers this.
    agent::Component* initialize() override;
    // Appends 13 (no handler), UPDATE and POST_UPDATE.
    bool getSupportedEvents(std::list<agent::AgentEvent>& events) override;
    void update() override;
    void postUpdate() override;
    void attached() override;

    QUORVIS_COMPONENT_FIELDS(CameraComponent);

    // Null before the first attach.
    osg::ref_ptr<osgGA::NodeTrackerManipulator> getCameraManipulator() { return manipulator; }
    double getXOffset() const { return xOffset; }
    double getYOffset() const { return yOffset; }
    double getZOffset() const { return zOffset; }
    double getRoll() const { return roll; }
    double getPitch() const { return pitch; }
    double getYaw() const { return yaw; }
    // aspect ratio x fovY, a plain product (not the geometric horizontal angle, 2 atan(aspect tan(fovY/2))).
    double getFOVX() const { return getAspectRatio() * fovY; }
    double getFOVY() const { return fovY; }
    double getZNear() const { return zNear; }
    double getZFar() const { return zFar; }
    // The aspect ratio of the application view's perspective projection; when the view holds another
    // projection, its viewport's width over height (1 without a viewport).
    double getAspectRatio() const;
    bool getCameraLocked() const { return lockCamera; }

    // Each setter stores its value, applies it and logs the old and the new value at DEBUG.
    void setXOffset(double metres);
    void setYOffset(double metres);
    void setZOffset(double metres);
    void setRoll(double degrees);
    void setPitch(double degrees);
    void setYaw(double degrees);
    // Sets the view's perspective from the fields, whether or not this camera has the view.
    void setFOVY(double degrees);
    // fovY = degrees / aspect ratio; ignored unless the aspect ratio is above 0.
    void setFOVX(double degrees);
    void setZNear(double metres);
    void setZFar(double metres);
    void setCameraLocked(bool locked) { lockCamera = locked; }

    // Any thread. Adding a listener twice keeps one entry; removing an unknown one does nothing. Listeners
    // are not owned.
    static void addAttachCameraEventListener(IAttachCameraEventListener* listener);
    static void removeAttachCameraEventListener(IAttachCameraEventListener* listener);

protected:
    // Takes the view: this manipulator in the viewer, the mount at the offsets, the eye at the mount, the
    // attitude and the perspective applied; then the listeners are told.
    void enable();
    // Gives the view back to the application's normal camera with its perspective; then the listeners are
    // told.
    void disable();
    void adjustCameraPerspective();
    void moveCamera();
    void tiltCamera();

    static std::set<IAttachCameraEventListener*> attachCameraListeners;
    static OpenThreads::Mutex listenerLock;
    static int numberOfCameraAttachments;
    static int currentIndex;
    static bool useCameraAttachment;

private:
    enum class Change
    {
        Enabled,
        Disabled
    };
    void tell(Change change);
    // The view's perspective (fovY, aspect, zNear, zFar) unless an HMD sets it.
    void setPerspective(double fovYDegrees, double near, double far);
    void holdNumber();
    void releaseNumber();
    // Moves currentIndex from `number` to the next live camera's number (after the last, to the first;
    // without live cameras, to the number the next camera will get). Answers true when it wrapped.
    static bool advanceFrom(int number);

    osg::ref_ptr<osg::PositionAttitudeTransform> mount;
    osg::ref_ptr<osgGA::NodeTrackerManipulator> manipulator;
    double xOffset = 0.0;
    double yOffset = 0.0;
    double zOffset = 0.0;
    double pitch = 90.0;
    double roll = 0.0;
    double yaw = 0.0;
    double fovY = 70.0;
    double zNear = double(0.0001f);
    double zFar = 12000.0;
    bool lockCamera = true;
    bool startOn = false;
    int cameraIndex = -1; // -1 until the first attach
    bool enabled = false;
    double defaultFovY = 45.0;
    double defaultZNear = 1.0;
    double defaultZFar = 15000.0;

    // How many components hold each camera number (copies share one); main thread only.
    static std::map<int, int> liveNumbers;
};

} // namespace components
} // namespace quorvis
