/*
 * Reads a whole file into memory and lets expat's callbacks build an element tree, which the
 * lookup methods then walk. During parsing, current is the innermost open element: start adds
 * below it and steps down, end steps back to the parent, and text goes to whichever element is
 * open. Parents own their children and the parent links are plain pointers, so what the lookups
 * return lives only as long as the tree.
 */
#include "platform/dynamics_utils/XmlElement.h"

#include <expat.h>

#include <fstream>
#include <sstream>

namespace quorvis::dynamics_utils
{

namespace
{
// With namespace handling on, expat passes "URI:name". The URI may hold colons itself, so the cut
// is after the last one; a name without a namespace comes through whole.
std::string withoutPrefix(const char* name)
{
    const std::string full(name);
    const std::string::size_type colon = full.rfind(':');
    return colon == std::string::npos ? full : full.substr(colon + 1);
}

struct Builder
{
    std::unique_ptr<XmlElement> root;
    XmlElement* current = nullptr;
    XML_Parser parser = nullptr;

    static void start(void* data, const char* name, const char** attributes)
    {
        auto* self = static_cast<Builder*>(data);
        auto element = std::make_unique<XmlElement>();
        element->name = withoutPrefix(name);
        element->line = int(XML_GetCurrentLineNumber(self->parser));
        // Expat passes names and values alternately, ended by a null name, hence the step of two.
        for (int i = 0; attributes[i]; i += 2)
            element->attributes[withoutPrefix(attributes[i])] = attributes[i + 1];
        // Taken before the move below empties the unique_ptr.
        XmlElement* raw = element.get();
        if (self->current)
        {
            element->parent = self->current;
            self->current->children.push_back(std::move(element));
        }
        else
            self->root = std::move(element);
        self->current = raw;
    }
    static void end(void* data, const char*)
    {
        auto* self = static_cast<Builder*>(data);
        // Closing the root sets current to null, since the root has no parent.
        self->current = self->current->parent;
    }
    static void text(void* data, const char* s, int length)
    {
        auto* self = static_cast<Builder*>(data);
        // Appended, not assigned, because expat may deliver one run of text in several pieces.
        // Text before and after a child element ends up joined in the parent.
        if (self->current)
            self->current->text.append(s, std::size_t(length));
    }
};
} // namespace

const XmlElement* XmlElement::child(const std::string& childName) const
{
    for (const auto& c : children)
        if (c->name == childName)
            return c.get();
    return nullptr;
}

std::vector<const XmlElement*> XmlElement::childrenNamed(const std::string& childName) const
{
    std::vector<const XmlElement*> out;
    for (const auto& c : children)
        if (c->name == childName)
            out.push_back(c.get());
    return out;
}

std::string XmlElement::attribute(const std::string& key, const std::string& fallback) const
{
    const auto it = attributes.find(key);
    return it == attributes.end() ? fallback : it->second;
}

void XmlElement::collect(const std::string& descendantName, std::vector<const XmlElement*>& out) const
{
    for (const auto& c : children)
    {
        if (c->name == descendantName)
            out.push_back(c.get());
        // Descends into matches too, so a node nested in a node is also found, after the outer
        // one.
        c->collect(descendantName, out);
    }
}

std::unique_ptr<XmlElement> XmlElement::parseFile(const std::string& path, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        error = "cannot be read";
        return nullptr;
    }
    std::ostringstream content;
    content << file.rdbuf();
    const std::string bytes = content.str();

    Builder builder;
    builder.parser = XML_ParserCreateNS(nullptr, ':');
    XML_SetUserData(builder.parser, &builder);
    XML_SetElementHandler(builder.parser, &Builder::start, &Builder::end);
    XML_SetCharacterDataHandler(builder.parser, &Builder::text);
    // The content goes in as one final chunk, so an element still open at the end is an error
    // rather than a wait for more input.
    const bool ok = XML_Parse(builder.parser, bytes.data(), int(bytes.size()), XML_TRUE) == XML_STATUS_OK;
    if (!ok)
    {
        std::ostringstream message;
        // The error code and line number come from the parser, so the message has to be built
        // before the parser is freed.
        message << "is not well-formed XML (" << XML_ErrorString(XML_GetErrorCode(builder.parser))
                << " at line " << XML_GetCurrentLineNumber(builder.parser) << ")";
        error = message.str();
    }
    XML_ParserFree(builder.parser);
    if (!ok || !builder.root)
    {
        if (ok)
            error = "holds no element";
        return nullptr;
    }
    // Only the root is handed over; it owns all the other elements, and the Builder can go.
    return std::move(builder.root);
}

} // namespace quorvis::dynamics_utils
