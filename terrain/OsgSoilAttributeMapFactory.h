// Makes the terrain's soil pages for the data model and deletes them when it lets them go.
#pragma once

#include "platform/dt/SoilAttributeMapFactory.h"

#include <map>
#include <memory>

namespace quorvis
{
namespace terrain
{

class OsgSoilAttributeMap;

/// Owns every page it makes until releaseSoilAttributeMap (the soil manager's removePage and clear) or its
/// own end.
class OsgSoilAttributeMapFactory : public dt::SoilAttributeMapFactory
{
public:
    ~OsgSoilAttributeMapFactory() override;
    /// Never null (the data model relies on it): an OsgSoilAttributeMap with 2k + 1 attributes of the types
    /// createAttributeTypeEnums gives and at most m layers a post (the manager's settings).
    dt::SoilAttributeMap*
    createSoilAttributeMap(const dt::DynamicTerrainPageIndex& index, float spacingX, float spacingY,
                           const utility::Grid2d<dt::SoilAttributePost>& posts) override;
    /// Deletes a page of this factory; others go to the base factory.
    void releaseSoilAttributeMap(dt::SoilAttributeMap* page) override;
    /// Pages made and not yet released.
    std::size_t getNumPages() const { return pages.size(); }

private:
    std::map<dt::SoilAttributeMap*, std::unique_ptr<OsgSoilAttributeMap>> pages;
};

} // namespace terrain
} // namespace quorvis
