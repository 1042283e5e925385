/*
 * Drives a copied set of animations by a speed-scaled, wrapped phase instead of by absolute time.
 * While paused, update() leaves the channels alone; otherwise it first shifts the start times past
 * a finished pause, resets the targets, and lets advance() move the phase and write the channels.
 * The phase and the last local time belong to the manager, so all playing animations step the same
 * pair.
 */
#include "components/AdvancedAnimationManager.h"

#include <cmath>

namespace quorvis
{
namespace components
{
namespace
{

constexpr double noTime = 1e-5;

} // namespace

AdvancedAnimationManager::AdvancedAnimationManager(const osgAnimation::AnimationManagerBase& source)
    : osgAnimation::BasicAnimationManager(source)
{
}

void AdvancedAnimationManager::playAll()
{
    paused = false;
    for (const osg::ref_ptr<osgAnimation::Animation>& animation : getAnimationList())
        if (!isPlaying(animation.get()))
            playAnimation(animation.get(), 0, 1.0f);
}

void AdvancedAnimationManager::update(double time)
{
    if (paused)
    {
        // Near 0 means that no pause is recorded yet, so only the first paused update stores its
        // time.
        if (std::fabs(pauseTime) < noTime)
            pauseTime = time;
        return;
    }
    if (std::fabs(pauseTime) >= noTime)
    {
        // Start 2, paused at 5, resumed at 9: the new start is 6, so local time is 3 again and the
        // phase does not jump.
        for (const osg::ref_ptr<osgAnimation::Animation>& animation : getAnimationList())
            animation->setStartTime(time - (pauseTime - animation->getStartTime()));
        pauseTime = 0.0;
    }

    _lastUpdate = time;
    for (const osg::ref_ptr<osgAnimation::Target>& target : _targets)
        target->reset();

    for (auto& level : _animationsPlaying)
    {
        osgAnimation::AnimationList& playing = level.second;
        // Runs backwards so that erasing an ended animation leaves the indices still to visit
        // valid.
        for (std::size_t i = playing.size(); i-- > 0;)
            if (!advance(*playing[i], time, level.first))
                playing.erase(playing.begin() + std::ptrdiff_t(i));
    }
}

bool AdvancedAnimationManager::advance(osgAnimation::Animation& animation, double time, int priority)
{
    double cycle = animation.getDuration();
    const double natural = animation.computeDurationFromChannels();
    if (cycle == 0.0)
    {
        animation.computeDuration();
        cycle = animation.getDuration();
    }
    else
        animation.setDuration(cycle);
    // With channels 1 long and a duration of 4 the ratio is 0.25: 0.4 of elapsed time moves the
    // phase by 0.1.
    const double ratio = cycle != 0.0 ? natural / cycle : 0.0;

    const double t = (paused ? pauseTime : time) - animation.getStartTime();
    double step = (t - lastLocalTime) * ratio;
    lastLocalTime = t;
    if (animation.getPlayMode() == osgAnimation::Animation::ONCE && t * ratio > natural)
        return false;

    if (reversed)
        step = -step;
    // Wrapped into [0, 1) also after a step of more than one cycle backwards.
    phase += step;
    // Phase 0.1 with step -1.3 gives -1.2; less its floor of -2 that is 0.8.
    phase -= std::floor(phase);

    for (const osg::ref_ptr<osgAnimation::Channel>& channel : animation.getChannels())
        channel->update(phase, animation.getWeight(), priority);
    return true;
}

} // namespace components
} // namespace quorvis
