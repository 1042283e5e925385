// Makes soil pages; subclasses make their own page types.
#pragma once

#include "platform/dt/SoilAttributePost.h"
#include "platform/dt/Types.h"
#include "utils/Grid2d.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace quorvis
{
namespace dt
{

class SoilAttributeMap;

/// Ownership as for HeightMapFactory: the base factory owns the plain pages it makes.
class SoilAttributeMapFactory
{
public:
    virtual ~SoilAttributeMapFactory();
    /// A page with 2k + 1 attributes of the types createAttributeTypeEnums gives and at most m layers a
    /// post, k and m being the manager's settings (setSettings); 1 and 4 until set.
    virtual SoilAttributeMap* createSoilAttributeMap(const DynamicTerrainPageIndex& index, float spacingX,
                                                     float spacingY,
                                                     const utility::Grid2d<SoilAttributePost>& posts);
    /// The attribute types of a new page.
    virtual std::vector<uint8_t> createAttributeTypeEnums();
    virtual void releaseSoilAttributeMap(SoilAttributeMap* page);

    void setSettings(unsigned k, unsigned m)
    {
        attributePairs = k;
        maxSegments = m;
    }
    unsigned getNumAttributes() const { return 2 * attributePairs + 1; }
    unsigned getMaxSegments() const { return maxSegments; }

private:
    unsigned attributePairs = 1;
    unsigned maxSegments = 4;
    std::map<SoilAttributeMap*, std::unique_ptr<SoilAttributeMap>> owned;
};

} // namespace dt
} // namespace quorvis
