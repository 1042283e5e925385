// Reading the demo excavator's physics against bare XML parsing, and loading it into the physics back end
// against making the same bodies and joints by hand.
#include "bench/common/RatioReporter.h"
#include "dynamics/DynamicsBody.h"
#include "dynamics/DynamicsBodyFunctor.h"
#include "dynamics/DynamicsJoint.h"
#include "dynamics/DynamicsWorld.h"
#include "platform/collada/ColladaJointPlan.h"
#include "platform/collada/ColladaModelLoader.h"
#include "platform/collada/ColladaReader.h"
#include "platform/dynamics_utils/DynamicsApiLoader.h"
#include "platform/gmtl/MatrixOps.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace quorvis::dynamics_utils::bench
{
namespace
{

const std::string excavator = std::string(QUORVIS_DEMO_MODELS) + "/Excavator/Excavator.dae";

dynamics::DynamicsWorld& world()
{
    // Both load cases share this one world, made on first use, so each pass must take out what it
    // put in.
    static std::unique_ptr<dynamics::DynamicsWorld> instance(
        DynamicsApiLoader::createDynamicsWorld("quorvis_dynamics_bullet", 0.0f, 0.0f, 0.0f));
    // Stops with an exception when no world could be made, before the null pointer is
    // dereferenced.
    if (!instance)
        throw std::runtime_error("no physics world");
    return *instance;
}

// Keeps what one load made and takes it out of the world again.
struct Model : dynamics::DynamicsBodyFunctor
{
    void handleJoint(dynamics::DynamicsJoint* joint) override { joints.push_back(joint); }
    void handleBody(dynamics::DynamicsBody* body) override { bodies.push_back(body); }
    void clear(dynamics::DynamicsWorld& w)
    {
        // Joints go before the bodies they connect, and each object is taken out of the world
        // before it is deleted.
        for (dynamics::DynamicsJoint* joint : joints)
        {
            w.removeJoint(joint);
            w.deleteJoint(joint);
        }
        for (dynamics::DynamicsBody* body : bodies)
        {
            w.removeBody(body);
            w.deleteBody(body);
        }
        // The lists must be empty before the next pass: loadBaseline looks bodies up by index, and
        // leftover entries would make index 0 a deleted body.
        joints.clear();
        bodies.clear();
    }
    std::vector<dynamics::DynamicsJoint*> joints;
    std::vector<dynamics::DynamicsBody*> bodies;
};

void readBaseline(benchmark::State& state)
{
    for (auto _ : state)
    {
        // The file is opened and read again in each pass because ColladaReader::read also starts
        // from a path, so both sides pay for the file access.
        std::ifstream input(excavator, std::ios::binary);
        std::ostringstream text;
        text << input.rdbuf();
        const std::string document = text.str();
        // No handlers are set, so expat only scans the document and checks that it is well formed.
        // The final 1 marks the input as complete, after which a parser takes no more data, hence
        // a new one for each pass.
        XML_Parser parser = XML_ParserCreate(nullptr);
        benchmark::DoNotOptimize(XML_Parse(parser, document.data(), int(document.size()), 1));
        XML_ParserFree(parser);
    }
}

void readOurs(benchmark::State& state)
{
    for (auto _ : state)
    {
        // A new scene for each pass keeps results from piling up across iterations.
        ColladaScene scene;
        benchmark::DoNotOptimize(ColladaReader::read(excavator, scene));
    }
}

// The same bodies and joints made through the world from a scene read once.
void loadBaseline(benchmark::State& state)
{
    ColladaScene scene;
    ColladaReader::read(excavator, scene);
    dynamics::DynamicsWorld& w = world();
    Model model;
    for (auto _ : state)
    {
        for (const ColladaBody& description : scene.bodies)
        {
            dynamics::DynamicsBody* body = w.createBody(description.mass, description.transform);
            // Shapes are attached before the body enters the world.
            for (const ColladaShape& shape : description.shapes)
                body->addShape(shape.transform, w.createCollisionShape(*shape.geometry));
            w.addBody(body);
            // Bodies are stored in the order of scene.bodies, which lets a constraint's bodyA and
            // bodyB serve as indices into model.bodies below.
            model.handleBody(body);
        }
        for (const ColladaConstraint& constraint : scene.constraints)
        {
            // The plan derives the joint's type, spring and two frames from the constraint. It
            // then configures the finished joint before that is added to the world.
            const ColladaJointPlan plan(constraint);
            dynamics::DynamicsJoint* joint =
                w.createJoint(plan.type, plan.spring, model.bodies[constraint.bodyA], plan.frameA,
                              model.bodies[constraint.bodyB], plan.frameB);
            plan.configure(*joint);
            w.addJoint(joint);
            joint->setInterpenetrationAllowed(constraint.interpenetrate);
            model.handleJoint(joint);
        }
        // Taking the model out again is not part of loading, so the clock stands still for it.
        state.PauseTiming();
        model.clear(w);
        state.ResumeTiming();
    }
}

void loadOurs(benchmark::State& state)
{
    dynamics::DynamicsWorld& w = world();
    Model model;
    for (auto _ : state)
    {
        // The load starts from the file path, so reading the document is part of this time,
        // whereas loadBaseline starts from a scene already read. The default matrix is the
        // identity, and the model collects what is made so that it can be cleared.
        loadColladaModel(w, excavator, gmtl::Matrix44d(), &model);
        state.PauseTiming();
        model.clear(w);
        state.ResumeTiming();
    }
}

BENCHMARK(readBaseline)->Name("read_excavator/baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(readOurs)->Name("read_excavator/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(loadBaseline)->Name("load_excavator/baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(loadOurs)->Name("load_excavator/ours")->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace quorvis::dynamics_utils::bench

int main(int argc, char** argv)
{
    return quorvis::bench::runWithRatios(argc, argv);
}
