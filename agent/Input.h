// The process-wide store of button, axis and pointer state that components read.
#pragma once

#include "agent/InputStatus.h"
#include "agent/VirtualInput.h"

#include <atomic>
#include <iosfwd>
#include <list>
#include <map>
#include <string>
#include <utility>

namespace osg
{
class Node;
}

namespace quorvis
{
namespace agent
{

// Buttons are known by text codes: keys by the text they type ("a", "/", "shift"), mouse buttons as
// "mouse <b>" with OSG's button value (1, 2, 4), joystick buttons as "joystick <j> button <b>".
// Edges (wasPressed, wasReleased) last until the next update(). Main thread only, except setEnabled.
class Input
{
public:
    // Created on first use, never destroyed.
    static Input* instance();

    virtual ~Input();

    // The only operation that may be called from another thread.
    void setEnabled(bool on) { enabled = on; }

    // Stores the definition under its name; a name defined before keeps its first definition.
    void addVirtualInput(const VirtualInput& input);
    // The stored definition; an unknown name gets a default entry first.
    VirtualInput& getVirtualInput(const std::string& name);
    std::list<std::string> getVirtualInputNames() const;
    // A virtual input of that name exists and is bound to an axis.
    bool isAxis(const std::string& name) const;

    std::string createJoystickCode(int joystick, int button) const;
    std::string createMouseCode(int button) const;

    // Presses and releases are ignored entirely while input is off.
    void pressButton(const std::string& code);
    void releaseButton(const std::string& code);
    void pressJoystickButton(int joystick, int button);
    void releaseJoystickButton(int joystick, int button);
    void pressMouseButton(int button);
    void releaseMouseButton(int button);

    // Recorded also while input is off. Values beyond +-axisThreshold are active.
    void setJoystickAxisValue(int joystick, int axis, float value);
    // Status of an axis; an axis never set reads as at rest.
    const InputStatus& getJoystickAxis(int joystick, int axis) const;

    // Queries of a raw button code; false while off or for an empty code.
    bool isButtonCodePressed(const std::string& code) const;
    bool wasButtonCodePressed(const std::string& code) const;
    bool wasButtonCodeReleased(const std::string& code) const;

    // Queries of a virtual input by name (an unknown name is taken as a button code). For an input
    // bound to an axis, an axis value above its dead zone counts as pressed (positive direction only).
    bool isButtonPressed(const std::string& name) const;
    bool wasButtonPressed(const std::string& name) const;
    bool wasButtonReleased(const std::string& name) const;

    // Axis value times scale outside the dead zone; else +1 / -1 / 0 from the pos / neg buttons.
    // 0 while off or for an unknown name.
    float getAxis(const std::string& name) const;

    // Pointer position in window pixels; not gated by the enabled flag.
    void setMouse(int x, int y);
    void getMouse(int& x, int& y) const;

    void updateMouseScrollDelta(int delta);
    void setMouseScrolling(bool scrolling);
    bool isMouseScrolling() const;
    void getMouseScrollDelta(double& delta) const;

    // Leaf node of the latest pick; not owned.
    void setClickedNode(osg::Node* node) { clickedNode = node; }
    osg::Node* getClickedNode() const { return clickedNode; }

    // Ends the frame: clears every press and release edge; held state and axis values stay.
    void update();

    // One line: virtual inputs with their axis values, then active buttons and axes with their flags.
    void dumpInfo(std::ostream& os) const;

    // Axis values with a magnitude above this are active; the value itself is at rest.
    static constexpr float axisThreshold = 0.11f;

    static Input* _instance;

protected:
    Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    VirtualInput* getVirtualInputPtr(const std::string& name);
    const VirtualInput* getVirtualInputPtr(const std::string& name) const;
    InputStatus* getInputStatus(const std::string& code);
    const InputStatus* getInputStatus(const std::string& code) const;

private:
    enum class Flag
    {
        IsPressed,
        WasPressed,
        WasReleased
    };
    static bool read(const InputStatus& status, Flag flag);
    bool codeFlag(const std::string& code, Flag flag) const;
    bool nameFlag(const std::string& name, Flag flag) const;
    float axisValue(const VirtualInput& input) const;

    std::atomic<bool> enabled{true};
    int mouseX = 0;
    int mouseY = 0;
    int mouseScrollDelta = 0;
    bool mouseScrolling = false;
    std::map<std::string, VirtualInput> virtualInputs;
    std::map<std::string, InputStatus> buttons;
    std::map<std::pair<int, int>, InputStatus> joystickAxes;
    osg::Node* clickedNode = nullptr;
};

} // namespace agent
} // namespace quorvis
