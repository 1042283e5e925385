/*
 * Keeps the soil column under one post as a list of layers with the top one at index 0. Adding,
 * digging and pressing work from the top, merging layers when the caller's limit is reached.
 * Digging does not use up the bottom layer, which supplies whatever is still asked for.
 */
#include "platform/dt/SoilAttributePost.h"

#include <algorithm>
#include <cmath>

namespace quorvis
{
namespace dt
{

namespace
{
// Stands in for a missing layer; getSegment returns a reference, so it must outlive the call.
const SoilAttributeSegment noSegment;
}

const SoilAttributeSegment& SoilAttributePost::getTopSegment() const
{
    return getSegment(0);
}

const SoilAttributeSegment& SoilAttributePost::getSegment(unsigned i) const
{
    return i < segments.size() ? segments[i] : noSegment;
}

// Water is passed over, and the first firm layer ends the count: loose 0.2 over firm 0.5 over
// loose 0.3 gives 0.2.
float SoilAttributePost::getLooseSoilLength() const
{
    float loose = 0.0f;
    for (const SoilAttributeSegment& segment : segments)
    {
        if (segment.isWater())
            continue;
        if (!segment.isLoose())
            break;
        loose += segment.getLength();
    }
    return loose;
}

float SoilAttributePost::getTotalLength() const
{
    float total = 0.0f;
    for (const SoilAttributeSegment& segment : segments)
        total += segment.getLength();
    return total;
}

void SoilAttributePost::addSegmentToBottom(const SoilAttributeSegment& segment)
{
    if (segment.valid())
        segments.push_back(segment);
}

void SoilAttributePost::addToTop(const SoilAttributeSegment& segment, unsigned maxSegments)
{
    if (!segment.valid() || segment.getLength() <= 0.0f)
        return;
    if (!segments.empty() && segments.front().sameMaterial(segment))
    {
        segments.front().mixIn(segment);
        return;
    }
    segments.insert(segments.begin(), segment);
    // With a limit of 4 and four layers, the insert makes five; the new soil is then mixed into
    // the old top, leaving four.
    while (maxSegments > 0 && segments.size() > maxSegments && segments.size() > 1)
    {
        segments[1].mixIn(segments[0]);
        segments.erase(segments.begin());
    }
}

SoilAttributeSegment SoilAttributePost::removeFromTop(float metres)
{
    SoilAttributeSegment removed;
    while (metres > 0.0f && !segments.empty())
    {
        SoilAttributeSegment& top = segments.front();
        const bool bottom = segments.size() == 1;
        // The bottom layer gives all that is asked. Taking 0.3 from 0.2 over a bottom of 0.5
        // removes the upper layer, then 0.1, leaving 0.4; a larger request leaves
        // MIN_BOTTOM_LENGTH.
        const float available = bottom ? metres : std::min(metres, top.getLength());
        SoilAttributeSegment part = top;
        part.setLength(available);
        removed.mixIn(part);
        metres -= available;
        if (bottom)
            top.setLength(std::max(MIN_BOTTOM_LENGTH, top.getLength() - available));
        else if (available >= top.getLength())
            segments.erase(segments.begin());
        else
            top.setLength(top.getLength() - available);
    }
    return removed;
}

// Shortens the column by compacting layers from the top down and answers the part of `metres` it
// could not reach. Water and layers already dense are passed over.
float SoilAttributePost::pressTop(float metres, unsigned maxSegments)
{
    for (std::size_t i = 0; i < segments.size() && metres > 0.0f; ++i)
    {
        SoilAttributeSegment& layer = segments[i];
        if (layer.isWater())
            continue;
        const float length = layer.getLength();
        SoilAttributeSegment pressed = layer;
        const float dense = pressed.compactKeepingMass(1.0f);
        const float shed = length - dense;
        if (shed <= 0.0f)
            continue;
        if (shed <= metres)
        {
            layer = pressed;
            metres -= shed;
            continue;
        }
        if (segments.size() < maxSegments)
        {
            // Only the top part of this layer is pressed: the part whose pressing sheds what is left.
            const float depth = metres * length / shed;
            SoilAttributeSegment top = layer.part(depth);
            top.compactKeepingMass(1.0f);
            // Shortened before the insert, which invalidates the `layer` reference.
            layer.setLength(length - depth);
            segments.insert(segments.begin() + long(i), top);
            metres = 0.0f;
        }
        else
        {
            // No room for another layer: the whole layer is pressed as far as needed.
            const float target = length - metres;
            // The solids keep their volume, so the target length fixes the porosity: length 0.4 at
            // porosity 0.5 holds 0.2 of solids, and a target of 0.35 needs 1 - 0.2 / 0.35, about
            // 0.43. Its place between loose and dense porosity is the compaction to apply.
            const float solids = length * (1.0f - layer.getPorosity());
            const float porosity = 1.0f - solids / target;
            layer.compactKeepingMass((layer.getLoosePorosity() - porosity) /
                                     (layer.getLoosePorosity() - layer.getDensePorosity()));
            metres -= length - layer.getLength();
        }
    }
    // Rounding in the subtractions can end just below zero.
    return std::max(0.0f, metres);
}

// Compares layer by layer, so 0.2 over 0.3 of one material differs from a single 0.5.
bool SoilAttributePost::sameLayers(const SoilAttributePost& other) const
{
    if (segments.size() != other.segments.size())
        return false;
    for (std::size_t i = 0; i < segments.size(); ++i)
        if (!segments[i].sameMaterial(other.segments[i]) ||
            std::fabs(segments[i].getLength() - other.segments[i].getLength()) > 1e-6f)
            return false;
    return true;
}

void SoilAttributePost::setPostArea(float area)
{
    for (SoilAttributeSegment& segment : segments)
        segment.setPostArea(area);
}

} // namespace dt
} // namespace quorvis
