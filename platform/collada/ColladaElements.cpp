/*
 * Small readers shared by the code that interprets COLLADA elements. They add presence, sign and
 * boolean checks on top of ColladaDocument::readNumbers, and they build the messages from the
 * caller's description of the parent plus the child's name. A missing required child or a bad
 * value throws, while an absent optional child is reported or replaced by a fallback.
 */
#include "platform/collada/ColladaElements.h"

#include "platform/collada/ColladaDocument.h"
#include "platform/collada/ColladaError.h"
#include "xml_parser/XMLNode.h"

#include <sstream>

namespace quorvis::dynamics_utils::elements
{

using xml_parser::XMLNode;

std::string numberText(double v)
{
    std::ostringstream text;
    text << v;
    return text.str();
}

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

std::string labelOf(const XMLNode& element)
{
    // The order is the preference. Presence decides, not content, so an empty name attribute still
    // wins over a filled sid.
    for (const char* attribute : {"name", "sid", "id"})
        if (element.hasAttribute(attribute))
            return element.getAttributeValue(attribute);
    return std::string();
}

const XMLNode& requireChild(const XMLNode& parent, const std::string& name, const std::string& what)
{
    const XMLNode* child = parent.getChild(name);
    if (!child)
        throw ColladaError(what + " has no <" + name + ">");
    return *child;
}

double readNumber(const XMLNode& element, const std::string& what)
{
    // The count of 1 guarantees that element 0 exists.
    return ColladaDocument::readNumbers(element, what, 1)[0];
}

double readPositive(const XMLNode& parent, const std::string& name, const std::string& what)
{
    const double v = readNumber(requireChild(parent, name, what), what + " " + name);
    if (!(v > 0.0))
        throw ColladaError(what + " " + name + " must be positive, not " + numberText(v));
    return v;
}

bool readNonNegative(const XMLNode& parent, const std::string& name, const std::string& what, double& value)
{
    const XMLNode* element = parent.getChild(name);
    if (!element)
        return false;
    // value is overwritten before the sign check, so after a throw it holds the refused number.
    value = readNumber(*element, what + " " + name);
    if (value < 0.0)
        throw ColladaError(what + " " + name + " may not be negative, not " + numberText(value));
    return true;
}

bool readBool(const XMLNode& parent, const std::string& name, const std::string& what, bool fallback)
{
    const XMLNode* element = parent.getChild(name);
    if (!element)
        return fallback;
    std::string text = element->getValue();
    // Blank text is handled as well: npos erases everything here, and npos + 1 wraps to 0 below,
    // leaving an empty string that is refused. The comparisons are case-sensitive, so "TRUE" is
    // refused too.
    text.erase(0, text.find_first_not_of(" \t\r\n"));
    text.erase(text.find_last_not_of(" \t\r\n") + 1);
    if (text == "true" || text == "1")
        return true;
    if (text == "false" || text == "0")
        return false;
    throw ColladaError(what + " " + name + " holds " + quoted(text) + ", which is not true or false");
}

} // namespace quorvis::dynamics_utils::elements
