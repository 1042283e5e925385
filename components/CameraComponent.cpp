/*
 * Passes the application's one view between camera components by way of static state: a current
 * number says whose turn it is, a flag says whether a component may have the view at all, and a
 * map counts the holders of each number. attached() has to come first, as it creates the
 * manipulator and the number the rest relies on. In update() each camera compares its own number
 * with the current one, so a handover takes two parties: the old holder moves the current number
 * on, and the new one notices it in its own update() and takes the view.
 */
#include "components/CameraComponent.h"

#include "agent/AgentNode.h"
#include "agent/Input.h"
#include "components/MountTracker.h"
#include "logging/Logger.h"
#include "platform/application/Application.h"

#include <OpenThreads/ScopedLock>

namespace quorvis
{
namespace components
{

QUORVIS_LOG_CATEGORY(cameraLog, "components");

namespace
{
constexpr double pi = 3.141592653589793;
constexpr double degreesToRadians = pi / 180.0;

osgViewer::Viewer* viewer()
{
    return application::Application::instance()->getViewer();
}

bool useHMD()
{
    return application::Application::instance()->getUseHMD();
}
} // namespace

std::set<IAttachCameraEventListener*> CameraComponent::attachCameraListeners;
OpenThreads::Mutex CameraComponent::listenerLock;
// Only ever counts up, so it doubles as the number the next attached camera will get.
int CameraComponent::numberOfCameraAttachments = 0;
int CameraComponent::currentIndex = 0;
bool CameraComponent::useCameraAttachment = false;
std::map<int, int> CameraComponent::liveNumbers;

QUORVIS_DEFINE_COMPONENT_FIELDS(CameraComponent, agent::Component)

void CameraComponent::initAccessors(CameraComponent*)
{
    // The map binds to the members and not to the setters, so a value written through it is stored
    // without being applied; enable() brings the stored values into the view.
    _accessors = new agent::AccessorMap;
    agent::addField(*_accessors, "startOn", &CameraComponent::startOn);
    agent::addField(*_accessors, "lockCamera", &CameraComponent::lockCamera);
    agent::addField(*_accessors, "xOffset", &CameraComponent::xOffset);
    agent::addField(*_accessors, "yOffset", &CameraComponent::yOffset);
    agent::addField(*_accessors, "zOffset", &CameraComponent::zOffset);
    agent::addField(*_accessors, "pitch", &CameraComponent::pitch);
    agent::addField(*_accessors, "roll", &CameraComponent::roll);
    agent::addField(*_accessors, "yaw", &CameraComponent::yaw);
    agent::addField(*_accessors, "fovY", &CameraComponent::fovY);
    agent::addField(*_accessors, "zNear", &CameraComponent::zNear);
    agent::addField(*_accessors, "zFar", &CameraComponent::zFar);
}

QUORVIS_REGISTER_COMPONENT_WITH_FIELDS(CameraComponent);

// The mount exists from the start, though it hangs under no agent until attached(), so the offset
// setters can already move it.
CameraComponent::CameraComponent() : mount(new osg::PositionAttitudeTransform)
{
    QUORVIS_LOG(cameraLog, LEVEL_INFO, "Creating Camera");
}

CameraComponent::CameraComponent(const CameraComponent& other)
    : agent::Component(other), mount(other.mount), manipulator(other.manipulator), xOffset(other.xOffset),
      yOffset(other.yOffset), zOffset(other.zOffset), pitch(other.pitch), roll(other.roll), yaw(other.yaw),
      fovY(other.fovY), zNear(other.zNear), zFar(other.zFar), lockCamera(other.lockCamera),
      startOn(other.startOn), cameraIndex(other.cameraIndex), enabled(other.enabled),
      defaultFovY(other.defaultFovY), defaultZNear(other.defaultZNear), defaultZFar(other.defaultZFar)
{
    // The copy counts as a further holder of the number: the count goes from 1 to 2, and the
    // number stays live until both are gone. A copy of a camera that was not attached holds none.
    holdNumber();
}

CameraComponent& CameraComponent::operator=(const CameraComponent& other)
{
    // Without this, a self-assignment could release the last hold on the number and pass the turn
    // to another camera.
    if (this == &other)
        return *this;
    // Must come before cameraIndex is overwritten, because it gives up the old number; the new one
    // is taken once the fields are copied.
    releaseNumber();
    agent::Component::operator=(other);
    mount = other.mount;
    manipulator = other.manipulator;
    xOffset = other.xOffset;
    yOffset = other.yOffset;
    zOffset = other.zOffset;
    pitch = other.pitch;
    roll = other.roll;
    yaw = other.yaw;
    fovY = other.fovY;
    zNear = other.zNear;
    zFar = other.zFar;
    lockCamera = other.lockCamera;
    startOn = other.startOn;
    cameraIndex = other.cameraIndex;
    enabled = other.enabled;
    defaultFovY = other.defaultFovY;
    defaultZNear = other.defaultZNear;
    defaultZFar = other.defaultZFar;
    holdNumber();
    return *this;
}

CameraComponent::~CameraComponent()
{
    if (enabled)
    {
        // At host shut-down the core may be gone already: nothing to give back then.
        if (application::Application::existing())
            disable();
        else
            useCameraAttachment = false;
    }
    // Comes after disable(), so the view is back with the application before the turn may pass to
    // another number.
    releaseNumber();
}

void CameraComponent::holdNumber()
{
    if (cameraIndex >= 0)
        ++liveNumbers[cameraIndex];
}

// Gives up this component's share of its number. With live numbers 0, 1 and 2 and the turn at 1,
// destroying the only holder of 1 moves the turn to 2; had a copy of it remained, the turn would
// stay.
void CameraComponent::releaseNumber()
{
    if (cameraIndex < 0)
        return;
    auto held = liveNumbers.find(cameraIndex);
    // Entries are erased at zero, so the keys are exactly the live numbers, and update() may take
    // the map's size as how many there are.
    if (held != liveNumbers.end() && --held->second == 0)
        liveNumbers.erase(held);
    if (currentIndex == cameraIndex && !liveNumbers.count(cameraIndex))
        advanceFrom(cameraIndex);
    // With no camera left the request for a view lapses, so a camera attached later waits for a
    // new button press or for startOn.
    if (liveNumbers.empty())
        useCameraAttachment = false;
}

// With live numbers 0, 2 and 5, going on from 2 gives 5 and false, and from 5 gives 0 and true.
// The given number need not be live, since upper_bound looks for the next greater key.
bool CameraComponent::advanceFrom(int number)
{
    if (liveNumbers.empty())
    {
        currentIndex = numberOfCameraAttachments;
        return true;
    }
    auto next = liveNumbers.upper_bound(number);
    const bool wrapped = next == liveNumbers.end();
    currentIndex = wrapped ? liveNumbers.begin()->first : next->first;
    return wrapped;
}

// Needs the number from attached(), and without one does nothing. It only claims the turn; the
// view is taken in the next update(). Of several startOn cameras the last to be initialized has
// the turn.
agent::Component* CameraComponent::initialize()
{
    if (startOn && cameraIndex >= 0)
    {
        useCameraAttachment = true;
        currentIndex = cameraIndex;
    }
    return this;
}

bool CameraComponent::getSupportedEvents(std::list<agent::AgentEvent>& events)
{
    events.push_back(agent::AgentEvent(static_cast<agent::AgentEvent::_AgentEventEnum>(13)));
    events.push_back(agent::AgentEvent::UPDATE);
    events.push_back(agent::AgentEvent::POST_UPDATE);
    return true;
}

void CameraComponent::attached()
{
    agent::AgentNode* agent = getAgentNode();
    QUORVIS_LOG(cameraLog, LEVEL_INFO,
                "Camera " << getName() << " agent attached to " << agent->getClassName() << " - "
                          << agent->getName());
    // A later attach keeps the mount, the manipulator and the number of the first. A copy of an
    // attached camera shares the manipulator and stops here as well.
    if (manipulator)
        return;
    agent->getOsgTransform()->addChild(mount.get());
    manipulator = new MountTracker(mount.get(), osgGA::NodeTrackerManipulator::NODE_CENTER_AND_ROTATION);
    cameraIndex = numberOfCameraAttachments++;
    holdNumber();
    QUORVIS_LOG(cameraLog, LEVEL_INFO, "Adding Camera " << getName() << " as " << cameraIndex);
}

// Takes the view or gives it up. With cameras 0 and 1, the first press gives the view to 0, the
// next moves the turn to 1, and the one after wraps to 0, so that camera 1 hands the view back to
// the application.
void CameraComponent::update()
{
    agent::Input* in = input();
    if (!useCameraAttachment && in->wasButtonPressed("camera_attachment"))
        useCameraAttachment = true;

    if (!enabled)
    {
        if (useCameraAttachment && cameraIndex == currentIndex)
            enable();
        // Returns even after enabling; otherwise the press that brought the view here would also
        // pass it on at once.
        return;
    }

    // The turn is left where it is, so the next press of the attachment button comes back to this
    // camera.
    if (in->wasButtonPressed("1") || in->wasButtonPressed("2") || in->wasButtonPressed("3"))
    {
        disable();
        return;
    }
    if (!in->wasButtonPressed("camera_attachment"))
        return;
    // Counted are the numbers live cameras hold, so that a destroyed camera's number is skipped.
    if (liveNumbers.size() > 1)
    {
        // Without a wrap the viewer is left untouched: the next camera's enable() replaces the
        // manipulator and the perspective, and listeners hear only of that camera taking over. On
        // a wrap the application gets the view.
        if (advanceFrom(currentIndex))
            disable();
        QUORVIS_LOG(cameraLog, LEVEL_DEBUG, "Camera set to  " << currentIndex);
        QUORVIS_LOG(cameraLog, LEVEL_DEBUG, "Disabling Camera " << cameraIndex);
        enabled = false;
    }
    else
    {
        // There is no other number to hand the view to, so the button simply switches this camera
        // on and off.
        disable();
    }
}

void CameraComponent::postUpdate()
{
    if (enabled && lockCamera)
        tiltCamera();
}

void CameraComponent::enable()
{
    osgViewer::Viewer* view = viewer();
    manipulator->setTrackNode(mount.get());
    // The true asks the viewer to send the manipulator to its home position, which would overwrite
    // the distance and the rotation; both are therefore set after this call.
    view->setCameraManipulator(manipulator.get(), true);
    moveCamera();
    // Distance 0 puts the eye in the tracked centre itself instead of orbiting around it.
    manipulator->setDistance(0.0);
    tiltCamera();
    setPerspective(fovY, zNear, zFar);
    enabled = true;
    tell(Change::Enabled);
}

void CameraComponent::disable()
{
    application::Application* app = application::Application::instance();
    app->getViewer()->setCameraManipulator(app->getCameraManipulator(), true);
    app->getCameraManipulator()->selectCameraManipulator(0);
    setPerspective(defaultFovY, defaultZNear, defaultZFar);
    enabled = false;
    // The flag is shared by all cameras: cleared, it keeps the camera whose turn it is from taking
    // the view straight back.
    useCameraAttachment = false;
    tell(Change::Disabled);
}

// The callbacks run after the lock is released. Held across them, it would block a listener that
// adds or removes itself.
void CameraComponent::tell(Change change)
{
    std::set<IAttachCameraEventListener*> listeners;
    {
        OpenThreads::ScopedLock<OpenThreads::Mutex> lock(listenerLock);
        listeners = attachCameraListeners;
    }
    for (IAttachCameraEventListener* listener : listeners)
        if (change == Change::Enabled)
            listener->cameraEnabled(this);
        else
            listener->cameraDisabled(this);
}

// Asking the projection first keeps whatever aspect ratio the view already has. The viewport is
// the fallback, for instance for an orthographic projection: 1600 by 800 gives 2. A height of 0 is
// not divided by and gives 1.
double CameraComponent::getAspectRatio() const
{
    osg::Camera* camera = viewer()->getCamera();
    double fovy = 0.0, aspect = 0.0, near = 0.0, far = 0.0;
    if (camera->getProjectionMatrixAsPerspective(fovy, aspect, near, far))
        return aspect;
    const osg::Viewport* viewport = camera->getViewport();
    if (viewport && viewport->height() > 0.0)
        return viewport->aspectRatio();
    return 1.0;
}

// Carries the current aspect ratio into the new projection, so only the field of view and the
// clipping distances change.
void CameraComponent::setPerspective(double fovYDegrees, double near, double far)
{
    const double aspect = getAspectRatio();
    if (!useHMD())
        viewer()->getCamera()->setProjectionMatrixAsPerspective(fovYDegrees, aspect, near, far);
}

void CameraComponent::adjustCameraPerspective()
{
    setPerspective(fovY, zNear, zFar);
}

void CameraComponent::moveCamera()
{
    mount->setPosition(osg::Vec3d(xOffset, yOffset, zOffset));
    mount->dirtyBound();
}

void CameraComponent::tiltCamera()
{
    // There is no manipulator before the first attach; the angle setters then only store their
    // value, and enable() applies it later.
    if (!manipulator)
        return;
    // The turns apply in the order pitch about X, roll about Y, yaw about Z. An unrotated camera
    // looks down -Z, so the default pitch of 90 with no roll or yaw makes it look along +Y.
    const osg::Quat rotation(pitch * degreesToRadians, osg::Vec3d(1.0, 0.0, 0.0), roll * degreesToRadians,
                             osg::Vec3d(0.0, 1.0, 0.0), yaw * degreesToRadians, osg::Vec3d(0.0, 0.0, 1.0));
    manipulator->setRotation(rotation);
}

void CameraComponent::setXOffset(double metres)
{
    // Logged before the assignment, while the member still holds the old value; the other setters
    // keep the same order.
    QUORVIS_LOG(cameraLog, LEVEL_DEBUG, "Camera Offset updated from " << xOffset << " to " << metres);
    xOffset = metres;
    moveCamera();
}

void CameraComponent::setYOffset(double metres)
{
    QUORVIS_LOG(cameraLog, LEVEL_DEBUG, "Camera Offset updated from " << yOffset << " to " << metres);
    yOffset = metres;
    moveCamera();
}

void CameraComponent::setZOffset(double metres)
{
    QUORVIS_LOG(cameraLog, LEVEL_DEBUG, "Camera Offset updated from " << zOffset << " to " << metres);
    zOffset = metres;
    moveCamera();
}

void CameraComponent::setRoll(double degrees)
{
    QUORVIS_LOG(cameraLog, LEVEL_DEBUG, "Camera Roll updated from " << roll << " to " << degrees);
    roll = degrees;
    tiltCamera();
}

void CameraComponent::setPitch(double degrees)
{
    QUORVIS_LOG(cameraLog, LEVEL_DEBUG, "Camera Pitch updated from " << pitch << " to " << degrees);
    pitch = degrees;
    tiltCamera();
}

void CameraComponent::setYaw(double degrees)
{
    QUORVIS_LOG(cameraLog, LEVEL_DEBUG, "Camera Yaw updated from " << yaw << " to " << degrees);
    yaw = degrees;
    tiltCamera();
}

void CameraComponent::setFOVY(double degrees)
{
    QUORVIS_LOG(cameraLog, LEVEL_DEBUG, "Camera FOV Y updated from " << fovY << " to " << degrees);
    fovY = degrees;
    adjustCameraPerspective();
}

void CameraComponent::setFOVX(double degrees)
{
    const double aspect = getAspectRatio();
    // Written as a negation so that a NaN ratio is turned away too, along with 0 and negative
    // ones.
    if (!(aspect > 0.0))
        return;
    // At an aspect ratio of 1.75, 70 degrees become a fovY of 40, and getFOVX() then answers 70
    // again.
    setFOVY(degrees / aspect);
}

void CameraComponent::setZNear(double metres)
{
    QUORVIS_LOG(cameraLog, LEVEL_DEBUG, "Camera Z Near updated from " << zNear << " to " << metres);
    zNear = metres;
    adjustCameraPerspective();
}

void CameraComponent::setZFar(double metres)
{
    QUORVIS_LOG(cameraLog, LEVEL_DEBUG, "Camera Z Far updated from " << zFar << " to " << metres);
    zFar = metres;
    adjustCameraPerspective();
}

// A listener added while tell() is going through its copy hears from the next change on.
void CameraComponent::addAttachCameraEventListener(IAttachCameraEventListener* listener)
{
    OpenThreads::ScopedLock<OpenThreads::Mutex> lock(listenerLock);
    attachCameraListeners.insert(listener);
}

// Erases from the set but not from a copy tell() may be working through, so a listener removed
// during a round can still be called once and must live until that round ends.
void CameraComponent::removeAttachCameraEventListener(IAttachCameraEventListener* listener)
{
    OpenThreads::ScopedLock<OpenThreads::Mutex> lock(listenerLock);
    attachCameraListeners.erase(listener);
}

} // namespace components
} // namespace quorvis
