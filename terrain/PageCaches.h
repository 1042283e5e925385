// The caches of received height and soil pages, waiting until the terrain needs them.
#pragma once

#include "platform/pdu/Scaled_Height_Map_PDU.h"
#include "platform/pdu/Soil_Attribute_Map_PDU.h"
#include "terrain/DynamicTerrainPageCache.h"

namespace quorvis
{
namespace terrain
{

/// The page a received record describes: its geocentric corner and vectors made terrain-local through the
/// terrain manager, snapped onto the height pages' grid when within a tenth of a post of a page corner,
/// and the page of that corner.
dt::DynamicTerrainPageIndex pageOfRecord(const KDIS::PDU::Terrain_Page_PDU& pdu);

/// Owns the PDUs it stores: removing or evicting an entry deletes its PDU, and so does destruction.
template <typename Pdu> class PduPageCache : public DynamicTerrainPageCache<Pdu*>
{
public:
    /// Capacity 16 until the terrain configuration sets it.
    PduPageCache() : DynamicTerrainPageCache<Pdu*>(16) {}
    ~PduPageCache() override
    {
        for (auto& entry : this->entries)
            delete entry.second.first;
    }
    PduPageCache(const PduPageCache&) = delete;
    PduPageCache& operator=(const PduPageCache&) = delete;

    /// A PDU replaced by another is deleted.
    typename DynamicTerrainPageCache<Pdu*>::Entry&
    setEntry(const dt::DynamicTerrainPageIndex& index,
             const typename DynamicTerrainPageCache<Pdu*>::Entry& entry) override
    {
        auto it = this->entries.find(index);
        if (it != this->entries.end() && it->second.first != entry.first)
            delete it->second.first;
        return this->entries[index] = entry;
    }

    void onRemove(const dt::DynamicTerrainPageIndex& index) override
    {
        auto it = this->entries.find(index);
        if (it != this->entries.end())
        {
            delete it->second.first;
            it->second.first = nullptr;
        }
    }

    /// Takes the PDU. A page already cached gets the newer PDU (the older is deleted) and becomes the most
    /// recently used; with capacity 0 the PDU is deleted at once. Null is ignored.
    virtual void addPdu(Pdu* pdu)
    {
        if (!pdu)
            return;
        if (this->getCapacity() == 0)
        {
            delete pdu;
            return;
        }
        const dt::DynamicTerrainPageIndex index = pageOfRecord(*pdu);
        if (this->contains(index))
            setEntry(index, {pdu, this->entries[index].second});
        this->add(index, pdu);
    }
};

class HeightMapCache : public PduPageCache<KDIS::PDU::Scaled_Height_Map_PDU>
{
};

class SoilAttributeMapCache : public PduPageCache<KDIS::PDU::Soil_Attribute_Map_PDU>
{
};

} // namespace terrain
} // namespace quorvis
