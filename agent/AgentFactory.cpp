/*
 * Makes agents under a configured name and keeps one root agent and one scene group shared by
 * every factory. createAndAddAgent works through two virtual calls, so a derived factory can
 * change the making, the placing or both.
 */
#include "agent/AgentFactory.h"

#include "agent/AgentNode.h"

namespace quorvis
{
namespace agent
{

// A plain pointer that owns nothing, whereas sceneData holds a counted reference that keeps its
// group alive.
AgentNode* AgentFactory::rootAgent = nullptr;
osg::ref_ptr<osg::Group> AgentFactory::sceneData;

AgentFactory::AgentFactory(const std::string& factoryName, const std::string& agentName)
    : factoryName(factoryName), agentName(agentName)
{
}

AgentFactory::~AgentFactory() = default;

AgentNode* AgentFactory::createAgent()
{
    return new AgentNode(agentName);
}

AgentNode* AgentFactory::createAndAddAgent()
{
    return addAgent(createAgent());
}

const std::string& AgentFactory::getFactoryName() const
{
    return factoryName;
}

AgentNode* AgentFactory::addAgent(AgentNode* agent)
{
    return agent;
}

AgentNode* AgentFactory::getRootAgent()
{
    return rootAgent;
}

void AgentFactory::setRootAgent(AgentNode* root)
{
    rootAgent = root;
}

osg::ref_ptr<osg::Group> AgentFactory::getSceneData()
{
    return sceneData;
}

void AgentFactory::setSceneData(osg::ref_ptr<osg::Group> group)
{
    sceneData = group;
}

} // namespace agent
} // namespace quorvis
