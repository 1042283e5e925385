// A least-recently-used cache keyed by terrain page, with a set of pages asked for.
#pragma once

#include "platform/dt/DynamicTerrainManager.h"
#include "platform/dt/HeightMapManager.h"
#include "platform/dt/Types.h"
#include "terrain/Cache.h"

#include <set>

namespace quorvis
{
namespace terrain
{

/// Page indices order by x, then y. Adding a page clears its requested mark. Main thread only.
template <typename T> class DynamicTerrainPageCache : public utility::LRUCache<dt::DynamicTerrainPageIndex, T>
{
public:
    explicit DynamicTerrainPageCache(unsigned capacity)
        : utility::LRUCache<dt::DynamicTerrainPageIndex, T>(capacity)
    {
    }

    void add(const dt::DynamicTerrainPageIndex& index, const T& value) override
    {
        this->insert(index, value);
        requested.erase(index);
    }
    virtual void markRequested(const dt::DynamicTerrainPageIndex& index) { requested.insert(index); }
    virtual bool isRequested(const dt::DynamicTerrainPageIndex& index) const
    {
        return requested.count(index) != 0;
    }
    /// add under the page of a terrain-local position, on the height pages' grid (which must be set).
    virtual void addAtLocation(const gmtl::Vec3d& position, const T& value)
    {
        add(dt::DynamicTerrainManager::instance()->getHeightMapManager()->toDynamicTerrainPageIndex(position),
            value);
    }

protected:
    std::set<dt::DynamicTerrainPageIndex> requested;
};

} // namespace terrain
} // namespace quorvis
