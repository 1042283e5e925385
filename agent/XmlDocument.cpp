/*
 * Both overloads go through one template that configures the parser, lets a callback feed it a
 * stream or a string, and returns the finished tree or null.
 */
#include "agent/XmlDocument.h"

#include "logging/Logger.h"
#include "xml_parser/XMLNodeCreator.h"

#include <istream>

QUORVIS_LOG_CATEGORY(agentLog, "agent");

namespace quorvis
{
namespace agent
{

namespace
{

template <class Source> std::unique_ptr<xml_parser::XMLNode> parseWith(Source&& parse)
{
    xml_parser::XMLNodeCreator creator;
    creator.setPruneEmptyTags(false);
    creator.setCreateAttributesFromPrimitiveChildren(false);
    const bool parsed = parse(creator) != 0;
    // The root is taken over even after a failed parse, so that the reset below frees a partly
    // built tree.
    std::unique_ptr<xml_parser::XMLNode> root(creator.getRoot());
    if (!parsed)
        root.reset();
    if (!root)
        QUORVIS_LOG(agentLog, LEVEL_ERROR, "The agent document does not parse; nothing is read from it");
    return root;
}

} // namespace

std::unique_ptr<xml_parser::XMLNode> parseXmlDocument(std::istream& in)
{
    return parseWith([&in](xml_parser::XMLNodeCreator& creator) { return creator.parse(in); });
}

std::unique_ptr<xml_parser::XMLNode> parseXmlDocument(const std::string& text)
{
    return parseWith([&text](xml_parser::XMLNodeCreator& creator) { return creator.parse(text, true); });
}

} // namespace agent
} // namespace quorvis
