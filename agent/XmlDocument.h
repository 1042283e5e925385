// Parsing a whole XML document into a tree, as agent XML and the registry read it.
#pragma once

#include "xml_parser/XMLNode.h"

#include <iosfwd>
#include <memory>
#include <string>

namespace quorvis
{
namespace agent
{

// The document's root element with elements kept as they are (no pruning, no attributes made from
// children); null, with an error logged, when the document does not parse or has no element.
std::unique_ptr<xml_parser::XMLNode> parseXmlDocument(std::istream& in);
std::unique_ptr<xml_parser::XMLNode> parseXmlDocument(const std::string& text);

} // namespace agent
} // namespace quorvis
