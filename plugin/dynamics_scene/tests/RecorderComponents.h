// Test components that write what their agent receives into a shared journal.
#pragma once

#include "agent/AgentNode.h"
#include "agent/CollisionData.h"
#include "agent/Component.h"

#include <string>
#include <vector>

namespace quorvis
{
namespace plugin
{
namespace dynamics_scene
{
namespace test
{

// Borrowed pointers, none of them owned. The collision data is kept for its address, to tell
// whether two receivers got the same record; it should not be read through after the callback.
struct Received
{
    agent::AgentNode* receiver;
    agent::AgentNode* agentA;
    agent::AgentNode* agentB;
    dynamics::DynamicsCollisionData* data;
};

// Records every collision record its agent hands it.
class CollisionRecorder : public agent::Component
{
public:
    // The journal must outlive the component. Recorders of several agents may share one vector,
    // whose order is then the order of delivery across those agents.
    explicit CollisionRecorder(std::vector<Received>& journal) : journal(journal) {}
    const char* getClassName() override { return "CollisionRecorder"; }
    // Leaves the list empty, as collisions come in through onCollision and no update event is
    // wanted.
    bool getSupportedEvents(std::list<agent::AgentEvent>&) override { return true; }
    void onCollision(agent::CollisionData& record) override
    {
        EXPECT_TRUE(record.valid);
        journal.push_back({getAgentNode(), record.agentA, record.agentB, record.collisionData});
    }

private:
    std::vector<Received>& journal;
};

// Writes "<tag> <event>" for the frame and tick events.
class EventRecorder : public agent::Component
{
public:
    // The tag tells apart recorders that share a journal: with the tag "root" an entry reads "root
    // PRE_PHYSICS_TICK".
    EventRecorder(std::vector<std::string>& journal, std::string tag) : journal(journal), tag(std::move(tag))
    {
    }
    const char* getClassName() override { return "EventRecorder"; }
    bool getSupportedEvents(std::list<agent::AgentEvent>& events) override
    {
        // One entry for each of the four handlers below; list and handlers have to change
        // together.
        for (agent::AgentEvent event :
             {agent::AgentEvent::PRE_PHYSICS_UPDATE, agent::AgentEvent::PRE_PHYSICS_TICK,
              agent::AgentEvent::POST_PHYSICS_TICK, agent::AgentEvent::POST_PHYSICS_UPDATE})
            events.push_back(event);
        return true;
    }
    void prePhysicsUpdate() override { journal.push_back(tag + " PRE_PHYSICS_UPDATE"); }
    void prePhysicsTick() override { journal.push_back(tag + " PRE_PHYSICS_TICK"); }
    void postPhysicsTick() override { journal.push_back(tag + " POST_PHYSICS_TICK"); }
    void postPhysicsUpdate() override { journal.push_back(tag + " POST_PHYSICS_UPDATE"); }

private:
    std::vector<std::string>& journal;
    std::string tag;
};

} // namespace test
} // namespace dynamics_scene
} // namespace plugin
} // namespace quorvis
