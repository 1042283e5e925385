// Reading the values of COLLADA elements, each failure a ColladaError naming the element.
#pragma once

#include <string>

namespace quorvis::xml_parser
{
class XMLNode;
}

namespace quorvis::dynamics_utils::elements
{

constexpr double pi = 3.14159265358979323846;
/// Angles in COLLADA files are degrees.
constexpr double degreesToRadians = pi / 180.0;

/// text in double quotes, for messages.
std::string quoted(const std::string& text);
/// A number as messages show it.
std::string numberText(double v);
/// An element's name attribute, else its sid or id.
std::string labelOf(const xml_parser::XMLNode& element);
/// The first child of that name; `what` names the parent in the message when there is none.
const xml_parser::XMLNode& requireChild(const xml_parser::XMLNode& parent, const std::string& name,
                                        const std::string& what);
/// The one finite number of an element.
double readNumber(const xml_parser::XMLNode& element, const std::string& what);
/// A child's number, which must be above 0.
double readPositive(const xml_parser::XMLNode& parent, const std::string& name, const std::string& what);
/// An optional child's number, which may not be negative: false, value untouched, without the child.
bool readNonNegative(const xml_parser::XMLNode& parent, const std::string& name, const std::string& what,
                     double& value);
/// An optional child's "true"/"1" or "false"/"0"; fallback without the child.
bool readBool(const xml_parser::XMLNode& parent, const std::string& name, const std::string& what,
              bool fallback);

} // namespace quorvis::dynamics_utils::elements
