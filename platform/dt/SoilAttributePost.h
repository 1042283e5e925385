// The soil column under one post: layers from the surface down.
#pragma once

#include "platform/dt/SoilAttributeSegment.h"

#include <vector>

namespace quorvis
{
namespace dt
{

/// Layers top first (index 0 is at the surface). Default-constructed: no layers.
/// The bottom layer stands for everything below and is never used up entirely.
class SoilAttributePost
{
public:
    /// Thickness the bottom layer keeps however much is dug from it (metres).
    static constexpr float MIN_BOTTOM_LENGTH = 0.05f;

    bool hasSegments() const { return !segments.empty(); }
    unsigned getNumSegments() const { return unsigned(segments.size()); }
    /// The surface layer; an invalid segment when the post has none.
    const SoilAttributeSegment& getTopSegment() const;
    /// Layer i from the top; an invalid segment past the bottom.
    const SoilAttributeSegment& getSegment(unsigned i) const;
    SoilAttributeSegment* getSegmentPtr(unsigned i) { return i < segments.size() ? &segments[i] : nullptr; }
    const std::vector<SoilAttributeSegment>& getSegments() const { return segments; }

    /// Thickness of the loose layers at the top (moved and not pressed since), metres.
    float getLooseSoilLength() const;
    float getTotalLength() const;

    void addSegmentToBottom(const SoilAttributeSegment& segment);
    /// Puts a layer on top, merging with the top layer when it is the same material, and keeps at most
    /// `maxSegments` layers by merging the two top ones.
    void addToTop(const SoilAttributeSegment& segment, unsigned maxSegments);
    /// Takes `metres` off the top and answers the mixture removed as it lay in the ground (invalid when
    /// nothing was there); loosen it to have it as dug soil.
    SoilAttributeSegment removeFromTop(float metres);
    /// Presses the top of the column to full compaction, keeping its solids and water, until the column is
    /// `metres` shorter: the top layers go to compaction 1 (the last one only as deep as needed, split off
    /// while the layer limit allows). Answers the shortening that dense or saturated layers could not give.
    float pressTop(float metres, unsigned maxSegments);
    void clear() { segments.clear(); }
    /// Gives every layer the ground area of the post (m^2).
    void setPostArea(float area);
    /// Same layers: materials alike (SoilAttributeSegment::sameMaterial) and lengths within a micrometre.
    bool sameLayers(const SoilAttributePost& other) const;

private:
    std::vector<SoilAttributeSegment> segments;
};

} // namespace dt
} // namespace quorvis
