// Reading and writing an agents file of 10,000 agents, beside parsing and printing the same file as a bare
// document tree.
#include "agent/AgentNode.h"
#include "agent/Component.h"
#include "agent/ComponentFields.h"
#include "agent/XmlDocument.h"
#include "bench/common/RatioReporter.h"
#include "xml_parser/XMLNode.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>

using namespace quorvis::agent;
using quorvis::xml_parser::XMLNode;

namespace quorvis
{
namespace agent
{

// A placed model's typical parameters.
class BenchModelComponent : public Component
{
public:
    const char* getClassName() override { return "BenchModelComponent"; }
    // Returns true with the list left empty, so the component names no event at all instead of
    // falling back on the base answer of all events.
    bool getSupportedEvents(std::list<AgentEvent>&) override { return true; }
    QUORVIS_COMPONENT_FIELDS(BenchModelComponent);

    std::string filePath = "assets/visualizers/models/physics/excavator/excavator.ive";
    double mass = 1234.5;
    float friction = 0.7f;
    bool buried = false;
};

QUORVIS_DEFINE_COMPONENT_FIELDS(BenchModelComponent, Component)

void BenchModelComponent::initAccessors(BenchModelComponent*)
{
    _accessors = new AccessorMap;
    addField(*_accessors, "filePath", &BenchModelComponent::filePath);
    addField(*_accessors, "mass", &BenchModelComponent::mass);
    addField(*_accessors, "friction", &BenchModelComponent::friction);
    addField(*_accessors, "buried", &BenchModelComponent::buried);
}

QUORVIS_REGISTER_COMPONENT_WITH_FIELDS(BenchModelComponent);

} // namespace agent
} // namespace quorvis

namespace
{

// The text is built on the first call and kept for the rest of the process, so the read and write
// cases all work on the same bytes.
const std::string& agentsFile()
{
    static const std::string text = []
    {
        AgentNode root("scenario");
        for (int i = 0; i < 10000; ++i)
        {
            AgentNode* agent = root.addChild("model " + std::to_string(i));
            // Each agent gets its own values, so the numbers in the file vary in length and sign:
            // agent 10 stands at (3.7, -11, 0.75), as 10 % 7 is 3.
            agent->setPosition(gmtl::Vec3d(i * 0.37, -i * 1.1, 0.25 * (i % 7)));
            // Sine and cosine of the same angle give a unit quaternion, a turn about Z by twice
            // that angle: agent 100 has a half angle of 1 rad and so is turned by 2 rad.
            agent->setRotation(gmtl::Quat<double>(0, 0, std::sin(i * 0.01), std::cos(i * 0.01)));
            // The component is asked for by class name, which relies on the registration above.
            agent->addComponent(std::string("BenchModelComponent"));
        }
        std::ostringstream os;
        root.createXml(os);
        return os.str();
    }();
    return text;
}

std::unique_ptr<XMLNode> bareTree()
{
    return parseXmlDocument(agentsFile());
}

void readOurs(benchmark::State& state)
{
    for (auto _ : state)
    {
        // The tree is freed at the end of each pass, so the time covers destroying the agents as
        // well as reading them; the baseline frees its tree in the same way.
        std::unique_ptr<AgentNode> root(AgentNode::createFromXmlString(agentsFile()));
        benchmark::DoNotOptimize(root.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(agentsFile().size()));
}

void readBaseline(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::unique_ptr<XMLNode> tree = bareTree();
        benchmark::DoNotOptimize(tree.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(agentsFile().size()));
}

void writeOurs(benchmark::State& state)
{
    std::unique_ptr<AgentNode> root(AgentNode::createFromXmlString(agentsFile()));
    // Reading and applying the file both happen before the loop, so only the writing is timed.
    root->modifyWithXml(agentsFile());
    for (auto _ : state)
    {
        std::ostringstream os;
        root->createXml(os);
        // str() copies the whole text out of the stream, a cost that both write cases carry.
        benchmark::DoNotOptimize(os.str().data());
    }
}

void writeBaseline(benchmark::State& state)
{
    std::unique_ptr<XMLNode> tree = bareTree();
    for (auto _ : state)
    {
        std::ostringstream os;
        tree->printBranch(os, 0);
        benchmark::DoNotOptimize(os.str().data());
    }
}

} // namespace

// The reporter pairs cases by the text around "/ours" and "/baseline". If the two names differ
// anywhere else, no ratio is printed and no error is raised.
BENCHMARK(readOurs)->Name("read_10000_agents/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(readBaseline)->Name("read_10000_agents/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(writeOurs)->Name("write_10000_agents/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(writeBaseline)->Name("write_10000_agents/baseline")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return quorvis::bench::runWithRatios(argc, argv);
}
