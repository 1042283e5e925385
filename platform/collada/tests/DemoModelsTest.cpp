// The demo vehicles: the committed files are what their generator writes, OSG sees a named transform for
// every body, and our reader finds the bodies, masses, shapes and hinges the generator describes.
#include "platform/collada/ColladaJointPlan.h"
#include "platform/collada/ColladaReader.h"

#include "platform/collada/tests/ColladaTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <tuple>

namespace quorvis::dynamics_utils::test
{
namespace
{

// Radians per degree: 90 * degree is about 1.5708.
constexpr double degree = 3.14159265358979323846 / 180.0;
const char* const vehicles[] = {"Excavator", "Tank"};

std::string environment(const char* name)
{
    // getenv gives null for an unset variable, which must not reach the string constructor; such a
    // variable reads as empty.
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string sourceDir()
{
    return environment("QUORVIS_SOURCE_DIR");
}

// The committed folder and the generator's output share this layout: folder "out" and vehicle
// "Tank" give "out/Tank/Tank.dae".
std::string modelPath(const std::string& folder, const std::string& vehicle)
{
    return folder + "/" + vehicle + "/" + vehicle + ".dae";
}

// Single quotes keep the shell from splitting at spaces or expanding characters such as $. The
// text itself must not contain a single quote.
std::string quotedArgument(const std::string& text)
{
    return "'" + text + "'";
}

// The standard output of a command that must succeed.
std::string run(const std::string& command)
{
    // The deleter closes the pipe if reading throws, for instance when the output string cannot
    // grow.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return std::string();
    std::string output;
    char buffer[4096];
    // The buffer is not null-terminated, so exactly the n bytes read are appended.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
        output.append(buffer, n);
    // Releasing the pointer first prevents a second close by the deleter. pclose waits for the
    // command and gives its status; a status other than 0 fails the test, but the output is still
    // returned.
    const int status = pclose(pipe.release());
    EXPECT_EQ(status, 0) << command;
    return output;
}

// Gives only the quoted interpreter and script; callers append their options after a space.
std::string generator()
{
    return quotedArgument(environment("QUORVIS_PYTHON")) + " " +
           quotedArgument(sourceDir() + "/assets/tools/make_physics_models.py");
}

// A file that cannot be opened reads as an empty string, so a caller that needs the file has to
// check for that.
std::string contents(const std::string& path)
{
    std::ifstream input(path, std::ios::binary);
    std::ostringstream text;
    text << input.rdbuf();
    return text.str();
}

// For a free hinge lower and upper are never set, so check free before reading them.
struct Hinge
{
    std::string parent, child;
    int axis;
    bool free;
    double lower, upper; // degrees
    double drive;        // maximum motor impulse, 0 for none
};

struct Description
{
    std::map<std::string, std::pair<double, std::size_t>> bodies; // mass, shape count
    // The map sorts by name, so the generator's own order is kept here for the comparison by index
    // with the reader's bodies.
    std::vector<std::string> bodyOrder;
    std::map<std::string, Hinge> hinges;
};

// Parses one item per line. With made-up values, "body Tank hull 900 3" stores mass 900 and 3
// shapes, and "hinge Tank h hull gun 1 -10 20 50" stores axis 1, limits -10 and 20 and drive 50.
std::map<std::string, Description> describe()
{
    std::map<std::string, Description> result;
    std::istringstream lines(run(generator() + " --describe"));
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream words(line);
        std::string kind, vehicle, name;
        words >> kind >> vehicle >> name;
        Description& d = result[vehicle];
        if (kind == "body")
        {
            double mass = 0;
            std::size_t shapes = 0;
            words >> mass >> shapes;
            d.bodies[name] = {mass, shapes};
            d.bodyOrder.push_back(name);
        }
        else if (kind == "hinge")
        {
            Hinge h;
            std::string lower;
            words >> h.parent >> h.child >> h.axis >> lower;
            // The lower limit is read as text because it may be the word "free". Then no upper
            // limit follows and the next word is already the drive, as in "0 free 50".
            h.free = lower == "free";
            if (!h.free)
            {
                h.lower = std::stod(lower);
                words >> h.upper;
            }
            words >> h.drive;
            d.hinges[name] = h;
        }
    }
    return result;
}

TEST(DemoModelsTest, CommittedModelsAreWhatTheGeneratorWrites)
{
    ScratchFolder folder;
    run(generator() + " --output " + quotedArgument(folder.path("")));
    for (const char* vehicle : vehicles)
    {
        SCOPED_TRACE(vehicle);
        const std::string committed =
            contents(modelPath(sourceDir() + "/assets/visualizers/models/physics", vehicle));
        // Two missing files would both read as empty and compare equal, so an empty committed file
        // has to stop the test first.
        ASSERT_FALSE(committed.empty());
        // Comparing inside EXPECT_TRUE keeps a failure from printing both files in full.
        EXPECT_TRUE(committed == contents(modelPath(folder.path(""), vehicle)))
            << "run assets/tools/make_physics_models.py and commit its output";
    }
}

// The vehicle plug-in takes the top group's second child as the vehicle's transform and then looks for
// one named matrix transform per body; OSG's reader must give exactly that.
TEST(DemoModelsTest, OsgReadsANamedTransformForEveryBody)
{
    const std::map<std::string, Description> described = describe();
    ScratchFolder folder;
    for (const char* vehicle : vehicles)
    {
        SCOPED_TRACE(vehicle);
        const std::string converted = folder.path(std::string(vehicle) + ".osgt");
        // The optimizer is off because it may merge or remove nodes, and the test needs the graph
        // as it was read. The converter's messages are discarded, but run still checks its exit
        // status.
        run("OSG_OPTIMIZER=OFF " + quotedArgument(environment("QUORVIS_OSGCONV")) + " " +
            quotedArgument(modelPath(sourceDir() + "/assets/visualizers/models/physics", vehicle)) + " " +
            quotedArgument(converted) + " > /dev/null 2>&1");
        // Each object's class with its name, and the depth at which it opens.
        std::vector<std::tuple<std::string, std::string, int>> objects;
        std::istringstream lines(contents(converted));
        int depth = 0;
        for (std::string line; std::getline(lines, line);)
        {
            const std::string::size_type start = line.find_first_not_of(' ');
            if (start == std::string::npos)
                continue;
            // If no space follows, find gives npos and substr simply takes the rest of the line.
            const std::string word = line.substr(start, line.find(' ', start) - start);
            // An object is stored with the depth before its own brace is counted, so the first one
            // has depth 0. A Name line goes to the object opened last, and only if that has no
            // name yet.
            if (word.rfind("osg::", 0) == 0 && line.find('{') != std::string::npos)
                objects.emplace_back(word, "", depth);
            else if (word == "Name" && !objects.empty() && std::get<1>(objects.back()).empty())
                std::get<1>(objects.back()) =
                    line.substr(line.find('"') + 1, line.rfind('"') - line.find('"') - 1);
            for (const char c : line)
                depth += c == '{' ? 1 : c == '}' ? -1 : 0;
        }
        ASSERT_FALSE(objects.empty());
        EXPECT_EQ(std::get<0>(objects[0]), "osg::Group");
        std::vector<std::string> topChildren;
        // A child opens two braces below its parent, one for the parent and one for its Children
        // block: with the top group at 0, its children are at 2. Other objects, such as state
        // sets, can open at that depth too, hence the check of the type.
        for (const auto& [type, name, at] : objects)
            if (at == std::get<2>(objects[0]) + 2 && (type == "osg::Group" || type == "osg::MatrixTransform"))
                topChildren.push_back(type);
        ASSERT_GE(topChildren.size(), 2u);
        EXPECT_EQ(topChildren[1], "osg::MatrixTransform");
        for (const std::string& body : described.at(vehicle).bodyOrder)
        {
            // Type and name must match on the same object; a plain group with the body's name does
            // not count.
            const bool found = std::any_of(objects.begin(), objects.end(),
                                           [&](const auto& object) {
                                               return std::get<0>(object) == "osg::MatrixTransform" &&
                                                      std::get<1>(object) == body;
                                           });
            EXPECT_TRUE(found) << "no matrix transform named " << body;
        }
    }
}

TEST(DemoModelsTest, ReaderFindsTheBodiesMassesShapesAndHingesTheGeneratorWrote)
{
    const std::map<std::string, Description> described = describe();
    for (const char* vehicle : vehicles)
    {
        SCOPED_TRACE(vehicle);
        const Description& d = described.at(vehicle);
        ColladaScene scene;
        // The recorder has to exist before the read to catch its warnings, and a new one per
        // vehicle keeps their messages apart.
        LogRecorder log;
        ASSERT_TRUE(ColladaReader::read(
            modelPath(sourceDir() + "/assets/visualizers/models/physics", vehicle), scene));
        EXPECT_TRUE(log.at(logging::LEVEL_WARN).empty()) << "the demo files read without warnings";

        // The sizes must agree before the loop indexes both lists. Bodies are compared position by
        // position, so their order counts as well as their names.
        ASSERT_EQ(scene.bodies.size(), d.bodyOrder.size());
        for (std::size_t i = 0; i < scene.bodies.size(); ++i)
        {
            const ColladaBody& body = scene.bodies[i];
            EXPECT_EQ(body.name, d.bodyOrder[i]);
            // The reader holds masses as float, so the described double is narrowed before
            // comparing.
            EXPECT_FLOAT_EQ(body.mass, float(d.bodies.at(body.name).first)) << body.name;
            EXPECT_EQ(body.shapes.size(), d.bodies.at(body.name).second) << body.name;
        }
        ASSERT_EQ(scene.constraints.size(), d.hinges.size());
        for (const ColladaConstraint& constraint : scene.constraints)
        {
            SCOPED_TRACE(constraint.name);
            // Stops at an unknown hinge name, for which the at() below would throw.
            ASSERT_EQ(d.hinges.count(constraint.name), 1u);
            const Hinge& hinge = d.hinges.at(constraint.name);
            EXPECT_EQ(scene.bodies[constraint.bodyA].name, hinge.parent);
            EXPECT_EQ(scene.bodies[constraint.bodyB].name, hinge.child);
            EXPECT_TRUE(constraint.interpenetrate);
            // The plan is derived from the constraint alone and has to find a hinge about the
            // described axis.
            const ColladaJointPlan plan(constraint);
            EXPECT_EQ(plan.type, dynamics::DynamicsJointType::REVOLUTE);
            EXPECT_EQ(plan.freeAxis, hinge.axis);
            EXPECT_FLOAT_EQ(constraint.motorImpulse, float(hinge.drive));
            const float lower = constraint.angularLower[unsigned(hinge.axis)];
            const float upper = constraint.angularUpper[unsigned(hinge.axis)];
            // A free hinge shows as crossed limits, lower above upper. Skipping the rest also
            // avoids the described limits, which are unset here.
            if (hinge.free)
            {
                EXPECT_GT(lower, upper);
                continue;
            }
            // The generator describes degrees and the reader gives radians: -10 becomes about
            // -0.1745. The tolerance covers float rounding.
            EXPECT_NEAR(lower, hinge.lower * degree, 1e-5);
            EXPECT_NEAR(upper, hinge.upper * degree, 1e-5);
            EXPECT_LT(lower, upper) << "hinge controllers clamp only between limits in order";
        }
    }
    // The digging component takes the bucket's first six shapes as boxes.
    ColladaScene excavator;
    ASSERT_TRUE(ColladaReader::read(
        modelPath(sourceDir() + "/assets/visualizers/models/physics", "Excavator"), excavator));
    for (const ColladaBody& body : excavator.bodies)
    {
        if (body.name != "bucket")
            continue;
        // Every shape of the bucket is checked, so one added after the sixth has to be a box too.
        for (const ColladaShape& shape : body.shapes)
            EXPECT_EQ(shape.geometry->getType(), dynamics::DynamicsShapeType::BOX);
    }
}

} // namespace
} // namespace quorvis::dynamics_utils::test
