/*
 * Moves the normal camera from held keys and switches between it and an orbiting one. The switch
 * passes each event to the selected camera only. In the normal camera, key events merely set or
 * clear flags, and the frame event turns those flags into one step scaled by the frame time, so
 * speed does not depend on key repeat.
 */
#include "platform/application/CameraManipulators.h"
#include "agent/Input.h"
#include "platform/timer/Timer.h"

#include <cctype>

namespace quorvis
{
namespace application
{

namespace
{
// Movement keys in slot order. The first four move in the camera's frame (x right, -z ahead), the last two
// straight up and down in the world.
const char movementKeys[6] = {'w', 's', 'a', 'd', 'q', 'z'};
// Indexed by the same slot as movementKeys, so both tables must change together, with the
// world-vertical entries kept from firstVertical on.
const osg::Vec3d directions[6] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
constexpr int firstVertical = 4;
} // namespace

FlyCameraManipulator::FlyCameraManipulator()
{
    setName("Normal");
    setAllowThrow(false);
}

int FlyCameraManipulator::slotOf(int key)
{
    // std::tolower is defined only for unsigned char values and EOF, while OSG's special keys such
    // as Shift lie above 255.
    if (key < 0 || key > 255)
        return -1;
    // Folding the case lets a key pressed as 'W' with Shift and released as 'w' clear the slot it
    // had set.
    const int lower = std::tolower(key);
    for (int slot = 0; slot < 6; ++slot)
        if (movementKeys[slot] == lower)
            return slot;
    return -1;
}

void FlyCameraManipulator::warp(const osg::Vec3d& eye)
{
    osg::Vec3d oldEye;
    osg::Quat rotation;
    // The old eye is fetched only because the call delivers both; the rotation goes back
    // unchanged.
    getTransformation(oldEye, rotation);
    setTransformation(eye, rotation);
}

bool FlyCameraManipulator::handleKeyDown(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& us)
{
    const int key = ea.getKey();
    if (key == osgGA::GUIEventAdapter::KEY_Shift_L || key == osgGA::GUIEventAdapter::KEY_Shift_R)
        shiftHeld = true;
    const int slot = slotOf(key);
    if (slot < 0)
        return osgGA::FirstPersonManipulator::handleKeyDown(ea, us);
    held[slot] = true;
    return true;
}

bool FlyCameraManipulator::handleKeyUp(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& us)
{
    const int key = ea.getKey();
    if (key == osgGA::GUIEventAdapter::KEY_Shift_L || key == osgGA::GUIEventAdapter::KEY_Shift_R)
        shiftHeld = false;
    const int slot = slotOf(key);
    if (slot < 0)
        return osgGA::FirstPersonManipulator::handleKeyUp(ea, us);
    held[slot] = false;
    return true;
}

bool FlyCameraManipulator::handleFrame(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& us)
{
    osg::Vec3d ahead, vertical;
    // Opposite keys cancel: w and s together sum to zero, and no step is made.
    for (int slot = 0; slot < 6; ++slot)
        if (held[slot])
            (slot < firstVertical ? ahead : vertical) += directions[slot];
    if (ahead.length2() > 0.0 || vertical.length2() > 0.0)
    {
        // The shell reports Shift to the named inputs, OSG's own windows through the key itself.
        const bool boosted = shiftHeld || (ea.getModKeyMask() & osgGA::GUIEventAdapter::MODKEY_SHIFT) ||
                             agent::Input::instance()->isButtonCodePressed("shift");
        // At speed 10, boost 5, a speed factor of 1 and a frame of 0.02 s, a boosted step is 10 *
        // 5 * 1 * 0.02 = 1 metre.
        const double metres = speed * (boosted ? boost : 1.0) * (speedFactor ? *speedFactor : 1.0) *
                              timer::Timer::instance()->getDeltaTime();
        osg::Vec3d eye;
        osg::Quat rotation;
        getTransformation(eye, rotation);
        // Only the first part is turned by the camera's rotation, so q still climbs straight up
        // while the view points down.
        setTransformation(eye + (rotation * ahead + vertical) * metres, rotation);
    }
    return osgGA::FirstPersonManipulator::handleFrame(ea, us);
}

TetherCameraManipulator::TetherCameraManipulator()
{
    setName("Tether");
    setDistance(20.0);
    setAllowThrow(false);
}

StateLabelSwitchCameraManipulator::StateLabelSwitchCameraManipulator()
    : normal(new FlyCameraManipulator), tether(new TetherCameraManipulator),
      label("Camera: Normal", false, osg::Vec4(1, 1, 1, 1))
{
    setName("StateLabelSwitchCameraManipulator");
    // The states follow the manipulators' numbers, because selectCameraManipulator uses its index
    // for both.
    label.addState("Camera: Tether", true, osg::Vec4(1, 1, 0, 1));
    // The keys are never matched: handle() does not switch.
    addMatrixManipulator(0, "Normal", normal.get());
    addMatrixManipulator(1, "Tether", tether.get());
    // The base class is called directly, since selectCameraManipulator(0) would return at once
    // while currentIndex is already 0.
    KeySwitchMatrixManipulator::selectMatrixManipulator(0);
}

void StateLabelSwitchCameraManipulator::selectCameraManipulator(unsigned int index)
{
    if (index > 1 || index == currentIndex)
        return;
    KeySwitchMatrixManipulator::selectMatrixManipulator(index);
    currentIndex = index;
    label.setEnumState(int(index));
}

bool StateLabelSwitchCameraManipulator::handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& us)
{
    osgGA::CameraManipulator* current = getCurrentMatrixManipulator();
    return current != nullptr && current->handle(ea, us);
}

} // namespace application
} // namespace quorvis
