// Turns the viewer's mouse and window events into agent events and keeps Input told of the mouse.
#pragma once

#include <osg/Transform>
#include <osg/observer_ptr>
#include <osgGA/GUIEventHandler>

namespace osgViewer
{
class Viewer;
}

namespace quorvis
{
namespace agent
{

class AgentNode;

// Installed in the viewer's event handlers; runs in its event traversal on the main thread. Presses,
// releases and drags go to the agent under the pointer (and so to its descendants), hover events on every
// frame, resizes to the root. The agent under the pointer is tracked through its transform, so an agent
// that dies while hovered is simply forgotten.
class AgentNodeEventHandler : public osgGA::GUIEventHandler
{
public:
    // Neither the root nor the viewer is owned; both must outlive the handler.
    AgentNodeEventHandler(AgentNode* root, osgViewer::Viewer* viewer);
    AgentNodeEventHandler(const AgentNodeEventHandler& other);

    // True exactly when an agent received a press, release or drag.
    bool handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa, osg::Object* object,
                osg::NodeVisitor* visitor) override;

    bool getDoFindAgentUnderCursor() const { return doFindAgentUnderCursor; }
    void setDoFindAgentUnderCursor(bool on) { doFindAgentUnderCursor = on; }
    // Forgets the hovered agent without sending it MOUSE_EXIT; the next hover hit counts as entering.
    void clearCurrentAgentNode() { currentTransform = nullptr; }

protected:
    ~AgentNodeEventHandler() override;

private:
    // The hovered agent, or null once it has died.
    AgentNode* currentAgentNode() const;
    void hover(int x, int y);

    AgentNode* root;
    osg::observer_ptr<osg::Transform> currentTransform;
    osgViewer::Viewer* viewer;
    bool doFindAgentUnderCursor = true;
};

// The agent of highest selection priority on the hits under window position (x, y), nearest hit and the
// node nearest the leaf first among equals; null when none. Tells Input the leaf node of the winning path.
AgentNode* pickAgent(osgViewer::Viewer* viewer, int x, int y);

} // namespace agent
} // namespace quorvis
