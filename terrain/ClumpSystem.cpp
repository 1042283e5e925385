#include "terrain/ClumpSystem.h"

namespace quorvis
{
namespace terrain
{

ClumpSystem::ClumpSystem(dynamics::DynamicsWorld* world) : world(world)
{
    setName("ClumpSystem");
}

} // namespace terrain
} // namespace quorvis
