/*
 * Builds the bodies, collision shapes and joints of a COLLADA physics document in a dynamics
 * world. The load method parses the file under a lock and hands the element tree to a ModelReader,
 * which indexes nodes, physics models and geometries by id and then works through each physics
 * model instance. Bodies come first, because joints find theirs by sid among the bodies of the
 * same instance. A problem in an element travels as a LoadError from fail() up to load, which
 * deletes what was made so far and leaves the converter's own lists as they were. On success the
 * bodies and joints join those lists, while the shapes move into a store that lasts until the
 * program ends.
 */
#include "platform/dynamics_utils/ColladaConverter.h"

#include "dynamics/DynamicsBody.h"
#include "dynamics/DynamicsCollisionShape.h"
#include "dynamics/DynamicsD6Joint.h"
#include "dynamics/DynamicsJoint.h"
#include "dynamics/DynamicsPrismaticJoint.h"
#include "dynamics/DynamicsRevoluteJoint.h"
#include "dynamics/DynamicsWorld.h"
#include "dynamics/Geom.h"
#include "logging/Logger.h"
#include "platform/dynamics_utils/ColladaMutex.h"
#include "platform/dynamics_utils/ColladaTransforms.h"
#include "platform/dynamics_utils/XmlElement.h"
#include "platform/gmtl/Generate.h"
#include "platform/gmtl/MatrixOps.h"

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

QUORVIS_LOG_CATEGORY(dynamicsLog, "dynamics");

namespace quorvis::dynamics_utils
{

namespace
{

using collada::numbers;
using collada::stripHash;
using collada::transformOf;

// A physics element that cannot be used: where it is and why.
struct LoadError
{
    // Points into the parsed tree, so it may only be read while the tree's root is alive; load
    // catches the error within that time.
    const XmlElement* element;
    std::string problem;
};

// Being noreturn lets functions such as rigidBody and geometry end in a call to it without a
// return value.
[[noreturn]] void fail(const XmlElement* element, const std::string& problem)
{
    throw LoadError{element, problem};
}

// Shapes outlive the converters that make them (bodies hold them, and never delete shapes).
std::vector<std::unique_ptr<dynamics::DynamicsCollisionShape>>& keptShapes()
{
    // Created on first use and never emptied here, so shapes of every successful load add up until
    // the program exits.
    static std::vector<std::unique_ptr<dynamics::DynamicsCollisionShape>> shapes;
    return shapes;
}

constexpr double kDegrees = M_PI / 180.0;
// From rim to pole in 6 steps of 15 degrees, with a point every 30 degrees around: 6 x 12 + 1 = 73
// points a cap, 146 for the hull.
constexpr int kCapsuleRings = 6;
constexpr int kCapsuleSegments = 12;

// Gives exactly `count` numbers, each above zero, or throws. The error names the child if there is
// one, otherwise the owner that lacks it.
std::vector<double> positiveNumbers(const XmlElement& owner, const char* childName, std::size_t count)
{
    const XmlElement* element = owner.child(childName);
    const auto values = numbers(element, count);
    if (!values)
        fail(element ? element : &owner,
             std::string("needs ") + std::to_string(count) + " number(s) in " + childName);
    // Written as !(v > 0.0) so that NaN is refused too; v <= 0.0 would let it through.
    for (double v : *values)
        if (!(v > 0.0))
            fail(element, std::string(childName) + " must be positive");
    return *values;
}

// A capsule along Y as the hull of points on its two caps.
std::unique_ptr<dynamics::Geom> capsuleHull(double radius, double height)
{
    // The height is the distance between the centres of the caps, not the full length. With radius
    // 0.5 and height 2 the centres lie at y = -1 and 1 and the poles at -1.5 and 1.5.
    std::vector<gmtl::Vec3f> points;
    const double half = height * 0.5;
    for (int cap = -1; cap <= 1; cap += 2)
        for (int ring = 0; ring <= kCapsuleRings; ++ring)
        {
            // Ring 0 is the rim at full radius, level with the cap's centre; the hull between the
            // two rims forms the straight side.
            const double latitude = ring * (M_PI / 2) / kCapsuleRings;
            const double r = radius * std::cos(latitude);
            const double y = cap * (half + radius * std::sin(latitude));
            // On the last ring the radius shrinks to nothing and all segments would meet at the
            // pole, so one point stands for them.
            for (int s = 0; s < (ring == kCapsuleRings ? 1 : kCapsuleSegments); ++s)
            {
                const double a = s * 2 * M_PI / kCapsuleSegments;
                points.emplace_back(float(r * std::cos(a)), float(y), float(r * std::sin(a)));
            }
        }
    return std::make_unique<dynamics::ConvexHullGeom>(std::move(points));
}

// Serves one load. It keeps references to the tree and the world, and its maps point into the
// tree, so both must outlive it.
class ModelReader
{
public:
    ModelReader(const XmlElement& root, dynamics::DynamicsWorld& world, const gmtl::Matrix44d& placement)
        : root(root), world(world), placement(placement)
    {
        // The maps are complete before anything is read, so a reference may name an element that
        // comes later in the document.
        index("node", nodes);
        index("physics_model", models);
        index("geometry", geometries);
    }

