// Builds an XMLNode tree from a stream, a text or a buffer.
#pragma once

#include "xml_parser/AbstractXMLReader.h"

namespace quorvis
{
namespace xml_parser
{

class XMLNode;

// Usual use: set the options, parse once, take getRoot (the caller then owns the tree), drop the creator.
class XMLNodeCreator : public AbstractXMLReader
{
public:
    XMLNodeCreator() = default;
    // Frees the parser only; a tree built is the caller's.
    ~XMLNodeCreator() override;

    // A fresh parser for the next document; the tree built before is left to the caller, not deleted.
    void reset() override;

    // Remove elements without value, attributes or children when they close (the root always stays).
    void setPruneEmptyTags(bool prune);
    // Turn an element with only a value into an attribute of its parent when the parent has no attribute
    // of that name yet.
    void setCreateAttributesFromPrimitiveChildren(bool create);

    // The tree built so far; null before the first element and after a failed parse, whose partial tree
    // is deleted (pointers taken from it before the failure are then invalid).
    XMLNode* getRoot() const;
    // The innermost open element's node, null outside the root.
    XMLNode* getCurrentNode() const;

    void startElement(const char* name, const char** attributes) override;
    void endElement(const char* name) override;
    void handleData(const char* data, int length) override;

protected:
    void parseFailed() override;

private:
    XMLNode* root = nullptr;
    XMLNode* currentNode = nullptr;
    bool pruneEmptyTags = false;
    bool createAttributesFromPrimitiveChildren = false;
};

} // namespace xml_parser
} // namespace quorvis
