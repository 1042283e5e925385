// Optimising a generated model of 100,000 triangles in about 5,000 nodes: our pipeline beside
// osgUtil::Optimizer with its default options, on the same model.
#include "sceneutils/OptimizeBatches.h"

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/MatrixTransform>
#include <osgUtil/Optimizer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

namespace
{

constexpr int transforms = 2500;
constexpr int geodesPerTransform = 1;
constexpr int trianglesPerGeometry = 40;

// root -> 2500 static transforms -> 1 geode each, one geometry of 40 triangles: 5,001 nodes, 100,000
// triangles.
osg::ref_ptr<osg::Group> makeModel()
{
    osg::ref_ptr<osg::Group> root = new osg::Group;
    for (int t = 0; t < transforms; ++t)
    {
        // OSG multiplies row vectors from the left, so the rotation applies first: the geode turns
        // about its own origin and is then moved to its cell. Cells are 10 units apart, 40 to a
        // row: t = 85 gives column 5 and row 2, a translation of (50, 20, 0).
        osg::ref_ptr<osg::MatrixTransform> place =
            new osg::MatrixTransform(osg::Matrix::rotate(0.001 * t, osg::Vec3(0, 0, 1)) *
                                     osg::Matrix::translate(10.0 * (t % 40), 10.0 * (t / 40), 0));
        // Declares that the matrix will not change, which is what permits an optimiser to bake it
        // into the vertices and drop the transform.
        place->setDataVariance(osg::Object::STATIC);
        for (int g = 0; g < geodesPerTransform; ++g)
        {
            osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
            osg::ref_ptr<osg::Vec3Array> vertices = new osg::Vec3Array;
            osg::ref_ptr<osg::Vec3Array> normals = new osg::Vec3Array;
            // The triangles lie side by side along x, triangle i between x = i and i + 1. They
            // share no vertices, so a geometry holds 120 of them and is drawn without an index.
            for (int i = 0; i < trianglesPerGeometry; ++i)
            {
                const float x = static_cast<float>(i), y = static_cast<float>(g);
                vertices->push_back(osg::Vec3(x, y, 0));
                vertices->push_back(osg::Vec3(x + 1, y, 0));
                vertices->push_back(osg::Vec3(x, y + 1, 0));
                for (int k = 0; k < 3; ++k)
                    normals->push_back(osg::Vec3(0, 0, 1));
            }
            geometry->setVertexArray(vertices);
            // Per-vertex binding needs as many normals as vertices, hence the three equal normals
            // pushed for each triangle.
            geometry->setNormalArray(normals, osg::Array::BIND_PER_VERTEX);
            geometry->addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLES, 0, 3 * trianglesPerGeometry));
            osg::ref_ptr<osg::Geode> geode = new osg::Geode;
            geode->addDrawable(geometry);
            place->addChild(geode);
        }
        root->addChild(place);
    }
    return root;
}

// Counts by double dispatch: groups, transforms and geodes fall back to the Node overload,
// geometries to the Drawable one. Drawables therefore add batches but are not counted as nodes. A
// node reached through two parents would be counted twice.
struct Counts : osg::NodeVisitor
{
    Counts() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
    void apply(osg::Node& node) override
    {
        ++nodes;
        traverse(node);
    }
    void apply(osg::Drawable& drawable) override
    {
        // One primitive set is taken as one batch. Drawables that are not geometries give null
        // here and add nothing.
        if (const osg::Geometry* geometry = drawable.asGeometry())
            batches += geometry->getNumPrimitiveSets();
    }
    double nodes = 0, batches = 0;
};

struct Totals
{
    double nodes = 0, batches = 0;
};

Totals totalsOf(osg::Node& node)
{
    Counts counts;
    node.accept(counts);
    return {counts.nodes, counts.batches};
}

// Holds the mean time under the name of each contender. The benchmarks write it and main reads it
// after the run, so it has to outlive both.
std::map<std::string, double>& meanSeconds()
{
    static std::map<std::string, double> means;
    return means;
}

// The library may call this several times with growing iteration counts while it settles on a run
// length. Each call starts its own sum and overwrites the mean, so the value of the last call
// remains.
template <class Optimise> void runOptimisation(benchmark::State& state, const char* name, Optimise optimise)
{
    double total = 0.0;
    Totals after;
    for (auto _ : state)
    {
        // Optimising changes the model in place, so every iteration needs a new one, built with
        // the timer paused.
        state.PauseTiming();
        osg::ref_ptr<osg::Group> model = makeModel();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        optimise(model.get());
        // This separate clock spans the optimise call alone, so neither building, counting nor
        // freeing the model enters the printed ratio.
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        after = totalsOf(*model);
        state.ResumeTiming();
    }
    meanSeconds()[name] = total / static_cast<double>(state.iterations());
    state.counters["nodes_after"] = after.nodes;
    state.counters["batches_after"] = after.batches;
}

void OptimizeBatchesPipeline(benchmark::State& state)
{
    runOptimisation(state, "pipeline",
                    [](osg::Node* model) { quorvis::sceneutils::OptimizeBatches().process(model); });
}

void OsgOptimizerDefaults(benchmark::State& state)
{
    runOptimisation(state, "osg", [](osg::Node* model) { osgUtil::Optimizer().optimize(model); });
}

void Model(benchmark::State& state)
{
    Totals before;
    for (auto _ : state)
    {
        state.PauseTiming();
        osg::ref_ptr<osg::Group> model = makeModel();
        before = totalsOf(*model);
        state.ResumeTiming();
    }
    // Counters for the untouched model, to be read beside nodes_after and batches_after of the two
    // optimisers.
    state.counters["nodes"] = before.nodes;
    state.counters["batches"] = before.batches;
}

// The model is the same at every build, so one iteration is enough to obtain its counts.
BENCHMARK(Model)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(OptimizeBatchesPipeline)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(OsgOptimizerDefaults)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const auto& means = meanSeconds();
    // A filter on the command line can leave out either benchmark; the checks keep at() from
    // throwing and the division from meeting zero. Means of 0.02 s and 0.04 s would print 0.50:
    // the pipeline takes half the time.
    if (means.count("pipeline") && means.count("osg") && means.at("osg") > 0.0)
        std::printf("OptimizeBatches / osgUtil::Optimizer (default options) time ratio: %.2f\n",
                    means.at("pipeline") / means.at("osg"));
    benchmark::Shutdown();
    return 0;
}