    /// Makes every body and joint of the physics scenes; throws LoadError.
    void read(std::vector<std::pair<dynamics::DynamicsBody*, std::string>>& bodies,
              std::vector<std::pair<dynamics::DynamicsJoint*, std::string>>& joints,
              std::vector<std::unique_ptr<dynamics::DynamicsCollisionShape>>& shapes)
    {
        // Results go into the caller's vectors one at a time instead of being returned at the end,
        // so after a throw the caller still holds each body and joint it has to delete.
        std::vector<const XmlElement*> instances;
        root.collect("instance_physics_model", instances);
        for (const XmlElement* instance : instances)
        {
            const XmlElement* model = find(models, instance->attribute("url"), instance, "physics model");
            // Fresh for each instance: joints connect only bodies of their own instance, and
            // different models may use the same sid.
            std::map<std::string, dynamics::DynamicsBody*> bodyBySid;
            for (const XmlElement* binding : instance->childrenNamed("instance_rigid_body"))
            {
                const XmlElement* rigid = rigidBody(*model, binding->attribute("body"), binding);
                const XmlElement* node = find(nodes, binding->attribute("target"), binding, "node");
                dynamics::DynamicsBody* body = makeBody(*rigid, worldMatrix(*node), shapes);
                // A body is named after the scene node it is bound to, not after its rigid_body
                // element; the node's id stands in for a missing name.
                bodies.emplace_back(body, node->attribute("name", node->attribute("id")));
                // If one rigid body is bound to several nodes, each binding makes a body, but the
                // joints attach to the last one.
                bodyBySid[rigid->attribute("sid", rigid->attribute("id"))] = body;
            }
            // Runs after all bindings, since a joint may need any body of the instance. A disabled
            // constraint gives null and is left out of the list.
            for (const XmlElement* constraint : model->childrenNamed("rigid_constraint"))
                if (dynamics::DynamicsJoint* joint = makeJoint(*constraint, bodyBySid))
                    joints.emplace_back(joint, constraint->attribute("name", constraint->attribute("sid")));
        }
    }

private:
    void index(const char* name, std::map<std::string, const XmlElement*>& byId)
    {
        std::vector<const XmlElement*> all;
        root.collect(name, all);
        // Elements without an id cannot be referred to and are skipped. Since emplace does not
        // overwrite, the first of several elements with the same id wins.
        for (const XmlElement* e : all)
            if (!e->attribute("id").empty())
                byId.emplace(e->attribute("id"), e);
    }

    // Never returns null. A failed lookup is reported at `from`, the element holding the
    // reference, as that is where the document has to be corrected.
    static const XmlElement* find(const std::map<std::string, const XmlElement*>& byId,
                                  const std::string& reference, const XmlElement* from, const char* what)
    {
        const auto it = byId.find(stripHash(reference));
        if (it == byId.end())
            fail(from, std::string("names the ") + what + " \"" + reference + "\", which does not exist");
        return it->second;
    }

