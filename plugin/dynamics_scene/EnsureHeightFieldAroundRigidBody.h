// Keeps physics height fields of the deformable terrain around its agent, so its body has ground to hit.
#pragma once

#include "agent/Component.h"
#include "platform/gmtl/Vec.h"

#include <functional>

namespace quorvis
{
namespace plugin
{
namespace dynamics_scene
{

class EnsureHeightFieldAroundRigidBody : public agent::Component
{
public:
    // Asked for height fields within a radius of a terrain-local point.
    using Request = std::function<void(const gmtl::Vec3d& location, float radius)>;

    static constexpr float radius = 5.0f;

    const char* getClassName() override { return "EnsureHeightFieldAroundRigidBody"; }
    bool getSupportedEvents(std::list<agent::AgentEvent>& events) override;
    // Asks for height fields within the radius of the agent's world position (agents of placed models and
    // vehicles sit under moved parents, so their own position is not where they are).
    void postUpdate() override;

    // Where the requests go: the terrain's height-map manager unless replaced; an empty handler drops them.
    static void setRequestHandler(Request handler);
    static Request defaultRequestHandler();

private:
    static Request request;
};

} // namespace dynamics_scene
} // namespace plugin
} // namespace quorvis
