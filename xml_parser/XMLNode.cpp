/*
 * Holds an XML element as a tree node with a name, a value, attributes and children, and offers
 * search, copying, comparison and writing of the tree. A node owns its children through unique
 * pointers, while the parent link is a plain pointer that owns nothing. Raw pointers passed to
 * addChild or setChild become the node's property, and popChild, releaseChildren and setChild hand
 * nodes back without deleting them. setChild can leave a null slot, so code that walks the
 * children has to test each pointer.
 */
#include "xml_parser/XMLNode.h"

#include "logging/Logger.h"

#include <algorithm>
#include <ostream>

namespace quorvis
{
namespace xml_parser
{

namespace
{
QUORVIS_LOG_CATEGORY(parserCategory, "parser");

// U+FFFD REPLACEMENT CHARACTER in UTF-8.
const char* const replacementCharacter = "\xEF\xBF\xBD";

// What `c` is written as when it may not stand for itself, or null when it may.
const char* replacementFor(char c, bool inAttribute)
{
    switch (c)
    {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '"':
        return "&quot;";
    case '\'':
        return "&apos;";
    case '\t':
        // A reader turns a literal tab or line break in an attribute value into a space; a
        // reference survives.
        return inAttribute ? "&#9;" : nullptr;
    case '\n':
        return inAttribute ? "&#10;" : nullptr;
    case '\r':
        // Needed in element text too, because a reader turns a literal carriage return into a line
        // feed.
        return "&#13;";
    // The cast matters for UTF-8 bytes from 0x80 upwards: as signed char they are negative and
    // would pass for control characters.
    default:
        // The other control characters are not allowed in XML 1.0, not even as references.
        return static_cast<unsigned char>(c) < 0x20 ? replacementCharacter : nullptr;
    }
}

// Writes `text` with the characters that would break the markup, or that the reader would normalise
// away, replaced by references, and the control characters XML does not allow replaced by U+FFFD.
// Answers whether there were any of the latter.
bool writeEscaped(std::ostream& output, const std::string& text, bool inAttribute)
{
    bool replacedControl = false;
    // Marks the first character not yet written, so unchanged runs go out in one piece. For "a<b"
    // the loop writes "a" and "&lt;" and sets start to 2, and the write after the loop adds "b".
    std::string::size_type start = 0;
    for (std::string::size_type i = 0; i < text.size(); ++i)
    {
        const char* replacement = replacementFor(text[i], inAttribute);
        if (replacement == nullptr)
        {
            continue;
        }
        output.write(text.data() + start, static_cast<std::streamsize>(i - start));
        output << replacement;
        // Comparing pointers is enough, since replacementFor returns this very pointer for a
        // control character.
        replacedControl |= replacement == replacementCharacter;
        start = i + 1;
    }
    output.write(text.data() + start, static_cast<std::streamsize>(text.size() - start));
    return replacedControl;
}

void writeIndent(std::ostream& output, int indent)
{
    for (int i = 0; i < indent; ++i)
    {
        output.put(' ');
    }
}

bool isWhitespace(const std::string& text)
{
    // An empty text counts as whitespace too, which write relies on for parents without a value.
    return text.find_first_not_of(" \t\n\r") == std::string::npos;
}
} // namespace

// Sets only the link upwards; the node is not entered among the parent's children, which is the
// work of addChild.
XMLNode::XMLNode(const std::string& name, XMLNode* parent) : name(name), parent(parent) {}

XMLNode::~XMLNode() = default;

XMLNode* XMLNode::addChild(const std::string& childName)
{
    children.push_back(std::make_unique<XMLNode>(childName, this));
    // The node stays owned here. The pointer remains valid when more children are added, because
    // only the unique pointers move, not the nodes.
    return children.back().get();
}

XMLNode* XMLNode::addChild(XMLNode* child)
{
    if (!child)
    {
        return nullptr;
    }
    // From here on this node deletes the child, so it must come from new and must not belong to
    // another node. A null child adds no slot, unlike in setChild.
    child->parent = this;
    children.emplace_back(child);
    return child;
}

XMLNode* XMLNode::setChild(int index, XMLNode* child)
{
    if (index < 0 || index >= getNumChildren())
    {
        // The child is not taken over in this case and still belongs to the caller. Null is also
        // the answer when a null child was stored, so it does not always mean a bad index.
        return nullptr;
    }
    std::unique_ptr<XMLNode>& slot = children[static_cast<std::size_t>(index)];
    slot.release(); // the caller keeps the node that was there
    slot.reset(child);
    if (child)
    {
        child->parent = this;
    }
    return child;
}

void XMLNode::popChild()
{
    if (!children.empty())
    {
        // Released before the slot goes, or pop_back would delete the node. The caller needs a
        // pointer to it beforehand, as none is returned.
        children.back().release();
        children.pop_back();
    }
}

void XMLNode::releaseChildren()
{
    for (std::unique_ptr<XMLNode>& child : children)
    {
        // The nodes live on and belong to whoever holds pointers to them; clear then destroys only
        // empty slots.
        child.release();
    }
    children.clear();
}

XMLNode* XMLNode::clone() const
{
    // The copy takes over the parent link but is not among that parent's children. The caller owns
    // it; until the release at the end the unique pointer frees it if a copy step throws.
    std::unique_ptr<XMLNode> copy = std::make_unique<XMLNode>(name, parent);
    copy->value = value;
    copy->attributes = attributes;
    copy->children.reserve(children.size());
    for (const std::unique_ptr<XMLNode>& child : children)
    {
        if (child)
        {
            // addChild points the cloned child's parent at the copy. Null slots are left out, so
            // children a, null, b become a, b and later indices shift.
            copy->addChild(child->clone());
        }
    }
    return copy.release();
}

int XMLNode::getNumChildren() const
{
    return static_cast<int>(children.size());
}

XMLNode* XMLNode::getChild(int index)
{
    // Casting const away is allowed because this overload is called on a non-const node.
    return const_cast<XMLNode*>(static_cast<const XMLNode*>(this)->getChild(index));
}

const XMLNode* XMLNode::getChild(int index) const
{
    if (index < 0 || index >= getNumChildren())
    {
        return nullptr;
    }
    // May be null for a valid index too, if setChild stored null there.
    return children[static_cast<std::size_t>(index)].get();
}

XMLNode* XMLNode::getParent()
{
    return parent;
}

const XMLNode* XMLNode::getParent() const
{
    return parent;
}

const std::string& XMLNode::getName() const
{
    return name;
}

const std::string& XMLNode::getValue() const
{
    return value;
}

bool XMLNode::is(const std::string& otherName) const
{
    return name == otherName;
}

bool XMLNode::isEmpty() const
{
    // A null slot counts as a child here, as it does in getNumChildren.
    return value.empty() && children.empty() && attributes.empty();
}

bool XMLNode::isPrimitive() const
{
    return !value.empty() && children.empty() && attributes.empty();
}

int XMLNode::getNumAttributes() const
{
    return static_cast<int>(attributes.size());
}

bool XMLNode::hasAttribute(const std::string& attributeName) const
{
    return attributes.count(attributeName) != 0;
}

std::string XMLNode::getAttributeValue(const std::string& attributeName) const
{
    const auto entry = attributes.find(attributeName);
    // A missing attribute and one with an empty value look the same here; hasAttribute and
    // getAttributeValueString tell them apart.
    return entry == attributes.end() ? std::string() : entry->second;
}

std::string XMLNode::operator[](const std::string& attributeName) const
{
    return getAttributeValue(attributeName);
}

bool XMLNode::getAttributeValueString(const std::string& attributeName, std::string& attributeValue) const
{
    const auto entry = attributes.find(attributeName);
    if (entry == attributes.end())
    {
        return false;
    }
    attributeValue = entry->second;
    return true;
}

std::map<std::string, std::string>& XMLNode::getAttributes()
{
    return attributes;
}

const std::map<std::string, std::string>& XMLNode::getAttributes() const
{
    return attributes;
}

XMLNode* XMLNode::getChild(const std::string& childName, bool usePath)
{
    return const_cast<XMLNode*>(static_cast<const XMLNode*>(this)->getChild(childName, usePath));
}

const XMLNode* XMLNode::getChild(const std::string& childName, bool usePath) const
{
    if (usePath)
    {
        // One leading slash is skipped, so "/a/b" and "a/b" both start at this node's children,
        // not at the root of the tree. Without usePath only direct children are compared, by their
        // whole name.
        return findChildByPath(childName, !childName.empty() && childName.front() == '/' ? 1 : 0);
    }
    for (const std::unique_ptr<XMLNode>& child : children)
    {
        if (child && child->name == childName)
        {
            return child.get();
        }
    }
    return nullptr;
}

const XMLNode* XMLNode::findChildByPath(const std::string& path, std::string::size_type begin) const
{
    // Takes one step of the path per level. For "a/b" the first call compares the one character
    // "a", and the call on the matching child starts at position 2 and compares "b". A trailing
    // slash leaves an empty last step, which matches only a child with an empty name.
    const std::string::size_type slash = path.find('/', begin);
    const std::string::size_type length = (slash == std::string::npos ? path.size() : slash) - begin;
    for (const std::unique_ptr<XMLNode>& child : children)
    {
        if (!child || child->name.compare(0, std::string::npos, path, begin, length) != 0)
        {
            continue;
        }
        if (slash == std::string::npos)
        {
            return child.get();
        }
        // A failed search below one child does not end the loop: if the first "a" has no "b", the
        // next "a" is tried.
        if (const XMLNode* found = child->findChildByPath(path, slash + 1))
        {
            return found;
        }
    }
    return nullptr;
}

XMLNode* XMLNode::getChild(const std::string& nodeName, const std::string& attributeName,
                           const std::string& attributeValue, bool)
{
    return const_cast<XMLNode*>(findByAttribute(nodeName, attributeName, attributeValue));
}

const XMLNode* XMLNode::findByAttribute(const std::string& nodeName, const std::string& attributeName,
                                        const std::string& attributeValue) const
{
    // Tests the node itself before its descendants, depth first, so the first match in document
    // order wins. An absent attribute reads as empty, so an empty attributeValue also matches
    // nodes without it.
    if (name == nodeName && getAttributeValue(attributeName) == attributeValue)
    {
        return this;
    }
    for (const std::unique_ptr<XMLNode>& child : children)
    {
        if (child)
        {
            if (const XMLNode* found = child->findByAttribute(nodeName, attributeName, attributeValue))
            {
                return found;
            }
        }
    }
    return nullptr;
}

std::string XMLNode::getChildValue(const std::string& childName, bool usePath) const
{
    const XMLNode* child = getChild(childName, usePath);
    // Empty both for a missing child and for a child without a value; getChildValueString
    // separates the two cases.
    return child ? child->value : std::string();
}

bool XMLNode::getChildValueString(const std::string& childName, std::string& childValue, bool usePath) const
{
    const XMLNode* child = getChild(childName, usePath);
    if (!child)
    {
        return false;
    }
    childValue = child->value;
    return true;
}

void XMLNode::findNodes(const std::string& nodeName, std::vector<XMLNode*>& nodes)
{
    if (name == nodeName)
    {
        // The search does not go below a match, so a node of the same name nested inside it is not
        // listed. Matches are appended to what the vector already holds, and the tree keeps owning
        // them.
        nodes.push_back(this);
        return;
    }
    for (std::unique_ptr<XMLNode>& child : children)
    {
        if (child)
        {
            child->findNodes(nodeName, nodes);
        }
    }
}

XMLNode* XMLNode::getChangedNodes(const XMLNode& reference) const
{
    // Built only at the first difference. Equal subtrees therefore give null, which the caller one
    // level up takes as nothing to add.
    std::unique_ptr<XMLNode> result;
    auto resultNode = [&]()
    {
        if (!result)
        {
            result = std::make_unique<XMLNode>(reference.name, nullptr);
        }
        return result.get();
    };
    // Children are compared by position and only when their names agree. Those beyond the shorter
    // list, or paired with another name, add nothing to the result.
    const std::size_t paired = std::min(children.size(), reference.children.size());
    for (std::size_t i = 0; i < paired; ++i)
    {
        const XMLNode* mine = children[i].get();
        const XMLNode* theirs = reference.children[i].get();
        if (mine && theirs && mine->name == theirs->name)
        {
            if (XMLNode* changed = mine->getChangedNodes(*theirs))
            {
                resultNode()->addChild(changed);
            }
        }
    }
    // Looks only at attributes present here and keeps this node's values: x="1" y="2" against
    // x="1" y="3" gives just y="2". An attribute found only in the reference is not reported.
    for (const auto& attribute : attributes)
    {
        const auto theirs = reference.attributes.find(attribute.first);
        if (theirs == reference.attributes.end() || theirs->second != attribute.second)
        {
            resultNode()->attributes[attribute.first] = attribute.second;
        }
    }
    if (value != reference.value)
    {
        resultNode()->value = value;
    }
    // The caller owns the result, which is made of new nodes and shares none with either tree.
    return result.release();
}

bool XMLNode::writeStartTag(std::ostream& output, int indent) const
{
    writeIndent(output, indent);
    // The tag is left open, so that write can end it with ">" or "/>". Names go out as they are;
    // only attribute values are escaped.
    output << '<' << name;
    bool replacedControl = false;
    for (const auto& attribute : attributes)
    {
        output << ' ' << attribute.first << "=\"";
        replacedControl |= writeEscaped(output, attribute.second, true);
        output << '"';
    }
    return replacedControl;
}

void XMLNode::write(std::ostream& output, int indent, bool branchStyle) const
{
    bool replacedControl = writeStartTag(output, indent);
    // Attributes do not matter here: an element that has nothing else is still written in the
    // short form.
    const bool empty = value.empty() && children.empty();
    output << (empty ? "/>\n" : ">");
    // A parent's whitespace-only value is the layout of its children, which writing lays out anew.
    if (children.empty() || (!branchStyle && !isWhitespace(value)))
    {
        // A node without children shows its value in both styles. One with children shows it only
        // in the plain style, ahead of them, and branch style leaves it out.
        replacedControl |= writeEscaped(output, value, false);
    }
    // Collected over the attributes and the value, so an element gives at most one warning.
    if (replacedControl)
    {
        QUORVIS_LOG(
            parserCategory, LEVEL_WARN,
            "Element " << name
                       << " holds control characters that XML does not allow; they are written as U+FFFD");
    }
    if (empty)
    {
        return;
    }
    if (!children.empty())
    {
        output << '\n';
        for (const std::unique_ptr<XMLNode>& child : children)
        {
            if (child)
            {
                // From indent 0, children and grandchildren stand at 1 and 2, or at 3 and 6 in
                // branch style.
                child->write(output, indent + (branchStyle ? 3 : 1), branchStyle);
            }
        }
        // Only a closing tag that follows children is indented. After a plain value it stays on
        // the same line, so no whitespace is added to the value.
        writeIndent(output, indent);
    }
    output << "</" << name << ">\n";
}

void XMLNode::asXML(std::ostream& output, int indent) const
{
    write(output, indent, false);
}

void XMLNode::printBranch(std::ostream& output, int indent) const
{
    write(output, indent, true);
}

void XMLNode::setAttributes(const char** newAttributes)
{
    if (!newAttributes)
    {
        return;
    }
    // Steps through name and value pairs up to the null, so every name needs a value after it:
    // "id", "7", null sets id to "7". Existing attributes stay unless a new one has the same name.
    for (const char** attribute = newAttributes; *attribute; attribute += 2)
    {
        attributes[attribute[0]] = attribute[1];
    }
}

} // namespace xml_parser
} // namespace quorvis
