// The core's two cameras and the switch between them.
#pragma once

#include "platform/application/EnumStateLabel.h"

#include <osgGA/FirstPersonManipulator>
#include <osgGA/KeySwitchMatrixManipulator>
#include <osgGA/OrbitManipulator>

namespace quorvis
{
namespace application
{

// The normal camera: flies with the keys w/s (forward, back along the view), a/d (left, right) and q/z (up,
// down in the world) while they are held, faster while Shift is held; the mouse turns it as OSG's
// first-person manipulator does. Steps follow the frame timer.
class FlyCameraManipulator : public osgGA::FirstPersonManipulator
{
public:
    FlyCameraManipulator();

    // Metres per second; Shift multiplies it by the boost.
    void setSpeed(double metresPerSecond) { speed = metresPerSecond; }
    double getSpeed() const { return speed; }
    void setBoost(double factor) { boost = factor; }
    double getBoost() const { return boost; }
    // A further factor the application scales with the bracket keys; not owned, may be null.
    void setSpeedFactor(const double* factor) { speedFactor = factor; }

    // Moves the eye there, keeping the view direction.
    void warp(const osg::Vec3d& eye);

    const char* className() const override { return "FlyCameraManipulator"; }

protected:
    bool handleKeyDown(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& us) override;
    bool handleKeyUp(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& us) override;
    bool handleFrame(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& us) override;

private:
    // The movement key's slot, or -1.
    static int slotOf(int key);

    bool held[6] = {};
    bool shiftHeld = false;
    double speed = 10.0;
    double boost = 5.0;
    const double* speedFactor = nullptr;
};

// The tether camera: orbits a point ahead of where the normal camera looked when it was selected.
class TetherCameraManipulator : public osgGA::OrbitManipulator
{
public:
    TetherCameraManipulator();
    const char* className() const override { return "TetherCameraManipulator"; }
};

// Holds the normal camera (0) and the tether camera (1); its state label names the one in use. Keys do not
// switch cameras here: the shell selects them.
class StateLabelSwitchCameraManipulator : public osgGA::KeySwitchMatrixManipulator
{
public:
    StateLabelSwitchCameraManipulator();

    // 0 normal, 1 tether; other numbers are ignored. The new camera starts from the old one's view.
    void selectCameraManipulator(unsigned int index);
    unsigned int getCurrentCameraIndex() const { return currentIndex; }
    osgGA::CameraManipulator* getCurrentCameraManipulator() { return getCurrentMatrixManipulator(); }
    FlyCameraManipulator* getNormalCamera() { return normal.get(); }
    TetherCameraManipulator* getTetherCamera() { return tether.get(); }
    EnumStateLabel& getStateLabel() { return label; }

    bool handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& us) override;

private:
    osg::ref_ptr<FlyCameraManipulator> normal;
    osg::ref_ptr<TetherCameraManipulator> tether;
    unsigned int currentIndex = 0;
    EnumStateLabel label;
};

} // namespace application
} // namespace quorvis
