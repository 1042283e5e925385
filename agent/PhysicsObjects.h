// Deleting physics objects that components own: each leaves its world first, so the world never steps
// over freed memory.
#pragma once

namespace quorvis
{
namespace dynamics
{
class DynamicsBody;
class DynamicsJoint;
} // namespace dynamics

namespace agent
{

// Removes the body from its world when the world still lists it, then deletes it; null is ignored.
void destroyBody(dynamics::DynamicsBody* body);
// The same for a joint.
void destroyJoint(dynamics::DynamicsJoint* joint);

} // namespace agent
} // namespace quorvis
