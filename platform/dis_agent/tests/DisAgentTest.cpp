// Agents that name the DIS collision component load once the library is initialised.
#include "platform/dis_agent/DisAgent.h"
#include "agent/AgentNode.h"

#include <gtest/gtest.h>

#include <memory>

using namespace quorvis;

TEST(DisAgent, InitRegistersTheCollisionComponentOnce)
{
    quorvis_dis_agent_init();
    quorvis_dis_agent_init();
    std::unique_ptr<agent::AgentNode> agent(agent::AgentNode::createFromXmlString(
        "<AgentNode name=\"Van\"><Component class=\"DISCollisionComponent\" name=\"dis\"/></AgentNode>"));
    ASSERT_NE(agent, nullptr);
    agent::Component* component = agent->getComponent("dis");
    ASSERT_NE(component, nullptr);
    EXPECT_STREQ(component->getClassName(), "DISCollisionComponent");
}
