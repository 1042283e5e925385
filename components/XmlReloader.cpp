/*
 * Polls the "/" key in each UPDATE and, on a press, streams the agent file into the agent that
 * holds this component; without an agent nothing happens.
 */
#include "components/XmlReloader.h"

#include "agent/AgentNode.h"
#include "agent/Input.h"
#include "logging/Logger.h"

#include <fstream>

QUORVIS_LOG_CATEGORY(reloaderLog, "components");

namespace quorvis
{
namespace components
{

QUORVIS_DEFINE_COMPONENT_FIELDS(XmlReloader, agent::Component)

void XmlReloader::initAccessors(XmlReloader*)
{
    _accessors = new agent::AccessorMap;
    agent::addField(*_accessors, "modelDirectory", &XmlReloader::modelDirectory);
}

QUORVIS_REGISTER_COMPONENT_WITH_FIELDS(XmlReloader);

void XmlReloader::update()
{
    agent::AgentNode* agent = getAgentNode();
    if (!agent || !input()->wasButtonCodePressed("/"))
        return;

    // The slash is added here, so modelDirectory is written without one at its end; left empty, it
    // gives "/agent.xml" at the file system's root.
    const std::string path = modelDirectory + "/agent.xml";
    std::ifstream file(path);
    if (!file)
    {
        QUORVIS_LOG(reloaderLog, LEVEL_WARN, "Cannot open the agent file " << path << " to reload it");
        return;
    }
    agent->modifyWithXml(file);
}

} // namespace components
} // namespace quorvis
