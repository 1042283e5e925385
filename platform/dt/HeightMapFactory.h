// Makes height pages; subclasses make their own page types.
#pragma once

#include "platform/dt/Types.h"
#include "utils/Grid2d.h"

#include <map>
#include <memory>

namespace quorvis
{
namespace dt
{

class HeightMap;

/// The base factory makes plain HeightMap pages and owns them until releaseHeightMap or its own end.
/// Pages made by an overriding createHeightMap are never deleted by the data model (their owner, for
/// example a reference-counted scene node, decides their life); releaseHeightMap ignores them.
class HeightMapFactory
{
public:
    virtual HeightMap* createHeightMap(const DynamicTerrainPageIndex& index, float spacingX, float spacingY,
                                       const utility::Grid2d<float>& heights);
    virtual ~HeightMapFactory();
    /// Deletes a page this factory made and still owns; anything else is left alone.
    virtual void releaseHeightMap(HeightMap* page);

private:
    std::map<HeightMap*, std::unique_ptr<HeightMap>> owned;
};

} // namespace dt
} // namespace quorvis
