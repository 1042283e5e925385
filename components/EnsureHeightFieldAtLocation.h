// Keeps the terrain's physics height fields present under one child of its agent (a vehicle's hull).
#pragma once

#include "agent/Component.h"
#include "agent/ComponentFields.h"

#include <string>

namespace quorvis
{
namespace components
{

// Registered as "EnsureHeightFieldAtLocation". On UPDATE it asks the terrain's height-map manager for
// height fields within 10 m of the child agent "hullName": at the translation of that child's own
// transform, which its rigid-body component keeps at the body's world pose. Without such a child it writes
// "Couldn't find <hullName> node" to the standard error stream, every frame, and asks nothing.
class EnsureHeightFieldAtLocation : public agent::Component
{
public:
    static constexpr float radius = 10.0f;

    EnsureHeightFieldAtLocation() = default;

    const char* getClassName() override { return "EnsureHeightFieldAtLocation"; }
    void update() override;

    QUORVIS_COMPONENT_FIELDS(EnsureHeightFieldAtLocation);

private:
    std::string hullName;
};

} // namespace components
} // namespace quorvis
