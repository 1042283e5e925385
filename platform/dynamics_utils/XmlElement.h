// A small read-only XML element tree, for the Collada physics reader.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quorvis::dynamics_utils
{

/// Element names are kept without a namespace prefix; text is the element's own character data.
struct XmlElement
{
    std::string name;
    std::map<std::string, std::string> attributes;
    std::string text;
    std::vector<std::unique_ptr<XmlElement>> children;
    XmlElement* parent = nullptr;
    int line = 0;

    /// The first child of that name, or null.
    const XmlElement* child(const std::string& childName) const;
    /// Every child of that name, in document order.
    std::vector<const XmlElement*> childrenNamed(const std::string& childName) const;
    /// The attribute's value, or fallback.
    std::string attribute(const std::string& key, const std::string& fallback = std::string()) const;
    /// Every descendant of that name, depth first in document order.
    void collect(const std::string& descendantName, std::vector<const XmlElement*>& out) const;

    /// Parses a file; null with the parser's message in error when it cannot be read or is not well formed.
    static std::unique_ptr<XmlElement> parseFile(const std::string& path, std::string& error);
};

} // namespace quorvis::dynamics_utils