    // A sid is looked up only among this model's own children, not in a map of the whole document,
    // so equal sids in two models do not clash.
    static const XmlElement* rigidBody(const XmlElement& model, const std::string& sid,
                                       const XmlElement* from)
    {
        for (const XmlElement* rigid : model.childrenNamed("rigid_body"))
            if (rigid->attribute("sid", rigid->attribute("id")) == stripHash(sid))
                return rigid;
        fail(from, "names the rigid body \"" + sid + "\", which does not exist");
    }

    // The node's placement in the visual scene: its own transforms after its ancestors'.
    gmtl::Matrix44d worldMatrix(const XmlElement& node) const
    {
        gmtl::Matrix44d m;
        // Climbs from the node to its outermost `node` ancestor and stops at the first parent of
        // another kind. Each step multiplies from the left, so a node C inside P inside G ends as
        // G * P * C.
        for (const XmlElement* e = &node; e && e->name == "node"; e = e->parent)
        {
            bool scaled = false;
            const auto local = transformOf(*e, &scaled);
            if (!local)
                fail(e, "has a malformed transform");
            // Scaling is no reason to refuse the model. The warning repeats for each body below
            // the scaled node, since every body walks its ancestors anew.
            if (scaled)
                QUORVIS_LOG(dynamicsLog, LEVEL_WARN,
                            "Node " << e->attribute("id") << " is scaled; its physics is not");
            gmtl::preMult(m, *local);
        }
        // The placement is leftmost and so acts last, moving the finished scene as a whole.
        return placement * m;
    }

    // All checks and shapes come before the body is created. A throw after that point would lose
    // the body, because the caller's list receives it only once this function has returned.
    dynamics::DynamicsBody* makeBody(const XmlElement& rigid, const gmtl::Matrix44d& at,
                                     std::vector<std::unique_ptr<dynamics::DynamicsCollisionShape>>& shapes)
    {
        const XmlElement* common = rigid.child("technique_common");
        if (!common)
            fail(&rigid, "has no technique_common");
        const XmlElement* dynamicFlag = common->child("dynamic");
        // A missing flag means dynamic; only text containing "false" makes the body static.
        const bool dynamic = !dynamicFlag || dynamicFlag->text.find("false") == std::string::npos;
        // Applies when there is no mass element. A mass of zero is accepted, a negative one is
        // not.
        double mass = 1.0;
        if (const XmlElement* m = common->child("mass"))
        {
            const auto v = numbers(m, 1);
            if (!v || (*v)[0] < 0.0)
                fail(m, "mass must be a non-negative number");
            mass = (*v)[0];
        }
        const std::vector<const XmlElement*> shapeElements = common->childrenNamed("shape");
        if (shapeElements.empty())
            fail(&rigid, "has no shape");
        // Holds the shapes with their local transforms until the body exists. The plain pointers
        // stay valid when `shapes` grows, since only the owning pointers move.
        std::vector<std::pair<gmtl::Matrix44f, dynamics::DynamicsCollisionShape*>> made;
        for (const XmlElement* shape : shapeElements)
        {
            std::unique_ptr<dynamics::Geom> geom = geometry(*shape);
            std::unique_ptr<dynamics::DynamicsCollisionShape> collisionShape(
                world.createCollisionShape(*geom));
            if (!collisionShape)
                fail(shape, "cannot be made into a collision shape");
            const auto local = transformOf(*shape);
            if (!local)
                fail(shape, "has a malformed transform");
            // The pointer is taken before the move on the next line, which leaves collisionShape
            // empty.
            made.emplace_back(gmtl::Matrix44f(*local), collisionShape.get());
            shapes.push_back(std::move(collisionShape));
        }
        // A body that is not dynamic is created with mass 0, whatever its mass element says.
        dynamics::DynamicsBody* body = world.createBody(dynamic ? float(mass) : 0.0f, at);
        if (!body)
            fail(&rigid, "cannot be made into a body");
        for (const auto& [local, shape] : made)
            body->addShape(local, shape);
        return body;
    }

