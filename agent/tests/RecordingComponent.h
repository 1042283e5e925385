// A component that writes "<name>:<hook>" into a shared journal for every hook it receives.
#pragma once

#include "agent/AgentNode.h"
#include "agent/Component.h"

#include <functional>
#include <list>
#include <string>
#include <vector>

namespace quorvis
{
namespace agent
{
namespace test
{

using Journal = std::vector<std::string>;

class RecordingComponent : public Component
{
public:
    // With `events` unset the component keeps the base answer (all events); set, it lists exactly those.
    RecordingComponent(const std::string& name, Journal& journal) : journal(journal) { setName(name); }
    RecordingComponent(const std::string& name, Journal& journal, std::list<AgentEvent> events)
        : journal(journal), events(std::move(events)), listsEvents(true)
    {
        setName(name);
    }
    ~RecordingComponent() override
    {
        if (destroyed)
            ++*destroyed;
    }

    const char* getClassName() override { return "RecordingComponent"; }
    bool getSupportedEvents(std::list<AgentEvent>& supported) override
    {
        if (!listsEvents)
            return Component::getSupportedEvents(supported);
        supported.insert(supported.end(), events.begin(), events.end());
        return true;
    }

    void onAgentCreated() override { note("created"); }
    void onAgentModified() override { note("modified"); }
    void prePhysicsUpdate() override { note("prePhysicsUpdate"); }
    void prePhysicsTick() override { note("prePhysicsTick"); }
    void postPhysicsTick() override { note("postPhysicsTick"); }
    void postPhysicsUpdate() override { note("postPhysicsUpdate"); }
    void update() override { note("update"); }
    void postUpdate() override { note("postUpdate"); }
    void mousePress() override { note("mousePress"); }
    void mouseRelease() override { note("mouseRelease"); }
    void mouseDrag() override { note("mouseDrag"); }
    void mouseEnter() override { note("mouseEnter"); }
    void mouseOver() override { note("mouseOver"); }
    void mouseExit() override { note("mouseExit"); }
    void windowResize() override { note("windowResize"); }
    void attached() override { note("attached"); }
    void onCollision(CollisionData&) override { note("collision"); }

    // Runs after the journal entry of every hook; lets a test act from inside a delivery.
    std::function<void(const std::string& hook)> onHook;
    int* destroyed = nullptr;

private:
    void note(const std::string& hook)
    {
        journal.push_back(getName() + ":" + hook);
        if (onHook)
            onHook(hook);
    }

    Journal& journal;
    std::list<AgentEvent> events;
    bool listsEvents = false;
};

} // namespace test
} // namespace agent
} // namespace quorvis
