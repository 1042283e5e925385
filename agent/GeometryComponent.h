// Hangs one scene-graph node under its agent's transform.
#pragma once

#include "agent/Component.h"

#include <osg/Node>
#include <osg/ref_ptr>

namespace quorvis
{
namespace agent
{

// Receives no events.
class GeometryComponent : public Component
{
public:
    GeometryComponent() = default;
    explicit GeometryComponent(osg::ref_ptr<osg::Node> node);
    // Takes its node off the agent's transform when it is destroyed while still attached.
    ~GeometryComponent() override;

    const char* getClassName() override { return "GeometryComponent"; }
    bool getSupportedEvents(std::list<AgentEvent>& events) override;
    osg::Node* getOsgNode() override { return node.get(); }

    // While attached, swaps the node under the agent's transform (a null node hangs nothing); either way the
    // component holds the new node.
    virtual void setOsgNode(osg::ref_ptr<osg::Node> newNode);

private:
    osg::ref_ptr<osg::Node> node;
};

} // namespace agent
} // namespace quorvis
