/*
 * Turns Expat's element and text events into a tree of XMLNode objects, with currentNode as a
 * cursor that moves down on a start tag and back to the parent on an end tag. The two options act
 * only when an element closes, because only then are its value and children complete. The root
 * pointer is never an owning one: a finished tree is left to the caller, and only a failed parse
 * deletes it here.
 */
#include "xml_parser/XMLNodeCreator.h"

#include "xml_parser/XMLNode.h"

#include <memory>

namespace quorvis
{
namespace xml_parser
{

XMLNodeCreator::~XMLNodeCreator() = default;

void XMLNodeCreator::reset()
{
    AbstractXMLReader::reset();
    // startElement creates a root only while this is null; a stale one would keep the next
    // document's elements out of any tree.
    root = nullptr;
    currentNode = nullptr;
}

void XMLNodeCreator::setPruneEmptyTags(bool prune)
{
    pruneEmptyTags = prune;
}

void XMLNodeCreator::setCreateAttributesFromPrimitiveChildren(bool create)
{
    createAttributesFromPrimitiveChildren = create;
}

XMLNode* XMLNodeCreator::getRoot() const
{
    return root;
}

XMLNode* XMLNodeCreator::getCurrentNode() const
{
    return currentNode;
}

void XMLNodeCreator::startElement(const char* name, const char** attributes)
{
    std::unique_ptr<XMLNode> node = std::make_unique<XMLNode>(name, currentNode);
    node->setAttributes(attributes);
    if (!root)
    {
        root = node.release();
        currentNode = root;
    }
    else if (currentNode) // Expat allows one root only, so an element after it never arrives here
    {
        currentNode = currentNode->addChild(node.release());
    }
}

void XMLNodeCreator::endElement(const char*)
{
    XMLNode* node = currentNode;
    if (!node)
    {
        return;
    }
    // Taken before the removal below, which frees `node`.
    XMLNode* parent = node->parent;
    bool remove = false;
    // A parent emptied by this removal is itself empty when it closes, so pruning climbs until a
    // node with content or the root.
    if (pruneEmptyTags && node->isEmpty() && node != root)
    {
        remove = true;
    }
    else if (createAttributesFromPrimitiveChildren && node->isPrimitive() && parent &&
             !parent->hasAttribute(node->name))
    {
        parent->attributes[node->name] = node->value;
        remove = true;
    }
    if (remove)
    {
        parent->children.pop_back(); // the closing node is its parent's last child; this deletes it
    }
    currentNode = parent;
}

void XMLNodeCreator::handleData(const char* data, int length)
{
    if (currentNode)
    {
        // Appended, since Expat may deliver one text in several pieces.
        currentNode->value.append(data, static_cast<std::size_t>(length));
    }
}

void XMLNodeCreator::parseFailed()
{
    delete root;
    root = nullptr;
    currentNode = nullptr;
}

} // namespace xml_parser
} // namespace quorvis