    // The kinds are tried in a fixed order, box first and instance_geometry last, so a shape
    // element holding several uses the first that matches.
    std::unique_ptr<dynamics::Geom> geometry(const XmlElement& shape) const
    {
        if (const XmlElement* box = shape.child("box"))
        {
            const auto h = positiveNumbers(*box, "half_extents", 3);
            return std::make_unique<dynamics::BoxGeom>(gmtl::Vec3f(float(h[0]), float(h[1]), float(h[2])));
        }
        if (const XmlElement* sphere = shape.child("sphere"))
            return std::make_unique<dynamics::SphereGeom>(float(positiveNumbers(*sphere, "radius", 1)[0]));
        if (const XmlElement* cylinder = shape.child("cylinder"))
        {
            // The document gives the full height but the geometry takes half of it: a height of 2
            // is passed on as 1.
            const double height = positiveNumbers(*cylinder, "height", 1)[0];
            // Two radii must be present and positive, but only the first is used, which makes the
            // cross-section round.
            const double radius = positiveNumbers(*cylinder, "radius", 2)[0];
            return std::make_unique<dynamics::CylinderGeom>(float(radius), float(height * 0.5));
        }
        if (const XmlElement* capsule = shape.child("capsule"))
            return capsuleHull(positiveNumbers(*capsule, "radius", 2)[0],
                               positiveNumbers(*capsule, "height", 1)[0]);
        if (const XmlElement* instance = shape.child("instance_geometry"))
            return hull(*find(geometries, instance->attribute("url"), instance, "geometry"));
        fail(&shape, "has no supported geometry (box, sphere, cylinder, capsule or instance_geometry)");
    }

    // The points of a convex or plain mesh's positions.
    std::unique_ptr<dynamics::Geom> hull(const XmlElement& geometryElement) const
    {
        // A convex_mesh that names another geometry is replaced by the points of that one, found
        // by calling hull again.
        const XmlElement* mesh = geometryElement.child("convex_mesh");
        if (mesh && !mesh->attribute("convex_hull_of").empty())
            return hull(*find(geometries, mesh->attribute("convex_hull_of"), mesh, "geometry"));
        if (!mesh)
            mesh = geometryElement.child("mesh");
        if (!mesh)
            fail(&geometryElement, "has no convex_mesh or mesh");
        // The first source is only the fallback. A mesh may also carry normals or texture
        // coordinates as sources, so the one that the POSITION input names takes its place when
        // found.
        const XmlElement* source = mesh->child("source");
        if (const XmlElement* vertices = mesh->child("vertices"))
            for (const XmlElement* input : vertices->childrenNamed("input"))
                if (input->attribute("semantic") == "POSITION")
                    for (const XmlElement* candidate : mesh->childrenNamed("source"))
                        if (candidate->attribute("id") == stripHash(input->attribute("source")))
                            source = candidate;
        const XmlElement* array = source ? source->child("float_array") : nullptr;
        const auto values = array ? numbers(array->text) : std::nullopt;
        // Twelve numbers make four points, the fewest that can enclose a volume. The multiple of
        // three keeps the reads at i + 1 and i + 2 below inside the array: 12 or 15 numbers pass,
        // 13 do not.
        if (!values || values->size() < 12 || values->size() % 3 != 0)
            fail(array ? array : &geometryElement, "needs at least four points of three numbers each");
        std::vector<gmtl::Vec3f> points;
        for (std::size_t i = 0; i < values->size(); i += 3)
            points.emplace_back(float((*values)[i]), float((*values)[i + 1]), float((*values)[i + 2]));
        return std::make_unique<dynamics::ConvexHullGeom>(std::move(points));
    }

    struct Limits
    {
        gmtl::Vec3d linearMin, linearMax, angularMin, angularMax; // angles in radians
    };

