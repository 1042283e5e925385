/*
 * Fills in a munition's fields and derives its crater from the TNT equivalent alone: depth and
 * radius both start from its square root and pass through one clamp, which keeps them within the
 * bounds given by the getters.
 */
#include "munition/Munition.h"

#include <cmath>
#include <utility>

namespace quorvis
{
namespace munition
{
namespace
{
// NaN fails both comparisons with the bounds, so test for "not at least the minimum".
float clamp(float value, float minimum, float maximum)
{
    if (!(value >= minimum))
        return minimum;
    return value > maximum ? maximum : value;
}
} // namespace

Munition::Munition(const std::string& displayName, const std::string& id,
                   const std::string& munitionCapability, std::string ammunitionCategoryID,
                   std::string indirectFireGeneralAmmunitionCategory, std::string casualtyMunitionCategory,
                   float weight, float volume, float poundsTNTEquivalent)
    : id(id), displayName(displayName), munitionCapability(munitionCapability),
      ammunitionCategoryID(std::move(ammunitionCategoryID)),
      indirectFireGeneralAmmunitionCategory(std::move(indirectFireGeneralAmmunitionCategory)),
      casualtyMunitionCategory(std::move(casualtyMunitionCategory)), poundsTNTEquivalent(poundsTNTEquivalent),
      weight(weight), volume(volume)
{
}

float Munition::calculateDetonationDepth() const
{
    // 49 pounds give 7 / 3.5 = 2 m; from 110.25 pounds (10.5 / 3.5) upwards the depth stays at 3
    // m.
    return clamp(std::sqrt(poundsTNTEquivalent) / 3.5f, getMinimumDetonationDepth(),
                 getMaximumDetonationDepth());
}

float Munition::calculateDetonationRadius() const
{
    // 100 pounds give 10 m, 625 pounds reach the 25 m limit, and zero is raised to 0.2 m.
    return clamp(std::sqrt(poundsTNTEquivalent), getMinimumDetonationRadius(), getMaximumDetonationRadius());
}

} // namespace munition
} // namespace quorvis
