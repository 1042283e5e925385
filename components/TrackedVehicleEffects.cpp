// What a tracked vehicle does after each physics update: links, clatter and ruts.
#include "agent/AgentNode.h"
#include "agent/Input.h"
#include "components/AdvancedAnimationManager.h"
#include "components/ClatterSound.h"
#include "components/TrackFrames.h"
#include "components/TrackedVehicleController.h"
#include "platform/dt/HeightMap.h"
#include "platform/dt/HeightMapManager.h"
#include "platform/dt/SoilTraction.h"
#include "platform/dt/SoilTractionQuery.h"
#include "platform/gmtl/VecOps.h"
#include "sound/Sound.h"

#include <osgAnimation/Animation>

#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace quorvis
{
namespace components
{
namespace
{

// Also serves as a marker: clatter() compares a period with this value to tell that no links are
// passing.
constexpr float stopped = FLT_MAX;
constexpr float gravity = 9.8f;

bool nearZero(double value)
{
    return std::fabs(value) < 1e-5;
}

// Seconds per passing link at a speed; FLT_MAX (links at rest) for none.
float periodAt(float linkLength, double speed)
{
    // Links of 0.15 at a speed of 3 give a period of 0.05; the near-zero test keeps the division
    // away from 0.
    return nearZero(speed) ? stopped : float(linkLength / speed);
}

// One animation cycle stands for one link passing, so the link period is set as the duration of
// each animation in the track's list.
void setPeriod(AdvancedAnimationManager& manager, float period)
{
    for (const osg::ref_ptr<osgAnimation::Animation>& animation : manager.getAnimationList())
        animation->setDuration(period);
}

// A uniform step in [-1, 1] of 0.01.
float randomUnit()
{
    // The remainder runs from 0 to 200, so both -1.00 and 1.00 can come out.
    return float(std::rand() % 201 - 100) / 100.0f;
}

} // namespace

// Only the x offset takes the sign of side, so the two centres share their y and z in the body
// frame.
gmtl::Vec3d TrackedVehicleController::trackCentre(float side) const
{
    return transformPoint(bodyTransform, gmtl::Vec3d(side * xOffset, yOffset, zOffset));
}

void TrackedVehicleController::drawInto(sceneutils::SimpleGeometryGenerator* geometry)
{
    // The geometry is attached on its first use; once it has a parent, further calls leave the
    // scene graph alone.
    if (geometry->getNumParents() == 0 && getAgentNode())
        getAgentNode()->getOsgTransform()->addChild(geometry);
}

// Derives each track's speed from how far its centre moved since the last call, then shares the
// vehicle's mass among the traction queries by contact count. The contact lists must still hold
// the last physics update's points when this runs, because both the animation and the ruts read
// them.
void TrackedVehicleController::postPhysicsUpdate()
{
    if (!initialized || !body())
        return;
    // The restart reads and resets in one go, so it belongs here once per frame; a second call
    // would measure almost nothing.
    const double dt = frameWatch.restart();
    const gmtl::Vec3d left = trackCentre(-1.0f), right = trackCentre(1.0f);
    if (!centresKnown)
    {
        // The first frame has nothing to compare with.
        lastLeftCentre = left;
        lastRightCentre = right;
        centresKnown = true;
    }
    // On the first frame both steps are zero, since the last centres were just set to the current
    // ones.
    const gmtl::Vec3d leftStep = left - lastLeftCentre, rightStep = right - lastRightCentre;
    lastLeftCentre = left;
    lastRightCentre = right;
    // With almost no time elapsed the speeds are taken as 0 instead of dividing by dt.
    const bool timed = !nearZero(dt);
    // A length has no sign, so this also counts sideways and vertical movement; the direction of
    // travel is worked out separately in animateTracks().
    const float leftSpeed = timed ? float(gmtl::length(leftStep) / dt) : 0.0f;
    const float rightSpeed = timed ? float(gmtl::length(rightStep) / dt) : 0.0f;
    // When the vehicle turns on the spot the two steps cancel, so the mean can be near zero while
    // both track speeds are not.
    const gmtl::Vec3d meanStep = (leftStep + rightStep) * 0.5;

    animateTracks(meanStep, leftSpeed, rightSpeed, dt);

    const std::size_t nl = leftPoints.size(), nr = rightPoints.size();
    const unsigned n = numTractionQueriesPerTrack;
    // Without contacts on either track there is no load to share, and this test also prevents a
    // division by zero below.
    if (nl + nr > 0)
    {
        const float all = float(nl + nr);
        for (unsigned i = 0; i < n; ++i)
        {
            // With 3 left and 1 right contacts, a mass of 4000 and 2 flat queries per track, each
            // left query carries 1500 and each right one 500. Both query lists must hold at least
            // n entries, flat ones first.
            pressRut(*leftQueries[i], float(nl) / all * totalMass / float(n), false);
            pressRut(*rightQueries[i], float(nr) / all * totalMass / float(n), false);
        }
        // Entries from index n onwards are the wheel queries; they press with no load of their
        // own.
        for (auto* queries : {&leftQueries, &rightQueries})
            for (std::size_t i = n; i < queries->size(); ++i)
                pressRut(*(*queries)[i], 0.0f, true);
    }
    recycleSounds();
}

void TrackedVehicleController::animateTracks(const gmtl::Vec3d& displacement, float leftSpeed,
                                             float rightSpeed, double dt)
{
    if (!leftAnimation || !rightAnimation)
        return;
    // Movement along the vehicle's forward axis this frame.
    const double forward = gmtl::dot(rotate(inverseBodyTransform, displacement), gmtl::Vec3d(0.0, 1.0, 0.0));
    agent::Input* in = input();
    // Without a configured and pressed enabling button both axes count as 0, so the tracks can
    // only roll with the vehicle.
    const bool enabled = !buttonThatWillEnableIt.empty() && in->isButtonPressed(buttonThatWillEnableIt);
    const float al = enabled ? in->getAxis("left_throttle") : 0.0f;
    const float ar = enabled ? in->getAxis("right_throttle") : 0.0f;
    const float link = getLinkLength();

    const bool activeL = std::fabs(al) > 0.01f, activeR = std::fabs(ar) > 0.01f;
    float pl = periodAt(link, leftSpeed), pr = periodAt(link, rightSpeed);
    const bool leftContacts = !leftPoints.empty(), rightContacts = !rightPoints.empty();
    // Grip can only be withdrawn here: a track without contacts loses it, but contacts alone do
    // not give it back.
    leftGripping = leftGripping && leftContacts;
    rightGripping = rightGripping && rightContacts;

    const float f = float(std::fabs(forward));
    auto slipping = [&](float axis)
    { return periodAt(link, (maxTrackLinearVelocity - f) * std::fabs(axis) + f); };
    if (activeL || activeR)
    {
        // With a single lever in use both tracks take their direction from it. mirrorLeftTrack
        // inverts the flag of the right animation only.
        if (activeL != activeR)
        {
            const float t = activeL ? al : ar;
            leftAnimation->reversed = t < 0.01f;
            rightAnimation->reversed = t >= 0.01f ? mirrorLeftTrack : !mirrorLeftTrack;
        }
        else
        {
            leftAnimation->reversed = al < 0.01f;
            rightAnimation->reversed = ar >= 0.01f ? mirrorLeftTrack : !mirrorLeftTrack;
        }
        leftAnimation->playAll();
        rightAnimation->playAll();
        if (activeL && !leftGripping)
            pl = slipping(al);
        // A track whose own lever is idle keeps the period of its ground speed while it touches
        // the ground and stops once it has no contacts. The else branch applies the same rule to
        // the left track when only the right lever is in use.
        if (activeL && !activeR)
        {
            if (!rightContacts)
                pr = stopped;
        }
        else
        {
            if (!rightGripping)
                pr = slipping(ar);
            if (!leftContacts && !activeL)
                pl = stopped;
        }
    }
    else if (f >= 0.001f)
    {
        const bool backward = forward < 0.0;
        if (leftGripping)
        {
            leftAnimation->reversed = !backward;
            leftAnimation->playAll();
        }
        else
            pl = stopped;
        if (rightGripping)
        {
            rightAnimation->reversed = (!backward && !mirrorLeftTrack) || (backward && mirrorLeftTrack);
            rightAnimation->playAll();
        }
        else
            pr = stopped;
    }
    else
        pl = pr = stopped;

    setPeriod(*leftAnimation, pl);
    setPeriod(*rightAnimation, pr);
    clatter(pl, gmtl::Vec3f(-xOffset, yOffset, zOffset), dt, leftAccumulator);
    clatter(pr, gmtl::Vec3f(xOffset, yOffset, zOffset), dt, rightAccumulator);
}

void TrackedVehicleController::clatter(float period, const gmtl::Vec3f& position, double dt,
                                       float& accumulator)
{
    // Written as negated comparisons so that NaN is refused too; a rate of 0 turns clatter off
    // before it is used as a divisor.
    if (!(trackSoundRate > 0.0f) || !(period > 0.0f))
        return;
    // Counts links passed, not seconds. At a rate of 0.5 a sound is due after more than 2 links;
    // with a period of 0.05 and frames of 0.015 each frame adds 0.3, so the seventh one triggers
    // it.
    if (std::fabs(double(period) - double(stopped)) >= 1e-5)
        accumulator += float(dt / double(period));
    if (!(accumulator > 1.0f / trackSoundRate))
        return;
    // The count restarts even when no idle sound is left, so a missed clatter is dropped and not
    // caught up later.
    accumulator = 0.0f;
    if (idleSounds.empty())
        return;
    const std::size_t index = std::size_t(std::rand()) % idleSounds.size();
    ClatterSound* sound = idleSounds[index];
    // The component changes lists before its sound is checked. One without a sound therefore is
    // not picked again, as recycleSounds() returns only those that have one.
    idleSounds.erase(idleSounds.begin() + std::ptrdiff_t(index));
    playingSounds.push_back(sound);
    if (!sound->getSound())
        return;
    // The two draws are independent and scatter the sound over half the track length and half its
    // height to either side of the track's centre.
    const float along = randomUnit(), up = randomUnit();
    // Offsets of a sound component are in world axes: this one is off where the vehicle has turned.
    sound->setLocalOffset(gmtl::Vec3f(position[0], position[1] + along * 0.5f * trackLength,
                                      position[2] + up * 0.5f * trackHeight));
    if (agent::AgentNode* agent = getAgentNode())
        agent->addComponent(sound);
    sound->getSound()->play();
}

// Detaches finished sounds from their agent and makes them available to clatter() again. Erasing
// yields the next iterator, so the loop advances by itself only when an entry stays.
void TrackedVehicleController::recycleSounds()
{
    for (auto it = playingSounds.begin(); it != playingSounds.end();)
    {
        ClatterSound* sound = *it;
        if (sound->getSound() && !sound->getSound()->isPlaying())
        {
            if (agent::AgentNode* agent = sound->getAgentNode())
                agent->removeComponent(sound);
            idleSounds.push_back(sound);
            it = playingSounds.erase(it);
        }
        else
            ++it;
    }
}

// Estimates how far the load sinks the soil under the query, shifts the query's terrain modifier
// by that amount and pushes the terrain down with it. The load is a mass; gravity is applied here.
void TrackedVehicleController::pressRut(dt::SoilTractionQuery& query, float load, bool wheel)
{
    dt::HeightMapManager* heights = dataProvider.getHeightMapManager();
    if (!heights)
        return;
    dt::TerrainModifier modifier = query.getTransformedTerrainModifier();
    const gmtl::Vec3d centre = query.getCenterOrigin();
    const bool penetrable = dataProvider.isSurfacePenetrable(centre);

    const std::vector<dt::SoilAttributePost>& posts = query.getSoilPosts();
    const std::size_t k = posts.size();
    bool water = false, wet = false;
    double change = 0.0;
    if (k > 0)
    {
        double area = query.getContactArea().first * query.getContactArea().second;
        const double postArea = heights->getPostArea();
        // Caps the contact area at what the posts cover. With an area of 0.5 and 0.1 per post, 3
        // posts reduce it to 0.3, while 8 posts leave it at 0.5.
        if (double(k) <= area / postArea)
            area = double(k) * postArea;
        for (const dt::SoilAttributePost& post : posts)
        {
            if (!post.hasSegments())
                continue;
            const dt::SoilAttributeSegment& top = post.getTopSegment();
            // A single post with water or a wet top segment decides for the whole query.
            water = water || top.isWater();
            wet = wet || top.getDegreeOfSaturation() > 0.3f;
        }
        for (const dt::SoilAttributePost& post : posts)
            change += dt::calculateHeightChange(double(load) * -gravity / double(k), area / double(k), post);
        // Each post was given an equal share of force and area, so the mean is the sinkage of the
        // query as a whole.
        change /= double(k);
    }

    float compaction = wheel ? 0.0f : 1.0f;
    // Wetness affects compaction only on vehicles that carry this component. On dry ground the
    // threshold goes back to -0.1 unless the component reports partial submersion.
    if (agent::Component* bury = getAgentNode()->getComponent("BuryComponent"))
    {
        if (wet)
        {
            bury->setValue("buriedAtDistanceThreshold", -0.001f);
            compaction = 0.0f;
        }
        else if (bury->getAsString("partiallySubmerged") != "true")
            bury->setValue("buriedAtDistanceThreshold", -0.1f);
    }

    // With the default offsets a change of -0.05 gives -0.01 + 0.2 - 0.05 = 0.14, and a change of
    // 0 gives the padding of 0.2 alone.
    const double shift = (change < 0.0 ? tractionZModifyOffset : 0.0) + tractionZPadding + change;
    gmtl::Matrix44d lift;
    lift(2, 3) = shift;
    modifier = modifier.transformBy(lift);

    bool raised = false;
    // Ground that already stands more than 0.01 above its stored base may be pressed even where
    // the surface is not penetrable; without a height page this stays false.
    if (const dt::HeightMap* page = heights->getHeightMap(heights->toDynamicTerrainPageIndex(centre)))
        raised = page->getInterpolatedHeightDeltaGridCoord(page->terrainLocalCoordToGrid(centre)) > 0.01f;
    if ((penetrable || raised) && dataProvider.getSoilCohesionAtLocation(centre) < 300000.0 && !water)
    {
        modifier.setCompactionPercentage(compaction);
        heights->pushDownTerrain(modifier);
    }

    // Shows the shifted modifier whether or not the terrain was pushed. Its corners go back into
    // the body frame because the geometry hangs below the vehicle's own transform.
    if (debugDraw)
    {
        drawInto(tractionGeometry.get());
        for (unsigned i = 0; i < modifier.getNumTriangles(); ++i)
        {
            gmtl::Vec3d a, b, c;
            modifier.getTriangle(i, a, b, c);
            const osg::Vec3 pa = toOsg(toFloat(transformPoint(inverseBodyTransform, a)));
            const osg::Vec3 pb = toOsg(toFloat(transformPoint(inverseBodyTransform, b)));
            const osg::Vec3 pc = toOsg(toFloat(transformPoint(inverseBodyTransform, c)));
            tractionGeometry->addTriangle(pa, pb, pc, osg::Vec4(0.0f, 0.0f, 1.0f, 1.0f));
            const osg::Vec4 black(0.0f, 0.0f, 0.0f, 1.0f);
            tractionGeometry->addLine(pa, pb, black);
            tractionGeometry->addLine(pb, pc, black);
            tractionGeometry->addLine(pc, pa, black);
        }
    }
}

} // namespace components
} // namespace quorvis
