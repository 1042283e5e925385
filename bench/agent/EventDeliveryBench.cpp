// Event delivery through a tree of 10,000 agents with 3 components each, beside a plain loop of virtual
// calls over the same components.
#include "agent/AgentNode.h"
#include "agent/Component.h"
#include "bench/common/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace quorvis::agent;

namespace
{

class CountingComponent : public Component
{
public:
    const char* getClassName() override { return "CountingComponent"; }
    // Lists UPDATE alone, so the component asks for no other event.
    bool getSupportedEvents(std::list<AgentEvent>& events) override
    {
        events.push_back(AgentEvent::UPDATE);
        return true;
    }
    // The counter gives each call a visible effect and keeps the work per call tiny, so the cost
    // of reaching the component dominates.
    void update() override { ++calls; }
    long calls = 0;
};

constexpr int componentsPerAgent = 3;

// 1 root, 99 children, 100 grandchildren each: 10,000 agents.
struct Tree
{
    Tree() : root(new AgentNode("root"))
    {
        fill(*root);
        for (int i = 0; i < 99; ++i)
        {
            AgentNode* child = root->addChild("child");
            fill(*child);
            for (int j = 0; j < 100; ++j)
                fill(*child->addChild("grandchild"));
        }
    }
    void fill(AgentNode& agent)
    {
        // Components are recorded in the order they are made, a child's before those of its
        // grandchildren, and the baseline loop walks them in that order. The whole tree yields
        // 30,000 entries.
        for (int i = 0; i < componentsPerAgent; ++i)
            components.push_back(static_cast<CountingComponent*>(agent.addComponent(new CountingComponent)));
    }

    // Plain pointers for the baseline to call through; this vector never deletes them.
    std::vector<Component*> components;
    std::unique_ptr<AgentNode> root;
};

Tree& tree()
{
    static Tree built;
    return built;
}

void perCall(benchmark::State& state)
{
    // The rate counter multiplies the 30,000 calls by the iterations and divides by the time, and
    // the inversion turns that into time per call: a pass of 300 microseconds shows as 10 ns.
    state.counters["time_per_component_call"] =
        benchmark::Counter(double(tree().components.size()),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void deliveryOurs(benchmark::State& state)
{
    // Fetching the root here builds the tree before the loop, outside the timing.
    AgentNode& root = *tree().root;
    for (auto _ : state)
        root.sendEvent(AgentEvent::UPDATE);
    perCall(state);
}

void deliveryBaseline(benchmark::State& state)
{
    const std::vector<Component*>& components = tree().components;
    for (auto _ : state)
    {
        for (Component* component : components)
            component->update();
        // Makes the compiler treat memory as read and changed here, so it cannot keep the counters
        // in registers or merge the increments of several passes.
        benchmark::ClobberMemory();
    }
    perCall(state);
}

// The same on one agent that stays in cache: the cost of the signal emission alone.
struct SingleAgent
{
    SingleAgent()
    {
        for (int i = 0; i < componentsPerAgent; ++i)
            components.push_back(agent.addComponent(new CountingComponent));
    }
    AgentNode agent{"single"};
    std::vector<Component*> components;
};

void singleOurs(benchmark::State& state)
{
    // Static, so the agent is built once even when the library calls this function again with
    // another iteration count. The baseline has an instance of its own.
    static SingleAgent single;
    for (auto _ : state)
        single.agent.sendEvent(AgentEvent::UPDATE);
}

void singleBaseline(benchmark::State& state)
{
    static SingleAgent single;
    for (auto _ : state)
    {
        for (Component* component : single.components)
            component->update();
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(singleOurs)->Name("update_one_agent_x3/ours");
BENCHMARK(singleBaseline)->Name("update_one_agent_x3/baseline");
BENCHMARK(deliveryOurs)->Name("update_10000_agents_x3/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(deliveryBaseline)->Name("update_10000_agents_x3/baseline")->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return quorvis::bench::runWithRatios(argc, argv);
}
