// Reads the collision shapes of COLLADA rigid bodies.
#pragma once

#include "platform/collada/ColladaScene.h"

#include <memory>
#include <string>

namespace quorvis::xml_parser
{
class XMLNode;
}

namespace quorvis::dynamics_utils
{

class ColladaDocument;

/// Box, sphere, cylinder and capsule (along the shape's Y), plane and convex hull (instance_geometry of a
/// convex_mesh or mesh) shapes, placed by their translate and rotate elements. Extents must be positive;
/// tapered and elliptical shapes are refused. Failures throw ColladaError.
class ColladaShapeReader
{
public:
    /// document must outlive the reader.
    explicit ColladaShapeReader(const ColladaDocument& document) : document(document) {}

    /// One <shape>; `what` names it in messages.
    ColladaShape read(const xml_parser::XMLNode& shape, const std::string& what) const;

private:
    std::shared_ptr<dynamics::Geom> readConvexHull(const xml_parser::XMLNode& instance,
                                                   const std::string& what) const;

    const ColladaDocument& document;
};

} // namespace quorvis::dynamics_utils
