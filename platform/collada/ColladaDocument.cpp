/*
 * Parses a COLLADA file into an element tree and derives two lookup tables from it. The
 * constructor fixes the order: parse, take over the tree, check the root element, index the ids,
 * then walk the visual scenes to give their nodes world transforms. Both tables hold raw pointers
 * into the tree, so they and the pointers handed out are valid just as long as the document. The
 * static number and transform readers keep no state and also serve code that reads other elements;
 * malformed content ends in a ColladaError.
 */
#include "platform/collada/ColladaDocument.h"

#include "platform/collada/ColladaElements.h"
#include "platform/collada/ColladaError.h"
#include "platform/gmtl/Generate.h"
#include "platform/gmtl/MatrixOps.h"
#include "xml_parser/XMLNode.h"
#include "xml_parser/XMLNodeCreator.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace quorvis::dynamics_utils
{

namespace
{
// Builds the local matrix of one transform element. The branches fill in parts of m, which starts
// as the identity, and `what` plus the element name becomes the prefix of error messages.
gmtl::Matrix44d transformElement(const xml_parser::XMLNode& element, const std::string& what)
{
    gmtl::Matrix44d m;
    const std::string& kind = element.getName();
    const std::string where = what + " " + kind;
    if (kind == "matrix")
    {
        const std::vector<double> v = ColladaDocument::readNumbers(element, where, 16);
        // COLLADA writes a matrix row by row while gmtl stores columns, hence the transposing
        // setter. A plain set would put the translation into the bottom row.
        m.setTranspose(v.data());
    }
    else if (kind == "translate")
    {
        const std::vector<double> v = ColladaDocument::readNumbers(element, where, 3);
        gmtl::setTrans(m, gmtl::Vec3d(v[0], v[1], v[2]));
    }
    else if (kind == "rotate")
    {
        const std::vector<double> v = ColladaDocument::readNumbers(element, where, 4);
        // A zero axis defines no rotation, so it is refused before setRot has to work with it.
        if (v[0] == 0.0 && v[1] == 0.0 && v[2] == 0.0)
            throw ColladaError(where + " has a zero axis");
        // The file gives the axis first and the angle last, in degrees; AxisAngled takes the angle
        // first, in radians. "0 0 1 90" becomes (1.5708, 0, 0, 1).
        gmtl::setRot(m, gmtl::AxisAngled(v[3] * elements::degreesToRadians, v[0], v[1], v[2]));
    }
    else if (kind == "scale")
    {
        const std::vector<double> v = ColladaDocument::readNumbers(element, where, 3);
        const double s[16] = {v[0], 0, 0, 0, 0, v[1], 0, 0, 0, 0, v[2], 0, 0, 0, 0, 1};
        m.set(s);
    }
    else if (kind == "lookat" || kind == "skew")
    {
        // These kinds are recognised so that they fail loudly. Skipping them like an unrelated
        // child would place the model wrongly without a message.
        throw ColladaError(where + " is not supported");
    }
    return m;
}

// Must name each kind that transformElement handles or refuses, since readTransform passes over
// the children that this function rejects.
bool isTransformElement(const std::string& name)
{
    return name == "matrix" || name == "translate" || name == "rotate" || name == "scale" ||
           name == "lookat" || name == "skew";
}
} // namespace

ColladaDocument::ColladaDocument(const std::string& path)
{
    std::ifstream input(path, std::ios::binary);
    if (!input)
        throw ColladaError("cannot be opened");
    xml_parser::XMLNodeCreator creator;
    if (creator.parse(input) != 1 || !creator.getRoot())
        throw ColladaError("is not well-formed XML (near line " +
                           std::to_string(creator.getCurrentLineNumber()) + ": " + creator.getErrorString() +
                           ")");
    // The document takes ownership of the tree here, before index and placeNodes store pointers
    // into it.
    root.reset(creator.getRoot());
    if (root->getName() != "COLLADA")
        throw ColladaError("is not a COLLADA document (its root element is <" + root->getName() + ">)");
    index(*root);
    const xml_parser::XMLNode* library = root->getChild("library_visual_scenes");
    for (int i = 0; library && i < library->getNumChildren(); ++i)
    {
        const xml_parser::XMLNode* scene = library->getChild(i);
        // A scene is the top of its node hierarchy, so its nodes start from the identity.
        if (scene->is("visual_scene"))
            placeNodes(*scene, gmtl::Matrix44d());
    }
}

ColladaDocument::~ColladaDocument() = default;

const xml_parser::XMLNode* ColladaDocument::findById(const std::string& url) const
{
    // Strips one leading '#', so "#wheel" and "wheel" find the same element. The emptiness test
    // comes first because url[0] is then a real character.
    const std::string id = !url.empty() && url[0] == '#' ? url.substr(1) : url;
    const auto it = ids.find(id);
    return it == ids.end() ? nullptr : it->second;
}

// Callers also use the null answer to tell that an element is not a placed visual node.
const gmtl::Matrix44d* ColladaDocument::getNodeTransform(const xml_parser::XMLNode* node) const
{
    const auto it = nodeTransforms.find(node);
    return it == nodeTransforms.end() ? nullptr : &it->second;
}

std::vector<double> ColladaDocument::readNumbers(const xml_parser::XMLNode& element, const std::string& what,
                                                 std::size_t count, bool allowInfinite)
{
    std::vector<double> values;
    std::istringstream text(element.getValue());
    std::string token;
    while (text >> token)
    {
        char* end = nullptr;
        const double v = std::strtod(token.c_str(), &end);
        // strtod stops at the first character it cannot use, so a token counts as a number only
        // when it was consumed to its end: "1.5x" stops before the x and is refused. An
        // overflowing value such as 1e999 comes back infinite and is refused unless allowInfinite
        // is set.
        const bool whole = end == token.c_str() + token.size();
        if (!whole || std::isnan(v) || (std::isinf(v) && !allowInfinite))
            throw ColladaError(what + " holds \"" + token + "\", which is not a " +
                               (allowInfinite ? "number" : "finite number"));
        values.push_back(v);
    }
    // Runs after the whole text is read, so the message can give the actual count. With count 0,
    // blank text yields an empty list.
    if (count != 0 && values.size() != count)
        throw ColladaError(what + " needs " + std::to_string(count) + " numbers but holds " +
                           std::to_string(values.size()));
    return values;
}

gmtl::Matrix44d ColladaDocument::readTransform(const xml_parser::XMLNode& element, const std::string& what,
                                               bool rigidOnly)
{
    gmtl::Matrix44d result;
    for (int i = 0; i < element.getNumChildren(); ++i)
    {
        const xml_parser::XMLNode& child = *element.getChild(i);
        if (!isTransformElement(child.getName()))
            continue;
        // Also covers matrix, scale, lookat and skew, so a rigid placement can never pick up
        // scaling or shear.
        if (rigidOnly && !child.is("translate") && !child.is("rotate"))
            throw ColladaError(what + " is placed by <" + child.getName() +
                               ">; only translate and rotate may place it");
        // Multiplying on the right makes the last element act on a point first. With translate "1
        // 0 0" followed by rotate "0 0 1 90", the point (1,0,0) turns to (0,1,0) and then moves to
        // (1,1,0).
        result = result * transformElement(child, what);
    }
    return result;
}

void ColladaDocument::index(const xml_parser::XMLNode& element)
{
    const std::string id = element.getAttributeValue("id");
    // emplace keeps an existing entry, so with duplicate ids the first element in document order
    // wins.
    if (!id.empty())
        ids.emplace(id, &element);
    for (int i = 0; i < element.getNumChildren(); ++i)
        index(*element.getChild(i));
}

// Walks the node hierarchy depth first, so a parent's world transform is complete before its
// children use it. Children that are not nodes get no entry and are not descended into.
void ColladaDocument::placeNodes(const xml_parser::XMLNode& parent, const gmtl::Matrix44d& parentTransform)
{
    for (int i = 0; i < parent.getNumChildren(); ++i)
    {
        const xml_parser::XMLNode* node = parent.getChild(i);
        if (!node->is("node"))
            continue;
        const std::string what = "node \"" + node->getAttributeValue("id") + "\"";
        const gmtl::Matrix44d world = parentTransform * readTransform(*node, what);
        nodeTransforms.emplace(node, world);
        placeNodes(*node, world);
    }
}

} // namespace quorvis::dynamics_utils
