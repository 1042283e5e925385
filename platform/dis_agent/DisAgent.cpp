/*
 * Registers a factory under the name "DISCollisionComponent", through which the object database
 * can create collision components; the init function must run before any are requested by that
 * name.
 */
#include "platform/dis_agent/DisAgent.h"
#include "agent/SimObjectDB.h"
#include "agent/SimObjectFactory.h"

namespace quorvis
{
namespace dis_agent
{

bool DISCollisionComponent::getSupportedEvents(std::list<agent::AgentEvent>&)
{
    return true; // no events: collisions arrive through onCollision regardless
}

namespace
{
class CollisionComponentFactory : public agent::SimObjectFactory
{
public:
    agent::SimObject* create() override { return new DISCollisionComponent; }
};
// Registration passes this object's address, so it has static lifetime and outlasts the init call.
CollisionComponentFactory collisionComponentFactory;
} // namespace

} // namespace dis_agent
} // namespace quorvis

void quorvis_dis_agent_init()
{
    quorvis::agent::SimObjectDB::instance()->registerFactory(&quorvis::dis_agent::collisionComponentFactory,
                                                             "DISCollisionComponent");
}
