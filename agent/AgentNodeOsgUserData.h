// The user data an agent puts on its transform, leading scene-graph code back to the agent.
#pragma once

#include <osg/Referenced>

namespace quorvis
{
namespace agent
{

class AgentNode;

class AgentNodeOsgUserData : public osg::Referenced
{
public:
    explicit AgentNodeOsgUserData(AgentNode* agent) : agentNode(agent) {}

    // The agent, or null once it has been destroyed (the transform may outlive it).
    AgentNode* agentNode;

protected:
    ~AgentNodeOsgUserData() override = default;
};

} // namespace agent
} // namespace quorvis