    static Limits limitsOf(const XmlElement* common)
    {
        // The vectors start at zero, so an axis the document does not mention has min equal to max
        // and counts as locked.
        Limits limits;
        const XmlElement* element = common ? common->child("limits") : nullptr;
        auto read = [](const XmlElement* range, const char* name, gmtl::Vec3d& out, double scale)
        {
            // A missing range or bound leaves the value as it was; only a bound that is present
            // but malformed is an error.
            if (!range || !range->child(name))
                return;
            const auto v = numbers(range->child(name), 3);
            if (!v)
                fail(range->child(name), std::string(name) + " needs three numbers");
            out.set((*v)[0] * scale, (*v)[1] * scale, (*v)[2] * scale);
        };
        if (element)
        {
            read(element->child("linear"), "min", limits.linearMin, 1.0);
            read(element->child("linear"), "max", limits.linearMax, 1.0);
            // Angles are converted from degrees here, once, so the joint code deals in radians
            // only: -45 becomes about -0.785.
            read(element->child("swing_cone_and_twist"), "min", limits.angularMin, kDegrees);
            read(element->child("swing_cone_and_twist"), "max", limits.angularMax, kDegrees);
        }
        return limits;
    }

    // An axis is free only if its min is below its max. Limits from (0, 0, -45) to (0, 0, 45)
    // degrees give {2}; equal or reversed bounds count as locked when the joint type is chosen.
    static std::vector<int> freeAxes(const gmtl::Vec3d& min, const gmtl::Vec3d& max)
    {
        std::vector<int> axes;
        for (int i = 0; i < 3; ++i)
            if (min[i] < max[i])
                axes.push_back(i);
        return axes;
    }

    // Turns a frame so that its X axis lies along its axis `axis` (hinges and sliders act about X).
    static gmtl::Matrix44f alongX(const gmtl::Matrix44d& frame, int axis)
    {
        // A quarter turn about Z takes X to Y, and a negative quarter turn about Y takes X to Z.
        gmtl::Matrix44d turn;
        if (axis == 1)
            turn = gmtl::makeRot<gmtl::Matrix44d>(gmtl::AxisAngled(M_PI / 2, 0, 0, 1));
        else if (axis == 2)
            turn = gmtl::makeRot<gmtl::Matrix44d>(gmtl::AxisAngled(-M_PI / 2, 0, 1, 0));
        // The turn stands on the right so that it acts within the frame's own axes and the frame's
        // origin stays put.
        return gmtl::Matrix44f(axis == 0 ? frame : frame * turn);
    }

    // A missing spring, part or number, or a malformed one, reads as 0, which makeJoint takes as
    // no spring; it does not fail the load.
    static double springValue(const XmlElement* spring, const char* kind, const char* name)
    {
        const XmlElement* part = spring ? spring->child(kind) : nullptr;
        const auto v = part ? numbers(part->child(name), 1) : std::nullopt;
        return v ? (*v)[0] : 0.0;
    }

