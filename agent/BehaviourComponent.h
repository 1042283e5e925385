// A component whose update must be supplied by the derived class.
#pragma once

#include "agent/Component.h"

namespace quorvis
{
namespace agent
{

class BehaviourComponent : public Component
{
public:
    void update() override = 0;

protected:
    BehaviourComponent() = default;
};

} // namespace agent
} // namespace quorvis
