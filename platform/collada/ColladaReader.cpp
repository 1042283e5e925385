/*
 * Interprets a parsed COLLADA document as a ColladaScene, a plain description of bodies and
 * constraints that refers to no world. Reading goes from the physics scenes to their model
 * instances; within an instance all bodies are placed first and the constraints are then tied to
 * them by index. Content that cannot be interpreted throws a ColladaError, which the public read
 * function turns into a log entry, an empty scene and false. Tolerable oddities are logged, and
 * reading continues.
 */
#include "platform/collada/ColladaReader.h"

#include "logging/Logger.h"
#include "platform/collada/ColladaDocument.h"
#include "platform/collada/ColladaElements.h"
#include "platform/collada/ColladaError.h"
#include "platform/collada/ColladaShapeReader.h"
#include "xml_parser/XMLNode.h"

#include <cmath>
#include <map>

QUORVIS_LOG_CATEGORY(colladaCategory, "dynamics.collada");

namespace quorvis::dynamics_utils
{

using namespace elements;
using xml_parser::XMLNode;

namespace
{
// Holds references to the path and the document, so it must not outlive the call that made it. The
// path serves just as a prefix for log messages, and results go into the scene passed to read.
class Reader
{
public:
    Reader(const std::string& path, const ColladaDocument& document) : path(path), document(document) {}

    void read(ColladaScene& scene);

private:
    // One use of a physics model. Constraints are resolved against this map, so each use of a
    // model connects its own bodies.
    struct ModelInstance
    {
        const XMLNode* model;
        std::map<const XMLNode*, std::size_t> placed; // rigid_body element -> index of its body
    };

    std::vector<const XMLNode*> physicsScenes() const;
    void readModelInstance(const XMLNode& instance, ColladaScene& scene);
    const XMLNode* findRigidBody(const XMLNode& model, const std::string& reference) const;
    ColladaBody readBody(const XMLNode& rigidBody, const XMLNode& node, const std::string& what) const;
    void readMaterial(const XMLNode& technique, const std::string& what, ColladaBody& body) const;
    bool readConstraint(const XMLNode& constraint, const ModelInstance& instance,
                        ColladaConstraint& out) const;
    void readDrive(const XMLNode& constraint, const std::string& what, ColladaConstraint& out) const;
    bool attachedBody(const XMLNode& attachment, const ModelInstance& instance, const std::string& what,
                      std::size_t& index) const;

