// The models placed in the scene: the root agent's "PlacedModels" agent and its file "agents.xml".
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

namespace quorvis
{
namespace agent
{
class AgentNode;
}
namespace xml_parser
{
class XMLNode;
}

namespace qtapplication
{

// The agent tree the file holds. Null both for a missing or empty file (`readable` true) and for one
// that holds no agent tree (`readable` false, with an ERROR naming the file).
std::unique_ptr<xml_parser::XMLNode> readPlacedModels(const std::string& path, bool& readable);

// Builds the tree's agents under the root agent. A "PlacedModels" tree whose name the root already has
// gives its children to the existing agent instead: the next save then writes them all.
void addPlacedModels(agent::AgentNode& root, xml_parser::XMLNode& models);

// The root agent's "PlacedModels" (made when missing) as agent XML.
void writePlacedModels(agent::AgentNode& root, std::ostream& out);

} // namespace qtapplication
} // namespace quorvis
