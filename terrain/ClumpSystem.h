// The scene group of the terrain's loose-soil clumps and their ageing parameters.
#pragma once

#include <osg/Group>

namespace quorvis
{
namespace dynamics
{
class DynamicsWorld;
}

namespace terrain
{

/// The clump nodes are its children. Times in seconds. Main thread only.
class ClumpSystem : public osg::Group
{
public:
    /// The world is not owned; clumps put their bodies into it.
    explicit ClumpSystem(dynamics::DynamicsWorld* world);

    void setObjectTimespan(double seconds) { objectTimespan = seconds; }
    void setObjectStartShrinkingTime(double seconds) { objectStartShrinkingTime = seconds; }
    void setObjectShrinkFactor(float factor) { objectShrinkFactor = factor; }
    double getObjectTimespan() const { return objectTimespan; }
    double getObjectStartShrinkingTime() const { return objectStartShrinkingTime; }
    float getObjectShrinkFactor() const { return objectShrinkFactor; }
    dynamics::DynamicsWorld* getWorld() const { return world; }

protected:
    ~ClumpSystem() override = default;

private:
    dynamics::DynamicsWorld* world;
    double objectTimespan = 2.0;
    double objectStartShrinkingTime = 0.5;
    /// Set by the owner right after construction; the settings' default until then.
    float objectShrinkFactor = 0.9f;
};

} // namespace terrain
} // namespace quorvis