    const std::string& path;
    const ColladaDocument& document;
};

void Reader::read(ColladaScene& scene)
{
    const XMLNode& root = document.getRoot();
    const std::string version = root.getAttributeValue("version");
    // Compares the first three characters: "1.4.0" and "1.4.1" pass, while "1.5.0" or a missing
    // version is logged and still read.
    if (version.compare(0, 3, "1.4") != 0)
        QUORVIS_LOG(colladaCategory, LEVEL_WARN,
                    path << ": COLLADA version " << quoted(version) << " is read as 1.4.1");
    for (const XMLNode* physicsScene : physicsScenes())
        for (int i = 0; i < physicsScene->getNumChildren(); ++i)
            if (physicsScene->getChild(i)->is("instance_physics_model"))
                readModelInstance(*physicsScene->getChild(i), scene);
}

// The physics scenes that the document's scene instances, else every physics scene of the file.
std::vector<const XMLNode*> Reader::physicsScenes() const
{
    std::vector<const XMLNode*> scenes;
    const XMLNode& root = document.getRoot();
    if (const XMLNode* scene = root.getChild("scene"))
        for (int i = 0; i < scene->getNumChildren(); ++i)
        {
            const XMLNode& instance = *scene->getChild(i);
            if (!instance.is("instance_physics_scene"))
                continue;
            const std::string url = instance.getAttributeValue("url");
            const XMLNode* found = document.findById(url);
            // A dangling reference is an error and does not trigger the fallback below, which
            // would load scenes the file did not ask for.
            if (!found || !found->is("physics_scene"))
                throw ColladaError("instance_physics_scene url " + quoted(url) + " names no physics_scene");
            scenes.push_back(found);
        }
    // The fallback applies when the document instances no physics scene at all.
    if (!scenes.empty())
        return scenes;
    if (const XMLNode* library = root.getChild("library_physics_scenes"))
        for (int i = 0; i < library->getNumChildren(); ++i)
            if (library->getChild(i)->is("physics_scene"))
                scenes.push_back(library->getChild(i));
    return scenes;
}

// Appends the bodies and constraints of one model instance to the scene. What earlier instances
// added stays in place, so indices already given out remain valid.
void Reader::readModelInstance(const XMLNode& instance, ColladaScene& scene)
{
    const std::string url = instance.getAttributeValue("url");
    const XMLNode* model = document.findById(url);
    if (!model || !model->is("physics_model"))
        throw ColladaError("instance_physics_model url " + quoted(url) + " names no physics_model");
    // Starts with an empty map. If a model of two bodies is instanced twice, the first use gets
    // bodies 0 and 1 and the second gets 2 and 3, and the second's constraints join 2 and 3.
    ModelInstance placed{model, {}};
    for (int i = 0; i < instance.getNumChildren(); ++i)
    {
        const XMLNode& bodyInstance = *instance.getChild(i);
        if (!bodyInstance.is("instance_rigid_body"))
            continue;
        const std::string bodyName = bodyInstance.getAttributeValue("body");
        const XMLNode* rigidBody = findRigidBody(*model, bodyName);
        if (!rigidBody)
            throw ColladaError("instance_rigid_body body " + quoted(bodyName) +
                               " names no rigid_body of physics_model " + quoted(labelOf(*model)));
        const std::string target = bodyInstance.getAttributeValue("target");
        const XMLNode* node = document.findById(target);
        // The id may exist and still belong to something else, such as a geometry. The transform
        // lookup accepts just nodes placed in a visual scene, which readBody relies on when it
        // dereferences the result.
        if (!node || !document.getNodeTransform(node))
            throw ColladaError("instance_rigid_body " + quoted(bodyName) + " target " + quoted(target) +
                               " names no node of a visual scene");
        // The size before the push is the index the new body will get. If a rigid_body is
        // instanced twice here, both bodies are built and constraints attach to the later one.
        placed.placed[rigidBody] = scene.bodies.size();
        scene.bodies.push_back(readBody(*rigidBody, *node, "rigid_body " + quoted(labelOf(*rigidBody))));
    }
    // A separate pass over the model, because a constraint can be resolved only after all the
    // instance's bodies are in the map.
    for (int i = 0; i < model->getNumChildren(); ++i)
    {
        const XMLNode& element = *model->getChild(i);
        // Declared inside the loop so that no values of the previous constraint carry over.
        ColladaConstraint constraint;
        if (element.is("rigid_constraint") && readConstraint(element, placed, constraint))
            scene.constraints.push_back(constraint);
    }
}

// A rigid body by sid or name; references may be written "#body", "./body" or "model/body".
const XMLNode* Reader::findRigidBody(const XMLNode& model, const std::string& reference) const
{
    // Reduces a reference to its last part: "#body", "./body" and "#model/body" all become "body".
    std::string key = reference;
    if (!key.empty() && key[0] == '#')
        key.erase(0, 1);
    const std::string::size_type slash = key.rfind('/');
    if (slash != std::string::npos)
        key.erase(0, slash + 1);
    // An empty key must stop here, as it could otherwise match a rigid_body whose sid or name is
    // empty.
    if (key.empty())
        return nullptr;
    // All bodies are tried by sid before any is tried by name, so a sid match wins even over an
    // earlier body with that name.
    for (const char* attribute : {"sid", "name"})
        for (int i = 0; i < model.getNumChildren(); ++i)
        {
            const XMLNode* body = model.getChild(i);
            if (body->is("rigid_body") && body->getAttributeValue(attribute) == key)
                return body;
        }
    return nullptr;
}

// Combines the physical data of the rigid_body with the name and pose of the visual node it
// drives. The node must have a world transform, which readModelInstance has checked.
ColladaBody Reader::readBody(const XMLNode& rigidBody, const XMLNode& node, const std::string& what) const
{
    ColladaBody body;
    body.name = node.hasAttribute("name") ? node.getAttributeValue("name") : node.getAttributeValue("id");
    const XMLNode& technique = requireChild(rigidBody, "technique_common", what);
    // Shapes are numbered from 0 in messages, by the count read so far. The mass loop below
    // numbers them the same way.
    for (int i = 0; i < technique.getNumChildren(); ++i)
        if (technique.getChild(i)->is("shape"))
            body.shapes.push_back(ColladaShapeReader(document).read(
                *technique.getChild(i), what + " shape " + std::to_string(body.shapes.size())));
    if (body.shapes.empty())
        throw ColladaError(what + " has no shape");

    double mass = 0.0;
    // A mass on the body takes precedence and the shapes' masses are then not looked at. An
    // explicit 0 counts as given.
    if (!readNonNegative(technique, "mass", what, mass))
    {
        bool anyShapeMass = false;
        // shape counts shape elements while i counts all children, so messages name the right
        // shape even with other elements in between.
        for (int i = 0, shape = 0; i < technique.getNumChildren(); ++i)
        {
            if (!technique.getChild(i)->is("shape"))
                continue;
            double shapeMass = 0.0;
            if (readNonNegative(*technique.getChild(i), "mass", what + " shape " + std::to_string(shape++),
                                shapeMass))
            {
                // Shapes without a mass add nothing: masses 2 and 3 plus a shape without one give
                // a body of 5.
                mass += shapeMass;
                anyShapeMass = true;
            }
        }
        // The flag separates "no mass given" from masses that sum to 0; a total of 0 alone would
        // not tell them apart.
        if (!anyShapeMass)
        {
            mass = 1.0;
            QUORVIS_LOG(colladaCategory, LEVEL_WARN,
                        path << ": " << what << " gives no mass; it weighs 1 kg");
        }
    }
    // Mass 0 is how a body that never moves is described from here on. A missing dynamic element
    // means true, and "false" discards whatever mass was found.
    body.mass = readBool(technique, "dynamic", what, true) ? float(mass) : 0.0f;
    // A plane is unbounded and has no inertia: only a body that never moves can have one.
    for (const ColladaShape& shape : body.shapes)
        if (body.mass > 0.0f && shape.geometry->getType() == dynamics::DynamicsShapeType::PLANE)
            throw ColladaError(what + " moves but has a plane shape, which only static bodies may have");
    // Needs no result: a missing material leaves the hasFriction and hasRestitution flags as they
    // were.
    readMaterial(technique, what, body);

    // Bodies are rigid: a scaled node keeps its rotation and position only.
    gmtl::Matrix44d transform = *document.getNodeTransform(&node);
    bool scaled = false;
    // The first three columns are the node's axes, and their lengths are its scale factors. An
    // axis column (0,2,0) has length 2 and becomes (0,1,0). The fourth column, the position, is
    // left alone.
    for (unsigned c = 0; c < 3; ++c)
    {
        const double length =
            std::sqrt(transform(0, c) * transform(0, c) + transform(1, c) * transform(1, c) +
                      transform(2, c) * transform(2, c));
        // Guards the division below. The negated comparison also catches a length that is not a
        // number.
        if (!(length > 1e-9))
            throw ColladaError(what + " is placed on node " + quoted(body.name) +
                               ", which is scaled to nothing");
        // The tolerance keeps rounding in the matrix products from being reported as scaling.
        // Division by the length happens regardless, so tiny errors are removed too.
        scaled = scaled || std::abs(length - 1.0) > 1e-6;
        for (unsigned r = 0; r < 3; ++r)
            transform(r, c) /= length;
    }
    if (scaled)
        QUORVIS_LOG(colladaCategory, LEVEL_WARN,
                    path << ": node " << quoted(body.name)
                         << " is scaled; its rigid body keeps the unscaled shapes");
    body.transform = transform;
    return body;
}

// Friction and restitution from the body's physics material, inline or instanced.
void Reader::readMaterial(const XMLNode& technique, const std::string& what, ColladaBody& body) const
{
    // The inline material is the starting choice. An instanced one replaces it below, and a
    // reference that leads nowhere throws instead of falling back to the inline one.
    const XMLNode* material = technique.getChild("physics_material");
    if (const XMLNode* instance = technique.getChild("instance_physics_material"))
    {
        const std::string url = instance->getAttributeValue("url");
        material = document.findById(url);
        if (!material || !material->is("physics_material"))
            throw ColladaError(what + " instance_physics_material url " + quoted(url) +
                               " names no physics_material");
    }
    if (!material)
        return;
    const std::string where = what + " physics_material";
    const XMLNode& common = requireChild(*material, "technique_common", where);
    double value = 0.0;
    // The || stops at the first value found: static friction is read only when there is no dynamic
    // friction. A dynamic friction of 0 counts as found.
    if (readNonNegative(common, "dynamic_friction", where, value) ||
        readNonNegative(common, "static_friction", where, value))
    {
        body.hasFriction = true;
        body.friction = float(value);
    }
    if (readNonNegative(common, "restitution", where, value))
    {
        body.hasRestitution = true;
        body.restitution = float(value);
    }
}

// Resolves an attachment to a placed body; false when its body exists but is not placed.
bool Reader::attachedBody(const XMLNode& attachment, const ModelInstance& instance, const std::string& what,
                          std::size_t& index) const
{
    const std::string reference = attachment.getAttributeValue("rigid_body");
    const XMLNode* rigidBody = findRigidBody(*instance.model, reference);
    // A name the model does not contain is a mistake in the file and throws. A known body that was
    // not instanced is legitimate, so the false below lets the caller leave the constraint out.
    if (!rigidBody)
        throw ColladaError(what + " names rigid_body " + quoted(reference) + ", which physics_model " +
                           quoted(labelOf(*instance.model)) + " does not have");
    const auto it = instance.placed.find(rigidBody);
    if (it == instance.placed.end())
        return false;
    // Written only on success; the caller must not use index after false.
    index = it->second;
    return true;
}

// Fills out and answers whether the constraint is to be used. False means it was left out with a
// log entry, and out may then be partly filled; contradictory or malformed content throws.
bool Reader::readConstraint(const XMLNode& constraint, const ModelInstance& instance,
                            ColladaConstraint& out) const
{
    out.name = labelOf(constraint);
    const std::string what = "rigid_constraint " + quoted(out.name);
    const XMLNode& reference = requireChild(constraint, "ref_attachment", what);
    const XMLNode& attachment = requireChild(constraint, "attachment", what);
    // Both ends are resolved before either result is tested, so an unknown name on the second end
    // is reported even when the first end is not placed.
    const bool placedA = attachedBody(reference, instance, what + " ref_attachment", out.bodyA);
    const bool placedB = attachedBody(attachment, instance, what + " attachment", out.bodyB);
    if (!placedA || !placedB)
    {
        QUORVIS_LOG(colladaCategory, LEVEL_WARN,
                    path << ": " << what
                         << " is left out: one of its bodies is not placed in the physics scene");
        return false;
    }
    // Indices identify placed bodies, so this also catches two differently written references to
    // the same body.
    if (out.bodyA == out.bodyB)
        throw ColladaError(what + " attaches a body to itself");
    // The frames are read as rigid placements, then narrowed from double to the float matrices
    // that joints use.
    out.frameA = gmtl::Matrix44f(ColladaDocument::readTransform(reference, what + " ref_attachment", true));
    out.frameB = gmtl::Matrix44f(ColladaDocument::readTransform(attachment, what + " attachment", true));
    // Read before the technique_common check, because a constraint without that element returns
    // early and would otherwise lose its motor strength.
    readDrive(constraint, what, out);

    const XMLNode* technique = constraint.getChild("technique_common");
    if (!technique)
        return true; // every axis locked
    // Checked before the limits and springs, so those values in a disabled constraint are not read
    // and cannot cause an error.
    if (!readBool(*technique, "enabled", what, true))
    {
        QUORVIS_LOG(colladaCategory, LEVEL_INFO, path << ": " << what << " is disabled and left out");
        return false;
    }
    out.interpenetrate = readBool(*technique, "interpenetrate", what, false);

    // Reads one group of limits into lower and upper. Without the group the constraint's initial
    // limits stay; scale converts file units to those of the joint.
    const auto readLimits = [&](const char* name, double scale, gmtl::Vec3f& lower, gmtl::Vec3f& upper)
    {
        const XMLNode* limits = technique->getChild(std::string("limits/") + name, true);
        if (!limits)
            return;
        const std::string where = what + " limits " + name;
        // A missing min or max counts as zeros. For angles, min "0 0 -90" and max "0 0 90" give
        // -1.5708 to 1.5708 on Z and leave X and Y locked at 0.
        std::vector<double> low(3, 0.0), high(3, 0.0);
        if (const XMLNode* min = limits->getChild("min"))
            low = ColladaDocument::readNumbers(*min, where + " min", 3, true);
        if (const XMLNode* max = limits->getChild("max"))
            high = ColladaDocument::readNumbers(*max, where + " max", 3, true);
        for (unsigned axis = 0; axis < 3; ++axis)
        {
            // An unbounded axis is free, written as lower above upper.
            const bool free = std::isinf(low[axis]) || std::isinf(high[axis]);
            // One infinite side is enough to free the whole axis: -INF to 10 becomes 1 to -1 and
            // the 10 is dropped. ColladaJointPlan recognises this encoding by lower being above
            // upper.
            lower[axis] = free ? 1.0f : float(low[axis] * scale);
            upper[axis] = free ? -1.0f : float(high[axis] * scale);
        }
    };
    // Angular limits go from degrees to radians; linear ones keep the file's unit.
    readLimits("swing_cone_and_twist", degreesToRadians, out.angularLower, out.angularUpper);
    readLimits("linear", 1.0, out.linearLower, out.linearUpper);

    // Works like readLimits: an absent spring or an absent value inside it leaves the matching
    // field of the constraint as it was.
    const auto readSpring =
        [&](const char* name, double scale, float& stiffness, float& damping, float& target)
    {
        const XMLNode* spring = technique->getChild(std::string("spring/") + name, true);
        if (!spring)
            return;
        const std::string where = what + " spring " + name;
        double value = 0.0;
        if (readNonNegative(*spring, "stiffness", where, value))
            stiffness = float(value);
        if (readNonNegative(*spring, "damping", where, value))
            damping = float(value);
        // The scale applies to the target alone, which is an angle for the angular spring;
        // stiffness and damping are taken over as written. A target may be negative, so the plain
        // number reader is used.
        if (const XMLNode* element = spring->getChild("target_value"))
            target = float(readNumber(*element, where + " target_value") * scale);
    };
    readSpring("linear", 1.0, out.linearStiffness, out.linearDamping, out.linearTarget);
    readSpring("angular", degreesToRadians, out.angularStiffness, out.angularDamping, out.angularTarget);
    return true;
}

// The vehicle's own drive strength, kept in the constraint's extra technique of our profile.
void Reader::readDrive(const XMLNode& constraint, const std::string& what, ColladaConstraint& out) const
{
    for (int i = 0; i < constraint.getNumChildren(); ++i)
    {
        const XMLNode& extra = *constraint.getChild(i);
        if (!extra.is("extra"))
            continue;
        for (int j = 0; j < extra.getNumChildren(); ++j)
        {
            const XMLNode& technique = *extra.getChild(j);
            double impulse = 0.0;
            // The profile is tested before the value is read, so techniques of other profiles are
            // ignored whatever they contain. If several match, the last one wins.
            if (technique.is("technique") && technique.getAttributeValue("profile") == "quorvis" &&
                readNonNegative(technique, "max_motor_impulse", what + " extra", impulse))
                out.motorImpulse = float(impulse);
        }
    }
}
} // namespace

bool ColladaReader::read(const std::string& path, ColladaScene& scene)
{
    // Cleared at the start so that bodies from an earlier use of the same scene object cannot mix
    // with the new ones.
    scene = ColladaScene();
    try
    {
        // The document lives until the end of the try block, so the element pointers that Reader
        // works with stay valid throughout its run.
        const ColladaDocument document(path);
        Reader(path, document).read(scene);
        return true;
    }
    catch (const ColladaError& error)
    {
        // Reading errors end here, and the file name is added now because the exception does not
        // carry it. Other exceptions, such as a failed allocation, pass through to the caller.
        QUORVIS_LOG(colladaCategory, LEVEL_ERROR, path << ": " << error.what());
    }
    // Drops what was read before the failure: if the third body is malformed, the first two are
    // not handed out either.
    scene = ColladaScene();
    return false;
}

} // namespace quorvis::dynamics_utils
