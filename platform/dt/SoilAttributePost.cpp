#include "platform/dt/SoilAttributePost.h"

#include <algorithm>

namespace quorvis
{
namespace dt
{

namespace
{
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

float SoilAttributePost::getLooseSoilLength() const
{
    float loose = 0.0f;
    for (const SoilAttributeSegment& segment : segments)
    {
        if (segment.isCompact())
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
    // Dug soil is loose whatever it was in the ground.
    removed.setDegreeOfCompaction(0.0f);
    return removed;
}

void SoilAttributePost::compactTop(float metres, float degreeOfCompaction)
{
    for (SoilAttributeSegment& segment : segments)
    {
        if (metres <= 0.0f)
            break;
        if (!segment.isWater())
            segment.setDegreeOfCompaction(std::max(segment.getDegreeOfCompaction(), degreeOfCompaction));
        metres -= segment.getLength();
    }
}

void SoilAttributePost::setPostArea(float area)
{
    for (SoilAttributeSegment& segment : segments)
        segment.setPostArea(area);
}

} // namespace dt
} // namespace quorvis
