/*
 * Turns viewer input into agent events. Button and drag events go to the agent picked under the
 * cursor, a resize goes to the root agent, and each frame or resize also updates the hover state.
 * The hovered agent is remembered through an observed transform, not a pointer to the agent,
 * because any delivery may delete agents. Mouse buttons and position are stored in the shared
 * Input before the matching events go out, so handlers read current values.
 */
#include "agent/AgentNodeEventHandler.h"

#include "agent/AgentNode.h"
#include "agent/Input.h"
#include "logging/Logger.h"

#include <osgUtil/LineSegmentIntersector>
#include <osgViewer/Viewer>

QUORVIS_LOG_CATEGORY(agentLog, "agent");

namespace quorvis
{
namespace agent
{

// Looks through every hit, nearest first, and climbs each path from the leaf to the root. Only a
// strictly higher priority replaces the best so far, so equals go to the nearest hit's deepest
// agent, while an agent of priority 3 behind one of priority 1 wins. Since the search starts at
// -1, a priority below 0 makes an agent unpickable.
AgentNode* pickAgent(osgViewer::Viewer* viewer, int x, int y)
{
    osgUtil::LineSegmentIntersector::Intersections hits;
    if (!viewer || !viewer->computeIntersections(float(x), float(y), hits, 0xffffffff))
        return nullptr;
    AgentNode* best = nullptr;
    int bestPriority = -1;
    for (const auto& hit : hits)
    {
        for (auto node = hit.nodePath.rbegin(); node != hit.nodePath.rend(); ++node)
        {
            osg::Group* group = (*node)->asGroup();
            osg::Transform* transform = group ? group->asTransform() : nullptr;
            AgentNode* agent = AgentNode::getAgentNode(transform);
            if (agent && agent->getSelectionPriority() > bestPriority)
            {
                best = agent;
                bestPriority = agent->getSelectionPriority();
                Input::instance()->setClickedNode(hit.nodePath.back());
            }
        }
    }
    return best;
}

AgentNodeEventHandler::AgentNodeEventHandler(AgentNode* root, osgViewer::Viewer* viewer)
    : root(root), viewer(viewer)
{
}

AgentNodeEventHandler::AgentNodeEventHandler(const AgentNodeEventHandler& other)
    : osg::Object(other, osg::CopyOp::SHALLOW_COPY), osg::Callback(other, osg::CopyOp::SHALLOW_COPY),
      osgGA::GUIEventHandler(other, osg::CopyOp::SHALLOW_COPY), root(other.root),
      currentTransform(other.currentTransform), viewer(other.viewer),
      doFindAgentUnderCursor(other.doFindAgentUnderCursor)
{
}

AgentNodeEventHandler::~AgentNodeEventHandler() = default;

namespace
{

// The agent of an observed transform, or null once the transform or its agent has gone.
AgentNode* agentOf(const osg::observer_ptr<osg::Transform>& observed)
{
    // The lock holds a counted reference, so the transform cannot go away during the lookup.
    osg::ref_ptr<osg::Transform> transform;
    return observed.lock(transform) ? AgentNode::getAgentNode(transform.get()) : nullptr;
}

} // namespace

AgentNode* AgentNodeEventHandler::currentAgentNode() const
{
    return agentOf(currentTransform);
}

// Answers true only when an agent was sent a mouse event; frames and resizes answer false.
bool AgentNodeEventHandler::handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter&, osg::Object*,
                                   osg::NodeVisitor*)
{
    const int x = static_cast<int>(ea.getX());
    const int y = static_cast<int>(ea.getY());
    AgentEvent sent;
    switch (ea.getEventType())
    {
    case osgGA::GUIEventAdapter::PUSH:
        Input::instance()->pressMouseButton(ea.getButton());
        sent = AgentEvent::MOUSE_PRESS;
        break;
    case osgGA::GUIEventAdapter::RELEASE:
        Input::instance()->releaseMouseButton(ea.getButton());
        sent = AgentEvent::MOUSE_RELEASE;
        break;
    case osgGA::GUIEventAdapter::DRAG:
        sent = AgentEvent::MOUSE_DRAG;
        break;
    case osgGA::GUIEventAdapter::RESIZE:
        if (root)
            root->sendEvent(AgentEvent::WINDOW_RESIZE);
        else
            QUORVIS_LOG(agentLog, LEVEL_ERROR, "Window resized, but the event handler has no root agent");
        hover(x, y);
        return false;
    case osgGA::GUIEventAdapter::FRAME:
        hover(x, y);
        return false;
    default:
        return false;
    }
    AgentNode* agent = pickAgent(viewer, x, y);
    if (!agent)
        return false;
    agent->sendEvent(sent);
    return true;
}

// Moving from one agent to another sends MOUSE_EXIT, MOUSE_ENTER and MOUSE_OVER in that order;
// staying on one sends MOUSE_OVER alone each time. With no agent under the cursor nothing is sent
// and the current agent stays remembered.
void AgentNodeEventHandler::hover(int x, int y)
{
    Input::instance()->setMouse(x, y);
    if (doFindAgentUnderCursor)
    {
        if (AgentNode* agent = pickAgent(viewer, x, y))
        {
            const osg::observer_ptr<osg::Transform> picked(agent->getOsgTransform().get());
            AgentNode* current = currentAgentNode();
            if (agent != current && current)
            {
                current->sendEvent(AgentEvent::MOUSE_EXIT);
                // The exit's removal pass may have deleted the picked agent, when it was marked below the
                // one left.
                agent = agentOf(picked);
                // Forgotten at once, so that no left agent remains current if the picked one has
                // gone.
                currentTransform = nullptr;
            }
            if (agent && agent != current)
                agent->sendEvent(AgentEvent::MOUSE_ENTER);
            if (agent)
            {
                agent->sendEvent(AgentEvent::MOUSE_OVER);
                currentTransform = picked;
            }
        }
    }
    AgentNode* current = currentAgentNode();
    // A marked agent is dropped here, so the next hover sends it no MOUSE_EXIT.
    if (current && current->getMarkedForRemoval())
        currentTransform = nullptr;
}

} // namespace agent
} // namespace quorvis
