/*
 * Moves placed models between a file, an XML tree and the agents under the root. Reading yields a
 * tree, adding turns it into agents, and writing puts out the one agent named "PlacedModels".
 */
#include "qtapplication/PlacedModels.h"

#include "agent/AgentNode.h"
#include "agent/XmlDocument.h"
#include "logging/Logger.h"
#include "xml_parser/XMLNode.h"

#include <fstream>
#include <list>

namespace quorvis
{
namespace qtapplication
{

QUORVIS_LOG_CATEGORY(modelsLog, "qtapplication");

namespace
{
const char* const placedModelsName = "PlacedModels";
}

std::unique_ptr<xml_parser::XMLNode> readPlacedModels(const std::string& path, bool& readable)
{
    readable = true;
    std::ifstream in(path);
    // peek finds an empty file before parsing, so it counts as having no models rather than as a
    // bad tree.
    if (!in || in.peek() == std::ifstream::traits_type::eof())
        return nullptr;
    std::unique_ptr<xml_parser::XMLNode> tree = agent::parseXmlDocument(in);
    if (!tree || !tree->is("AgentNode"))
    {
        QUORVIS_LOG(modelsLog, LEVEL_ERROR, "The placed models file " << path << " holds no agent tree");
        readable = false;
        return nullptr;
    }
    return tree;
}

void addPlacedModels(agent::AgentNode& root, xml_parser::XMLNode& models)
{
    std::unique_ptr<agent::AgentNode> loaded(agent::AgentNode::createFromXml(&models));
    if (!loaded)
        return;
    agent::AgentNode* placed = root.getChild(placedModelsName);
    if (placed == nullptr || loaded->getName() != placedModelsName)
    {
        // The root takes the whole loaded agent, so the unique_ptr has to give it up.
        root.addChild(loaded.release());
        return;
    }
    // A copy of the list, so that handing children over cannot disturb the iteration; the emptied
    // wrapper agent is freed on return.
    const std::list<agent::AgentNode*> children = loaded->getChildren();
    for (agent::AgentNode* child : children)
        placed->addChild(child);
}

void writePlacedModels(agent::AgentNode& root, std::ostream& out)
{
    root.getOrAddChild(placedModelsName)->createXml(out);
}

} // namespace qtapplication
} // namespace quorvis
