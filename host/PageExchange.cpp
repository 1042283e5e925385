/*
 * Carries terrain pages out to and in from the other stations, through the shared TerrainManager
 * and DISInterface instances. Sending walks all pages of both page managers; receiving empties the
 * endpoint's two queues and sorts the PDUs by their dynamic type. Either manager may be null, and
 * its pages are then passed over.
 */
#include "host/PageExchange.h"

#include "dis/DISInterface.h"
#include "logging/Logger.h"
#include "platform/pdu/Scaled_Height_Map_PDU.h"
#include "platform/pdu/Soil_Attribute_Map_PDU.h"
#include "terrain/OsgHeightMapManager.h"
#include "terrain/OsgSoilAttributeMapManager.h"
#include "terrain/TerrainManager.h"

namespace quorvis
{
namespace host
{

QUORVIS_LOG_CATEGORY(pagesLog, "host.pages");

void PageExportCallback::exportDynamicTerrainData()
{
    if (exportDue())
        exportAllPages();
}

void PageExportCallback::exportAllPages() const
{
    // The ref_ptr keeps the terrain alive during the walk. The casts below fix the argument type,
    // and with it the exportData overload that is called.
    const osg::ref_ptr<terrain::TerrainManager> terrain = terrain::TerrainManager::instance();
    if (const terrain::OsgHeightMapManager* heights = terrain->getHeightMapManager())
        for (const auto& entry : heights->getHeightMaps())
            exportData(static_cast<const dt::HeightMap*>(entry.second));
    if (const terrain::OsgSoilAttributeMapManager* soil = terrain->getSoilAttributeMapManager())
        for (const auto& entry : soil->getSoilAttributeMaps())
            exportData(static_cast<const dt::SoilAttributeMap*>(entry.second));
}

PageDrain::Counts PageDrain::drain()
{
    dis::DISInterface* dis = dis::DISInterface::instance();
    const osg::ref_ptr<terrain::TerrainManager> terrain = terrain::TerrainManager::instance();
    Counts counts;
    // Entity states are queued only when some handler asked for them; nothing here uses them.
    counts.others += dis->takeQueuedEntityStatePDUs().size();
    for (const std::unique_ptr<KDIS::PDU::Header>& pdu : dis->takeQueuedPDUs())
    {
        if (auto* height = dynamic_cast<const KDIS::PDU::Scaled_Height_Map_PDU*>(pdu.get()))
        {
            if (terrain::OsgHeightMapManager* heights = terrain->getHeightMapManager())
                heights->onHeightMapUpdate(*height);
            // Counted even when the manager is null and the page went nowhere, so the number tells
            // what arrived.
            ++counts.heightPages;
        }
        else if (auto* soilPage = dynamic_cast<const KDIS::PDU::Soil_Attribute_Map_PDU*>(pdu.get()))
        {
            if (terrain::OsgSoilAttributeMapManager* soil = terrain->getSoilAttributeMapManager())
                soil->onSoilAttributeMapUpdate(*soilPage);
            ++counts.soilPages;
        }
        else
            ++counts.others;
    }
    if (counts.heightPages || counts.soilPages)
        QUORVIS_LOG(pagesLog, LEVEL_DEBUG,
                    "Applied " << counts.heightPages << " height and " << counts.soilPages << " soil pages");
    // The returned counts cover this call alone: draining 2 height pages and then 3 returns 3 the
    // second time and leaves a total of 5.
    totals.heightPages += counts.heightPages;
    totals.soilPages += counts.soilPages;
    totals.others += counts.others;
    return counts;
}

} // namespace host
} // namespace quorvis
