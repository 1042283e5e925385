/*
 * Turns one shape element into a geometry and a pose in the body frame, throwing ColladaError at
 * the first fault so that no half-read shape is returned. The pose is read before the geometry
 * because a plane has to fold its own offset into it. Boxes, spheres, cylinders and planes become
 * their own geometry types, while capsules and meshes both end as convex hulls of points. Mesh
 * points are found by following ids through the document the reader refers to, so that document
 * must still be alive during a read.
 */
#include "platform/collada/ColladaShapeReader.h"

#include "platform/collada/ColladaDocument.h"
#include "platform/collada/ColladaElements.h"
#include "platform/collada/ColladaError.h"
#include "platform/gmtl/Generate.h"
#include "platform/gmtl/MatrixOps.h"
#include "xml_parser/XMLNode.h"

#include <cmath>
#include <cstdlib>

namespace quorvis::dynamics_utils
{

using namespace elements;
using xml_parser::XMLNode;

namespace
{
// A circular radius: COLLADA 1.4.1 gives cylinders and capsules two radii.
double readRadius(const XMLNode& shape, const std::string& what)
{
    // The expected count of 0 leaves the list's length open, so the check for one or two numbers
    // has to come before r[0] is used.
    const XMLNode& element = requireChild(shape, "radius", what);
    const std::vector<double> r = ColladaDocument::readNumbers(element, what + " radius", 0);
    if (r.empty() || r.size() > 2)
        throw ColladaError(what + " radius needs one or two numbers");
    // Written as a negated comparison so that NaN is refused along with zero and negative radii.
    if (!(r[0] > 0.0) || (r.size() == 2 && !(r[1] > 0.0)))
        throw ColladaError(what + " radius must be positive");
    // The comparison is exact: "2 2" gives radius 2, while "2 2.5" is refused.
    if (r.size() == 2 && r[0] != r[1])
        throw ColladaError(what + " has an elliptical radius, which is not supported");
    return r[0];
}

// The surface of a capsule along Y as hull points: two hemispheres whose rims span the cylinder.
std::shared_ptr<dynamics::Geom> capsuleHull(double radius, double halfHeight)
{
    // Each side gives one pole and 4 rings of 16 points, 130 points in all. They lie on the true
    // surface, so the flat facets between them cut slightly inside it: at the rim, by about 2
    // percent of the radius midway between neighbours.
    constexpr int around = 16;
    constexpr int rings = 4;
    std::vector<gmtl::Vec3f> points;
    for (const double side : {1.0, -1.0})
    {
        points.emplace_back(0.0f, float(side * (halfHeight + radius)), 0.0f);
        for (int ring = 0; ring < rings; ++ring)
        {
            // Rings sit at 0, 22.5, 45 and 67.5 degrees; 90 is left out because the pole is
            // already added. With radius 1 and half height 2, the pole is at y = 3, the rim at y =
            // 2 with radius 1, and the 45 degree ring at about y = 2.71 with radius 0.71.
            const double latitude = ring * (pi / 2.0) / rings;
            const double y = side * (halfHeight + radius * std::sin(latitude));
            const double r = radius * std::cos(latitude);
            for (int k = 0; k < around; ++k)
            {
                const double a = k * 2.0 * pi / around;
                points.emplace_back(float(r * std::cos(a)), float(y), float(r * std::sin(a)));
            }
        }
    }
    return std::make_shared<dynamics::ConvexHullGeom>(std::move(points));
}
} // namespace

ColladaShape ColladaShapeReader::read(const XMLNode& shape, const std::string& what) const
{
    ColladaShape result;
    const gmtl::Matrix44d transform = ColladaDocument::readTransform(shape, what, true);
    result.transform = gmtl::Matrix44f(transform);
    // The first geometry element found ends the search, and later ones are not looked at. Elements
    // of other names, such as translate and rotate, pass through without effect here.
    for (int i = 0; i < shape.getNumChildren() && !result.geometry; ++i)
    {
        const XMLNode& element = *shape.getChild(i);
        const std::string& kind = element.getName();
        const std::string where = what + " (" + kind + ")";
        if (kind == "box")
        {
            const std::vector<double> h = ColladaDocument::readNumbers(
                requireChild(element, "half_extents", where), where + " half_extents", 3);
            if (!(h[0] > 0.0 && h[1] > 0.0 && h[2] > 0.0))
                throw ColladaError(where + " half_extents must be positive");
            result.geometry =
                std::make_shared<dynamics::BoxGeom>(gmtl::Vec3f(float(h[0]), float(h[1]), float(h[2])));
        }
        else if (kind == "sphere")
        {
            result.geometry =
                std::make_shared<dynamics::SphereGeom>(float(readPositive(element, "radius", where)));
        }
        else if (kind == "cylinder")
        {
            const double height = readPositive(element, "height", where);
            // The file gives the full height and the geometry takes half of it: a height of 3 is
            // passed as 1.5.
            result.geometry = std::make_shared<dynamics::CylinderGeom>(float(readRadius(element, where)),
                                                                       float(height / 2.0));
        }
        else if (kind == "capsule")
        {
            // Zero is allowed here, unlike for a cylinder: the two rims then coincide and the hull
            // is a sphere. The height spans only the straight part, as the caps add a radius at
            // each end.
            double height = 0.0;
            if (!readNonNegative(element, "height", where, height))
                throw ColladaError(where + " has no <height>");
            result.geometry = capsuleHull(readRadius(element, where), height / 2.0);
        }
        else if (kind == "plane")
        {
            const std::vector<double> e = ColladaDocument::readNumbers(
                requireChild(element, "equation", where), where + " equation", 4);
            const double length = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
            if (!(length > 0.0))
                throw ColladaError(where + " equation has a zero normal");
            // The equation need not be normalised, so the normal and the constant are both divided
            // by the length. For 0 0 2 -6 the length is 2, the normal is (0, 0, 1) and the offset
            // below is (0, 0, 3), which is on 2z - 6 = 0.
            const gmtl::Vec3d normal(e[0] / length, e[1] / length, e[2] / length);
            // The plane n.x + d = 0 passes through -d n; the geometry's plane passes through the shape
            // origin.
            gmtl::Matrix44d offset;
            gmtl::setTrans(offset, gmtl::Vec3d(normal * (-e[3] / length)));
            // The offset is in the shape's own frame, so it goes on the right, to be applied
            // before the shape's translate and rotate.
            result.transform = gmtl::Matrix44f(transform * offset);
            result.geometry = std::make_shared<dynamics::PlaneGeom>(gmtl::Vec3f(normal));
        }
        else if (kind == "instance_geometry")
        {
            result.geometry = readConvexHull(element, where);
        }
        else if (kind == "tapered_cylinder" || kind == "tapered_capsule")
        {
            throw ColladaError(where + " is not supported");
        }
    }
    if (!result.geometry)
        throw ColladaError(what + " has no geometry");
    return result;
}

// The convex hull of a geometry's positions: a <convex_mesh> (or the mesh it is the hull of) or a <mesh>.
std::shared_ptr<dynamics::Geom> ColladaShapeReader::readConvexHull(const XMLNode& instance,
                                                                   const std::string& what) const
{
    const std::string url = instance.getAttributeValue("url");
    const XMLNode* geometry = document.findById(url);
    if (!geometry || !geometry->is("geometry"))
        throw ColladaError(what + " url " + quoted(url) + " names no geometry");
    const XMLNode* mesh = geometry->getChild("convex_mesh");
    if (mesh && mesh->hasAttribute("convex_hull_of"))
    {
        // A hull that refers to another geometry holds no points itself, so both variables move to
        // the source. The reference is followed once, and later messages still quote the url of
        // the instance.
        const std::string of = mesh->getAttributeValue("convex_hull_of");
        const XMLNode* source = document.findById(of);
        if (!source || !source->is("geometry"))
            throw ColladaError(what + " convex_hull_of " + quoted(of) + " names no geometry");
        geometry = source;
        mesh = source->getChild("convex_mesh");
    }
    // Reached with no convex_mesh in the geometry now in use, be it the instance's own or the
    // hull's source.
    if (!mesh)
        mesh = geometry->getChild("mesh");
    if (!mesh)
        throw ColladaError(what + " geometry " + quoted(url) + " has no mesh");
    const XMLNode* positions = nullptr;
    if (const XMLNode* vertices = mesh->getChild("vertices"))
        for (int i = 0; i < vertices->getNumChildren() && !positions; ++i)
        {
            const XMLNode& input = *vertices->getChild(i);
            if (input.is("input") && input.getAttributeValue("semantic") == "POSITION")
                positions = document.findById(input.getAttributeValue("source"));
        }
    if (!positions || !positions->is("source"))
        throw ColladaError(what + " geometry " + quoted(url) + " has no POSITION source");
    const std::string where = what + " geometry " + quoted(url) + " positions";
    const std::vector<double> values =
        ColladaDocument::readNumbers(requireChild(*positions, "float_array", where), where, 0);
    // Stays 3 when there is no accessor or it has no stride. Text that is not a number parses as 0
    // and is refused below.
    std::size_t stride = 3;
    if (const XMLNode* accessor = positions->getChild("technique_common/accessor", true))
        if (accessor->hasAttribute("stride"))
            stride = std::strtoul(accessor->getAttributeValue("stride").c_str(), nullptr, 10);
    if (stride < 3 || values.size() < stride || values.size() % stride != 0)
        throw ColladaError(where + " do not hold whole points of three coordinates");
    std::vector<gmtl::Vec3f> points;
    // Only the first three values of each step are coordinates: with stride 4, eight values give
    // two points and the fourth value of each is skipped.
    for (std::size_t i = 0; i + stride <= values.size(); i += stride)
        points.emplace_back(float(values[i]), float(values[i + 1]), float(values[i + 2]));
    return std::make_shared<dynamics::ConvexHullGeom>(std::move(points));
}

} // namespace quorvis::dynamics_utils
