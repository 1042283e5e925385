// A named factory of agents, carrying the process-wide root agent and scene group.
#pragma once

#include <osg/Group>
#include <osg/ref_ptr>

#include <string>

namespace quorvis
{
namespace agent
{

class AgentNode;

class AgentFactory
{
public:
    explicit AgentFactory(const std::string& factoryName = "AgentFactory",
                          const std::string& agentName = "AgentNode");
    virtual ~AgentFactory();

    // A new agent named after the factory's agent name, owned by the caller.
    virtual AgentNode* createAgent();
    // createAgent, then addAgent with it; answers what addAgent answers.
    virtual AgentNode* createAndAddAgent();
    virtual const std::string& getFactoryName() const;

    // Set by the host; nothing clears them.
    static AgentNode* getRootAgent();
    static void setRootAgent(AgentNode* root);
    static osg::ref_ptr<osg::Group> getSceneData();
    static void setSceneData(osg::ref_ptr<osg::Group> group);

protected:
    // Hook for derived factories to place the new agent; the base answers it unchanged.
    virtual AgentNode* addAgent(AgentNode* agent);

    std::string factoryName;
    std::string agentName;

private:
    static AgentNode* rootAgent;
    static osg::ref_ptr<osg::Group> sceneData;
};

} // namespace agent
} // namespace quorvis