    // Returns null only for a disabled constraint; otherwise it gives a joint or throws. Nothing
    // throws a LoadError once the joint is made, so none is lost before it reaches the caller's
    // list.
    dynamics::DynamicsJoint* makeJoint(const XmlElement& constraint,
                                       const std::map<std::string, dynamics::DynamicsBody*>& bodyBySid)
    {
        const XmlElement* common = constraint.child("technique_common");
        if (common && common->child("enabled") &&
            common->child("enabled")->text.find("false") != std::string::npos)
            return nullptr;
        // Finds one side of the joint: the body and the frame of the joint on it.
        auto attached = [&](const char* name)
        {
            const XmlElement* attachment = constraint.child(name);
            if (!attachment)
                fail(&constraint, std::string("has no ") + name);
            // Holds only bodies bound in this instance, so a rigid body that the model defines but
            // no instance_rigid_body binds is an error here.
            const auto it = bodyBySid.find(stripHash(attachment->attribute("rigid_body")));
            if (it == bodyBySid.end())
                fail(attachment, "names the rigid body \"" + attachment->attribute("rigid_body") +
                                     "\", which is not in the physics scene");
            const auto frame = transformOf(*attachment);
            if (!frame)
                fail(attachment, "has a malformed transform");
            return std::make_pair(it->second, *frame);
        };
        const auto [bodyA, frameA] = attached("ref_attachment");
        const auto [bodyB, frameB] = attached("attachment");
        const Limits limits = limitsOf(common);
        const XmlElement* spring = common ? common->child("spring") : nullptr;
        const double angularStiffness = springValue(spring, "angular", "stiffness");
        const double linearStiffness = springValue(spring, "linear", "stiffness");
        const std::vector<int> freeLinear = freeAxes(limits.linearMin, limits.linearMax);
        const std::vector<int> freeAngular = freeAxes(limits.angularMin, limits.angularMax);

        using Type = dynamics::DynamicsJointType;
        dynamics::DynamicsJoint* joint = nullptr;
        // One positive stiffness, angular or linear, is enough. It rules out the hinge and the
        // slider below, since only the D6 branch passes spring values on.
        const bool springs = angularStiffness > 0.0 || linearStiffness > 0.0;
        // One free turning axis with all sliding locked makes a hinge. Angular limits of -45 to 45
        // degrees about Z give freeAngular {2}, so both frames are turned to bring X onto Z and
        // the limits are read from component 2.
        if (!springs && freeLinear.empty() && freeAngular.size() == 1)
        {
            const int axis = freeAngular[0];
            joint = world.createJoint(Type::REVOLUTE, false, bodyA, alongX(frameA, axis), bodyB,
                                      alongX(frameB, axis));
            // The cast also gives null for a null joint, so a failed creation passes through here
            // and is reported after the branches.
            if (auto* hinge = dynamic_cast<dynamics::DynamicsRevoluteJoint*>(joint))
                hinge->setAngularLimit(float(limits.angularMin[axis]), float(limits.angularMax[axis]));
        }
        else if (!springs && freeAngular.empty() && freeLinear.size() == 1)
        {
            // The mirror case: one free sliding axis with all turning locked.
            const int axis = freeLinear[0];
            joint = world.createJoint(Type::PRISMATIC, false, bodyA, alongX(frameA, axis), bodyB,
                                      alongX(frameB, axis));
            if (auto* slider = dynamic_cast<dynamics::DynamicsPrismaticJoint*>(joint))
                slider->setLinearLimit(float(limits.linearMin[axis]), float(limits.linearMax[axis]));
        }
        else
        {
            // Takes everything else: springs, several free axes, or none at all, where equal
            // limits on all six axes hold the bodies together. The frames are not turned, because
            // this joint receives the limits of all three axes in their own order.
            joint = world.createJoint(Type::D6, springs, bodyA, gmtl::Matrix44f(frameA), bodyB,
                                      gmtl::Matrix44f(frameB));
            if (auto* d6 = dynamic_cast<dynamics::DynamicsD6Joint*>(joint))
            {
                d6->setLinearLimit(gmtl::Vec3f(limits.linearMin), gmtl::Vec3f(limits.linearMax));
                d6->setAngularLimit(gmtl::Vec3f(limits.angularMin), gmtl::Vec3f(limits.angularMax));
                if (springs)
                {
                    // The document's single stiffness and damping apply alike to all three axes.
                    const float ls = float(linearStiffness), as = float(angularStiffness);
                    const float ld = float(springValue(spring, "linear", "damping"));
                    const float ad = float(springValue(spring, "angular", "damping"));
                    d6->setTranslationalSpringStiffness(gmtl::Vec3f(ls, ls, ls));
                    d6->setRotationalSpringStiffness(gmtl::Vec3f(as, as, as));
                    d6->setTranslationalSpringDamping(gmtl::Vec3f(ld, ld, ld));
                    d6->setRotationalSpringDamping(gmtl::Vec3f(ad, ad, ad));
                }
            }
        }
        if (!joint)
            fail(&constraint, "cannot be made into a joint");
        // Without this element the joint keeps the setting it was created with; only "true"
        // changes it.
        const XmlElement* interpenetrate = common ? common->child("interpenetrate") : nullptr;
        if (interpenetrate && interpenetrate->text.find("true") != std::string::npos)
            joint->setInterpenetrationAllowed(true);
        return joint;
    }

