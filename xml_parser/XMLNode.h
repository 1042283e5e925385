// An element of an in-memory XML document: a name, one text value, attributes and owned child nodes.
#pragma once

#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quorvis
{
namespace xml_parser
{

class XMLNodeCreator;

// A node owns its children and deletes them with itself. Deleting a node does not take it out of its
// parent's list: delete a listed child only after detaching it (`popChild`, `setChild`, `releaseChildren`),
// or through the parent.
class XMLNode
{
public:
    // The node is not added to `parent`'s children.
    XMLNode(const std::string& name, XMLNode* parent);
    XMLNode(const XMLNode&) = delete;
    XMLNode& operator=(const XMLNode&) = delete;
    ~XMLNode();

    // Appends a new child of that name, or the given node (whose parent becomes this node); answers it.
    XMLNode* addChild(const std::string& name);
    XMLNode* addChild(XMLNode* child);

    // Puts `child` at `index`; the node that was there is neither deleted nor told and now belongs to the
    // caller. Answers `child`, or null (and adopts nothing) for an index outside the children.
    XMLNode* setChild(int index, XMLNode* child);

    // Detach the last child, or all of them, without deleting; the caller takes them over.
    void popChild();
    void releaseChildren();

    // A deep copy owned by the caller. Its parent pointer is this node's parent, which does not list it.
    XMLNode* clone() const;

    int getNumChildren() const;
    // The child at `index`, or null outside 0 .. getNumChildren() - 1.
    XMLNode* getChild(int index);
    const XMLNode* getChild(int index) const;
    XMLNode* getParent();
    const XMLNode* getParent() const;

    const std::string& getName() const;
    const std::string& getValue() const;
    bool is(const std::string& name) const;
    // No value, no children, no attributes.
    bool isEmpty() const;
    // A value, but no children and no attributes.
    bool isPrimitive() const;

    int getNumAttributes() const;
    bool hasAttribute(const std::string& name) const;
    // The attribute's value, empty when absent.
    std::string getAttributeValue(const std::string& name) const;
    std::string operator[](const std::string& name) const;
    // False (and `value` untouched) when absent.
    bool getAttributeValueString(const std::string& name, std::string& value) const;
    // The attribute map itself, for callers that read or write it directly; ordered by name.
    std::map<std::string, std::string>& getAttributes();
    const std::map<std::string, std::string>& getAttributes() const;

    // The first direct child of that name. With `usePath`, `name` is a '/'-separated path of child names
    // (a leading '/' ignored) searched with backtracking over children of the same name.
    XMLNode* getChild(const std::string& name, bool usePath = false);
    const XMLNode* getChild(const std::string& name, bool usePath = false) const;

    // This node or its first descendant in pre-order named `name` whose attribute `attributeName` equals
    // `attributeValue` (an absent attribute counts as empty). `unused` changes nothing.
    XMLNode* getChild(const std::string& name, const std::string& attributeName,
                      const std::string& attributeValue, bool unused = false);

    // The value of the node `getChild(name, usePath)` finds: empty text, or false with `value` untouched,
    // when there is none.
    std::string getChildValue(const std::string& name, bool usePath = false) const;
    bool getChildValueString(const std::string& name, std::string& value, bool usePath = false) const;

    // Appends to `nodes` every node of that name, this one first, without searching below a match.
    void findNodes(const std::string& name, std::vector<XMLNode*>& nodes);

    // A new tree, owned by the caller, holding what this node has and `reference` lacks or holds
    // differently (children paired by position, attributes of this node only, the value); null when
    // nothing differs.
    XMLNode* getChangedNodes(const XMLNode& reference) const;

    // Writes the subtree indented by `indent` blanks, children one blank deeper, the value before the
    // children (a parent's whitespace-only value is left out). Markup characters are escaped.
    void asXML(std::ostream& output, int indent) const;
    // The same with children three blanks deeper and no value written for a node with children.
    void printBranch(std::ostream& output, int indent) const;

    // Sets attributes from a null-terminated array of pointers, name then value, overwriting.
    void setAttributes(const char** attributes);
    XMLNode& setAttribute(const std::string& name, const std::string& value)
    {
        attributes[name] = value;
        return *this;
    }
    void setValue(const std::string& newValue) { value = newValue; }

private:
    friend class XMLNodeCreator;

    const XMLNode* findChildByPath(const std::string& path, std::string::size_type begin) const;
    const XMLNode* findByAttribute(const std::string& name, const std::string& attributeName,
                                   const std::string& attributeValue) const;
    // Answers whether an attribute held control characters that were replaced.
    bool writeStartTag(std::ostream& output, int indent) const;
    void write(std::ostream& output, int indent, bool branchStyle) const;

    std::string name;
    std::string value;
    std::map<std::string, std::string> attributes;
    std::vector<std::unique_ptr<XMLNode>> children;
    XMLNode* parent; // not owned
};

} // namespace xml_parser
} // namespace quorvis
