// The link animation of a track: played at a speed and direction the vehicle sets, and paused in place.
#pragma once

#include <osgAnimation/BasicAnimationManager>

namespace quorvis
{
namespace components
{

// A copy of a model's animation manager (same animations) that plays every animation over one unit of
// its own time per cycle, whatever its length: the duration set on an animation is the time a cycle
// takes, the animation's channels are sampled at the phase in [0, 1). `reversed` runs the phase
// backwards, `paused` holds it (the animations' start times move on by the paused span). It keeps the
// base class's object identity, so it clones and reports itself as the base class.
class AdvancedAnimationManager : public osgAnimation::BasicAnimationManager
{
public:
    explicit AdvancedAnimationManager(const osgAnimation::AnimationManagerBase& source);

    void update(double time) override;
    // Unpauses and starts every animation that is not playing (priority 0, weight 1).
    void playAll();

    bool paused = false;
    bool reversed = false;
    double pauseTime = 0.0;
    double phase = 0.0;
    double lastLocalTime = 0.0;

private:
    // Moves the animation on; false when a play-once animation has ended.
    bool advance(osgAnimation::Animation& animation, double time, int priority);
};

} // namespace components
} // namespace quorvis