    const XmlElement& root;
    dynamics::DynamicsWorld& world;
    gmtl::Matrix44d placement;
    std::map<std::string, const XmlElement*> nodes, models, geometries;
};

} // namespace

ColladaConverter::ColladaConverter(dynamics::DynamicsWorld* world) : world(world) {}

// The lists hold plain pointers, so bodies and joints already loaded outlive the converter.
ColladaConverter::~ColladaConverter() = default;

// The identity leaves the model where its own scene puts it.
gmtl::Matrix44d ColladaConverter::getPlacement() const
{
    return gmtl::Matrix44d();
}

bool ColladaConverter::load(const char* path)
{
    // The mutex is declared before the lock so that it is released before it is destroyed. The
    // lock is held to the end, covering the parse, the build and the growth of keptShapes.
    ColladaMutex mutex;
    std::lock_guard<ColladaMutex> lock(mutex);
    // A std::string must not be built from a null pointer, so a null path becomes an empty name.
    const std::string file = path ? path : "";
    std::string why;
    std::unique_ptr<XmlElement> root = XmlElement::parseFile(file, why);
    if (!root)
    {
        QUORVIS_LOG(dynamicsLog, LEVEL_ERROR, "Cannot read the physics model " << file << ": it " << why);
        return false;
    }
    if (root->name != "COLLADA")
    {
        QUORVIS_LOG(dynamicsLog, LEVEL_ERROR, "The physics model " << file << " is not a COLLADA document");
        return false;
    }
    // Checked only after the file has been read, so an unreadable or foreign file is reported even
    // without a world.
    if (!world)
        return false;

    // Collected apart from the members, so a failed load leaves the results of earlier ones
    // untouched.
    std::vector<std::pair<dynamics::DynamicsBody*, std::string>> newBodies;
    std::vector<std::pair<dynamics::DynamicsJoint*, std::string>> newJoints;
    std::vector<std::unique_ptr<dynamics::DynamicsCollisionShape>> newShapes;
    try
    {
        ModelReader(*root, *world, getPlacement()).read(newBodies, newJoints, newShapes);
    }
    catch (const LoadError& error)
    {
        QUORVIS_LOG(dynamicsLog, LEVEL_ERROR,
                    "The physics model " << file << ": element " << error.element->name << " at line "
                                         << error.element->line << " " << error.problem
                                         << "; nothing is loaded");
        // Joints go before the bodies they connect. The shapes go last, when newShapes is
        // destroyed on return and no body uses them any more.
        for (auto& [joint, name] : newJoints)
            delete joint;
        for (auto& [body, name] : newBodies)
            delete body;
        return false;
    }
    // A further load appends, so indices handed out before still name the same bodies and joints.
    bodies.insert(bodies.end(), newBodies.begin(), newBodies.end());
    constraints.insert(constraints.end(), newJoints.begin(), newJoints.end());
    // Without this move the shapes would be deleted on return while the new bodies still use them.
    for (auto& shape : newShapes)
        keptShapes().push_back(std::move(shape));
    return true;
}

int ColladaConverter::getNumRigidBodies() const
{
    return static_cast<int>(bodies.size());
}

dynamics::DynamicsBody* ColladaConverter::getRigidBody(int index) const
{
    // An index outside the list throws std::out_of_range. That includes negative ones, which the
    // cast turns into huge values.
    return bodies.at(static_cast<std::size_t>(index)).first;
}

// Searches the list by pointer; a null body or one from elsewhere gives an empty string.
std::string ColladaConverter::getName(dynamics::DynamicsBody* body) const
{
    for (const auto& [candidate, name] : bodies)
        if (candidate == body)
            return name;
    return std::string();
}

// Disabled constraints are not counted, so an index here need not match the position in the
// document.
int ColladaConverter::getNumConstraints() const
{
    return static_cast<int>(constraints.size());
}

dynamics::DynamicsJoint* ColladaConverter::getConstraint(int index) const
{
    return constraints.at(static_cast<std::size_t>(index)).first;
}

// The reference points into the list, which a later load may enlarge; copy the name to keep it
// beyond that.
const std::string& ColladaConverter::getConstraintName(int index) const
{
    return constraints.at(static_cast<std::size_t>(index)).second;
}

} // namespace quorvis::dynamics_utils
