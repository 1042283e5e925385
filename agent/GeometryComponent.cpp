/*
 * Keeps the agent's transform in step with the one node held here: a swap or the destructor takes
 * the old node off first, while the component's own reference still keeps it alive.
 */
#include "agent/GeometryComponent.h"

#include "agent/AgentNode.h"
#include "agent/ComponentFields.h"

namespace quorvis
{
namespace agent
{

QUORVIS_REGISTER_COMPONENT(GeometryComponent);

GeometryComponent::GeometryComponent(osg::ref_ptr<osg::Node> node) : node(std::move(node)) {}

GeometryComponent::~GeometryComponent()
{
    if (getAgentNode() && node)
        getAgentNode()->getOsgTransform()->removeChild(node.get());
}

bool GeometryComponent::getSupportedEvents(std::list<AgentEvent>&)
{
    return true;
}

void GeometryComponent::setOsgNode(osg::ref_ptr<osg::Node> newNode)
{
    if (AgentNode* agent = getAgentNode())
    {
        osg::ref_ptr<osg::Transform> transform = agent->getOsgTransform();
        // Setting the node already held takes it off and hangs it again.
        if (node)
            transform->removeChild(node.get());
        if (newNode)
            transform->addChild(newNode.get());
    }
    node = std::move(newNode);
}

} // namespace agent
} // namespace quorvis
