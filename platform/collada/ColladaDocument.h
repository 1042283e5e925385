// A COLLADA file as an element tree, with its ids indexed and its visual nodes placed in the world.
#pragma once

#include "platform/gmtl/Matrix.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quorvis::xml_parser
{
class XMLNode;
}

namespace quorvis::dynamics_utils
{

/// Reading throws ColladaError for a file that cannot be read, is not XML or is not COLLADA.
class ColladaDocument
{
public:
    explicit ColladaDocument(const std::string& path);
    ~ColladaDocument();

    const xml_parser::XMLNode& getRoot() const { return *root; }
    /// The element with that id ("#id" or "id"), or null.
    const xml_parser::XMLNode* findById(const std::string& url) const;
    /// The world transform of a node of a visual scene, or null for any other element.
    const gmtl::Matrix44d* getNodeTransform(const xml_parser::XMLNode* node) const;

    /// The numbers in an element's text. Throws unless there are `count` of them (any number when count is
    /// 0) and each is finite, or also infinite when allowInfinite; `what` names the element in the message.
    static std::vector<double> readNumbers(const xml_parser::XMLNode& element, const std::string& what,
                                           std::size_t count, bool allowInfinite = false);
    /// The composition, in document order, of the transform children ("matrix", "translate", "rotate",
    /// "scale") of an element; the identity (state IDENTITY) when it has none. With rigidOnly (shapes and
    /// constraint attachments, which COLLADA places by translate and rotate alone) any other transform
    /// element is refused.
    static gmtl::Matrix44d readTransform(const xml_parser::XMLNode& element, const std::string& what,
                                         bool rigidOnly = false);

private:
    void index(const xml_parser::XMLNode& element);
    void placeNodes(const xml_parser::XMLNode& parent, const gmtl::Matrix44d& parentTransform);

    std::unique_ptr<xml_parser::XMLNode> root;
    std::map<std::string, const xml_parser::XMLNode*> ids;
    std::map<const xml_parser::XMLNode*, gmtl::Matrix44d> nodeTransforms;
};

} // namespace quorvis::dynamics_utils
