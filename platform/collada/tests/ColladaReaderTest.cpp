/*
 * Writes small COLLADA documents to a scratch folder, has ColladaReader::read turn them into a
 * ColladaScene, and checks the scene. The good documents cover shapes, the placing of bodies on
 * nodes, and constraints with their units and references. The bad ones must make read() return
 * false, leave the scene empty and log one error that names the file. Bodies are checked by index,
 * because constraints refer to them by their position in the scene.
 */
#include "platform/collada/ColladaReader.h"

#include "platform/collada/tests/ColladaTestSupport.h"
#include "platform/gmtl/Generate.h"
#include "platform/gmtl/MatrixOps.h"
#include "platform/gmtl/Xforms.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quorvis::dynamics_utils::test
{
namespace
{

constexpr float tolerance = 1e-5f;
// Radians in one degree: the documents give angles in degrees and the scene holds radians.
constexpr double degree = 3.14159265358979323846 / 180.0;

// Maps a point from the local frame of m to the frame around it; the origin gives the position,
// and a unit point shows the rotation too.
gmtl::Point3d place(const gmtl::Matrix44d& m, double x, double y, double z)
{
    return m * gmtl::Point3d(x, y, z);
}

void expectNear(const gmtl::Point3d& actual, double x, double y, double z)
{
    EXPECT_NEAR(actual[0], x, tolerance);
    EXPECT_NEAR(actual[1], y, tolerance);
    EXPECT_NEAR(actual[2], z, tolerance);
}

// A failed read is recorded but does not stop the caller, because the ASSERT macros cannot be used
// in a function that returns a value. Callers therefore assert the sizes before they index.
ColladaScene readOrFail(const ScratchFolder& folder, const std::string& text)
{
    ColladaScene scene;
    EXPECT_TRUE(ColladaReader::read(folder.write("model.dae", text), scene));
    return scene;
}

TEST(ColladaReaderTest, ReadsEveryShapeKindInFileOrderWithItsTransform)
{
    // The hull has no points of its own and names the other geometry. To find them the reader must
    // go from the vertices to the source and through its accessor to the array, where 12 numbers
    // at stride 3 make 4 points.
    const std::string mesh =
        "<library_geometries>"
        "<geometry id=\"points\"><mesh><source id=\"points-positions\">"
        "<float_array id=\"points-array\" count=\"12\">0 0 0 1 0 0 0 1 0 0 0 1</float_array>"
        "<technique_common><accessor source=\"#points-array\" count=\"4\" stride=\"3\"/></technique_common>"
        "</source><vertices id=\"points-vertices\"><input semantic=\"POSITION\" "
        "source=\"#points-positions\"/>"
        "</vertices></mesh></geometry>"
        "<geometry id=\"hull\"><convex_mesh convex_hull_of=\"#points\"/></geometry>"
        "</library_geometries>";
    // The body is not dynamic because it carries a plane, which the reader accepts on static
    // bodies only. The cylinder's two radii are equal, so it is round and may be read.
    const std::string shapes =
        "<dynamic>false</dynamic>" + boxShape(1, 2, 3) +
        "<shape><sphere><radius>0.5</radius></sphere><translate>1 2 3</translate>"
        "<rotate>0 0 1 90</rotate></shape>"
        "<shape><cylinder><height>2</height><radius>0.25 0.25</radius></cylinder></shape>"
        "<shape><capsule><height>1</height><radius>0.5</radius></capsule></shape>"
        "<shape><instance_geometry url=\"#hull\"/></shape>"
        "<shape><plane><equation>0 0 2 -4</equation></plane></shape>";
    ScratchFolder folder;
    const ColladaScene scene = readOrFail(
        folder, colladaDocument(rigidBody("b", shapes), node("n", ""), instanceBody("b", "n"), mesh));
    ASSERT_EQ(scene.bodies.size(), 1u);
    const std::vector<ColladaShape>& s = scene.bodies[0].shapes;
    ASSERT_EQ(s.size(), 6u);

    // These casts are to references, so a shape of the wrong kind throws and fails the test.
    const auto& box = dynamic_cast<const dynamics::BoxGeom&>(*s[0].geometry);
    // The document gives half extents already, so the numbers come through without halving.
    EXPECT_EQ(box.halfExtents, gmtl::Vec3f(1, 2, 3));
    EXPECT_EQ(s[0].transform.mState, gmtl::Matrix44f::IDENTITY)
        << "an untransformed shape stays the identity";

    EXPECT_FLOAT_EQ(dynamic_cast<const dynamics::SphereGeom&>(*s[1].geometry).radius, 0.5f);
    // translate then rotate: the shape's +X lands on the body's +Y, offset by (1, 2, 3).
    const gmtl::Matrix44d sphereFrame(s[1].transform);
    // The turn takes (1, 0, 0) to (0, 1, 0), and the shift then gives (1, 3, 3). Applied the other
    // way round, the result would be (-2, 2, 3).
    expectNear(place(sphereFrame, 1, 0, 0), 1, 3, 3);

    const auto& cylinder = dynamic_cast<const dynamics::CylinderGeom&>(*s[2].geometry);
    EXPECT_FLOAT_EQ(cylinder.radius, 0.25f);
    // The file gives the full height of 2, and the geometry holds half of it.
    EXPECT_FLOAT_EQ(cylinder.halfHeight, 1.0f);

    // The capsule's hull reaches radius + half height along Y and the radius across it.
    const auto& capsule = dynamic_cast<const dynamics::ConvexHullGeom&>(*s[3].geometry);
    // A capsule arrives as a set of hull points, so its size is measured from the points. The
    // file's height of 1 leaves out the round ends: the top is at 0.5 + 0.5 = 1.
    float top = 0, side = 0;
    for (const gmtl::Vec3f& p : capsule.points)
    {
        top = std::max(top, p[1]);
        side = std::max(side, std::hypot(p[0], p[2]));
    }
    EXPECT_NEAR(top, 1.0f, tolerance);
    EXPECT_NEAR(side, 0.5f, tolerance);

    const auto& hull = dynamic_cast<const dynamics::ConvexHullGeom&>(*s[4].geometry);
    // Asserted first because the next line reads the fourth point, which must be the last one in
    // the file's array.
    ASSERT_EQ(hull.points.size(), 4u);
    EXPECT_EQ(hull.points[3], gmtl::Vec3f(0, 0, 1));

    // 2z - 4 = 0 is the plane z = 2 facing up.
    const auto& plane = dynamic_cast<const dynamics::PlaneGeom&>(*s[5].geometry);
    // The equation's normal (0, 0, 2) is scaled to length 1, which also halves the offset from 4
    // to 2. The geometry holds just the normal; the offset goes into the shape's transform.
    EXPECT_EQ(plane.normal, gmtl::Vec3f(0, 0, 1));
    expectNear(place(gmtl::Matrix44d(s[5].transform), 0, 0, 0), 0, 0, 2);
}

TEST(ColladaReaderTest, PlacesBodiesOnTheirNodesInPhysicsSceneOrder)
{
    const std::string material =
        "<library_physics_materials><physics_material id=\"steel\"><technique_common>"
        "<dynamic_friction>0.7</dynamic_friction><restitution>0.1</restitution>"
        "</technique_common></physics_material></library_physics_materials>";
    // The three bodies cover the ways to get a mass: given on the body, given but overruled by
    // dynamic being false, and added up from the shapes. Only the first has a material, and it
    // names it by reference.
    const std::string bodies =
        rigidBody("heavy",
                  "<mass>120</mass><instance_physics_material url=\"#steel\"/>" + boxShape(1, 1, 1)) +
        rigidBody("fixed", "<dynamic>false</dynamic><mass>50</mass>" + boxShape(1, 1, 1)) +
        rigidBody("parts", "<shape><mass>2</mass><sphere><radius>1</radius></sphere></shape>"
                           "<shape><mass>3</mass><sphere><radius>1</radius></sphere></shape>");
    // The child node sits 2 m along its parent's X, which is turned onto Y and lifted by 5 m.
    const std::string nodes = node("base", "<translate>0 0 5</translate><rotate>0 0 1 90</rotate>",
                                   node("child", "<translate>2 0 0</translate>")) +
                              "<node id=\"plain\"><matrix>1 0 0 10 0 1 0 20 0 0 1 30 0 0 0 1</matrix></node>";
    ScratchFolder folder;
    // The instances are listed in an order that matches neither the rigid bodies nor the nodes, so
    // the indices below can only come from the physics scene.
    const ColladaScene scene =
        readOrFail(folder, colladaDocument(bodies, nodes,
                                           instanceBody("parts", "plain") + instanceBody("heavy", "child") +
                                               instanceBody("fixed", "base"),
                                           material));
    ASSERT_EQ(scene.bodies.size(), 3u);

    EXPECT_EQ(scene.bodies[0].name, "plain") << "a node without a name is known by its id";
    EXPECT_FLOAT_EQ(scene.bodies[0].mass, 5.0f) << "without a body mass the shapes' masses add up";
    // This node is placed by a matrix written row by row, so the shift is the fourth number of
    // each row.
    expectNear(place(scene.bodies[0].transform, 0, 0, 0), 10, 20, 30);

    EXPECT_EQ(scene.bodies[1].name, "child");
    EXPECT_FLOAT_EQ(scene.bodies[1].mass, 120.0f);
    // The child's (2, 0, 0) becomes (0, 2, 0) through the parent's turn and (0, 2, 5) through its
    // lift. The next line moves 1 along the body's own X and ends on Y, so the turn is inherited
    // too.
    expectNear(place(scene.bodies[1].transform, 0, 0, 0), 0, 2, 5);
    expectNear(place(scene.bodies[1].transform, 1, 0, 0), 0, 3, 5);
    EXPECT_TRUE(scene.bodies[1].hasFriction);
    EXPECT_FLOAT_EQ(scene.bodies[1].friction, 0.7f);
    EXPECT_FLOAT_EQ(scene.bodies[1].restitution, 0.1f);

    EXPECT_EQ(scene.bodies[2].name, "base");
    // The mass of 50 in the document is ignored; zero is how the scene marks a static body.
    EXPECT_FLOAT_EQ(scene.bodies[2].mass, 0.0f) << "a body that is not dynamic is static";
    // Without a material the flag stays false, so a user of the scene can tell "not given" from a
    // friction of zero.
    EXPECT_FALSE(scene.bodies[2].hasFriction);
}

TEST(ColladaReaderTest, ReadsConstraintFramesLimitsAndSprings)
{
    // The body called spare gets no instance, so a constraint on it has nothing to hold.
    const std::string bodies = rigidBody("a", boxShape(1, 1, 1)) + rigidBody("b", boxShape(1, 1, 1)) +
                               rigidBody("spare", boxShape(1, 1, 1));
    // Body references come in four forms here: "#a", "./b", "model/b" and a plain "a". All must
    // lead to the same two bodies.
    const std::string constraints =
        constraint("hinge", "#a", "./b",
                   "<interpenetrate>true</interpenetrate><limits>"
                   "<swing_cone_and_twist><min>-30 0 -INF</min><max>45 0 INF</max></swing_cone_and_twist>"
                   "<linear><min>0 -0.5 0</min><max>0 0.5 0</max></linear></limits>"
                   "<spring><angular><stiffness>10</stiffness><damping>2</damping>"
                   "<target_value>90</target_value></angular></spring>",
                   "<translate>1 0 0</translate>", "<rotate>0 1 0 90</rotate>") +
        constraint("fixed", "model/b", "a", "") + constraint("off", "a", "b", "<enabled>false</enabled>") +
        constraint("unplaced", "a", "spare", "");
    ScratchFolder folder;
    const ColladaScene scene =
        readOrFail(folder, colladaDocument(bodies + constraints, node("na", "") + node("nb", ""),
                                           instanceBody("a", "na") + instanceBody("b", "nb")));
    ASSERT_EQ(scene.constraints.size(), 2u)
        << "disabled constraints and those on unplaced bodies are left out";

    const ColladaConstraint& hinge = scene.constraints[0];
    EXPECT_EQ(hinge.name, "hinge");
    // These are indices into scene.bodies, which follows the order of the instances.
    EXPECT_EQ(hinge.bodyA, 0u);
    EXPECT_EQ(hinge.bodyB, 1u);
    EXPECT_TRUE(hinge.interpenetrate);
    EXPECT_NEAR(hinge.angularLower[0], -30 * degree, tolerance);
    EXPECT_NEAR(hinge.angularUpper[0], 45 * degree, tolerance);
    // An infinite range is stored as a lower limit above the upper one, the same sign of a free
    // axis that the joint plan reads. Just the order is checked, since the values themselves carry
    // no meaning.
    EXPECT_GT(hinge.angularLower[2], hinge.angularUpper[2]) << "an unbounded axis is free";
    // The Y range is 0 to 0, which locks that axis, so it has to be exactly zero.
    EXPECT_EQ(hinge.angularLower[1], 0.0f);
    EXPECT_FLOAT_EQ(hinge.linearLower[1], -0.5f);
    EXPECT_FLOAT_EQ(hinge.linearUpper[1], 0.5f);
    EXPECT_FLOAT_EQ(hinge.angularStiffness, 10.0f);
    EXPECT_FLOAT_EQ(hinge.angularDamping, 2.0f);
    // The angular target is an angle and is converted like the limits, while stiffness and damping
    // above come through as written.
    EXPECT_NEAR(hinge.angularTarget, 90 * degree, tolerance);
    expectNear(place(gmtl::Matrix44d(hinge.frameA), 0, 0, 0), 1, 0, 0);
    // Frame B has a quarter turn about Y and no shift, so its Z axis ends up on the body's X.
    expectNear(place(gmtl::Matrix44d(hinge.frameB), 0, 0, 1), 1, 0, 0);

    // The attachments are given in reverse here, b and then a, and the indices must keep that
    // order. Without limits both angular vectors stay zero, so the joint is locked.
    const ColladaConstraint& fixed = scene.constraints[1];
    EXPECT_EQ(fixed.bodyA, 1u);
    EXPECT_EQ(fixed.bodyB, 0u);
    EXPECT_FALSE(fixed.interpenetrate);
    EXPECT_EQ(fixed.angularLower, gmtl::Vec3f());
    EXPECT_EQ(fixed.angularUpper, gmtl::Vec3f());
}

// A document that must be refused and the reason expected in the log. The text is a std::string
// because the helpers put it together at run time.
struct BadInput
{
    const char* label;
    std::string text;
    const char* expected; // part of the one ERROR message, besides the file's path
};

std::vector<BadInput> badInputs()
{
    const std::string two = node("n", "") + node("m", "");
    // Wraps the given content in one rigid body placed on one node, so that the fault under test
    // is the sole one in the document.
    const auto one = [](const std::string& shapes, const std::string& extra = "")
    { return colladaDocument(rigidBody("b", shapes) + extra, node("n", ""), instanceBody("b", "n")); };
    // Each row breaks one rule, since a second fault could change which message is logged. Some
    // depend on what is left out: the moving plane has a mass and no false dynamic flag, so its
    // body is not static. In the self-attached constraint "b" and "#b" are two spellings of one
    // body. The radii 1 and 2 are refused because they differ, not because there are two.
    return {
        {"not xml", "<COLLADA><unclosed></COLLADA>", "not well-formed XML"},
        {"not collada", "<?xml version=\"1.0\"?><scene/>", "not a COLLADA document"},
        {"body without shapes", one("<mass>1</mass>"), "rigid_body \"b\" has no shape"},
        {"zero box extent", one(boxShape(1, 0, 1)), "half_extents must be positive"},
        {"negative extent", one(boxShape(1, 1, -2)), "half_extents must be positive"},
        {"not a number", one("<shape><box><half_extents>1 nan 1</half_extents></box></shape>"), "\"nan\""},
        {"too few numbers", one("<shape><box><half_extents>1 1</half_extents></box></shape>"),
         "needs 3 numbers"},
        {"zero radius", one("<shape><sphere><radius>0</radius></sphere></shape>"), "radius must be positive"},
        {"flat cylinder", one("<shape><cylinder><height>0</height><radius>1</radius></cylinder></shape>"),
         "height must be positive"},
        {"elliptical capsule",
         one("<shape><capsule><height>1</height><radius>1 2</radius></capsule></shape>"), "elliptical"},
        {"tapered shape", one("<shape><tapered_capsule/></shape>"), "(tapered_capsule) is not supported"},
        {"negative mass", one("<mass>-3</mass>" + boxShape(1, 1, 1)), "mass may not be negative"},
        {"missing body in constraint",
         colladaDocument(rigidBody("b", boxShape(1, 1, 1)) + rigidBody("c", boxShape(1, 1, 1)) +
                             constraint("joint", "b", "ghost", ""),
                         two, instanceBody("b", "n") + instanceBody("c", "m")),
         "rigid_constraint \"joint\" attachment names rigid_body \"ghost\""},
        {"constraint on one body",
         colladaDocument(rigidBody("b", boxShape(1, 1, 1)) + constraint("loop", "b", "#b", ""), two,
                         instanceBody("b", "n")),
         "attaches a body to itself"},
        {"instance of a missing body",
         colladaDocument(rigidBody("b", boxShape(1, 1, 1)), two, instanceBody("x", "n")),
         "instance_rigid_body body \"x\""},
        {"instance on a missing node",
         colladaDocument(rigidBody("b", boxShape(1, 1, 1)), two, instanceBody("b", "q")),
         "target \"#q\" names no node"},
        {"bad boolean", one("<dynamic>maybe</dynamic>" + boxShape(1, 1, 1)), "not true or false"},
        {"zero rotation axis", one(boxShape(1, 1, 1, "<rotate>0 0 0 45</rotate>")), "zero axis"},
        {"moving plane", one("<mass>1</mass><shape><plane><equation>0 0 1 0</equation></plane></shape>"),
         "only static bodies"},
        {"scaled shape", one(boxShape(1, 1, 1, "<scale>2 2 2</scale>")),
         "only translate and rotate may place it"},
    };
}

TEST(ColladaReaderTest, RefusesBadInputWithOneMessageNamingFileAndElement)
{
    ScratchFolder folder;
    for (const BadInput& bad : badInputs())
    {
        SCOPED_TRACE(bad.label);
        // The same file name is written again for each row, so the recorder and the scene are made
        // anew to keep rows apart.
        const std::string file = folder.write("bad.dae", bad.text);
        // Has to exist before read() is called in order to catch its message.
        LogRecorder log;
        ColladaScene scene;
        // The scene starts with one body in it, so an empty scene afterwards proves that read()
        // cleared it and did not just leave it alone.
        scene.bodies.resize(1);
        EXPECT_FALSE(ColladaReader::read(file, scene));
        EXPECT_TRUE(scene.bodies.empty() && scene.constraints.empty()) << "nothing is half read";
        const std::vector<LogRecorder::Entry> errors = log.at(logging::LEVEL_ERROR);
        ASSERT_EQ(errors.size(), 1u);
        // rfind() from position 0 can match at the very start only, so this checks that the
        // message begins with the file's path.
        EXPECT_EQ(errors[0].message.rfind(file + ": ", 0), 0u) << errors[0].message;
        EXPECT_NE(errors[0].message.find(bad.expected), std::string::npos) << errors[0].message;
    }
}

TEST(ColladaReaderTest, AMissingFileIsRefusedByName)
{
    ScratchFolder folder;
    LogRecorder log;
    ColladaScene scene;
    // path() gives a name in the scratch folder, and nothing has been written under it.
    EXPECT_FALSE(ColladaReader::read(folder.path("absent.dae"), scene));
    ASSERT_EQ(log.at(logging::LEVEL_ERROR).size(), 1u);
    // The whole message is compared here, as the path and the reason are all it may hold.
    EXPECT_EQ(log.at(logging::LEVEL_ERROR)[0].message, folder.path("absent.dae") + ": cannot be opened");
}

} // namespace
} // namespace quorvis::dynamics_utils::test
