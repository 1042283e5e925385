// The terrain state file: the deformed pages of a scenario as a DIS recording, "terrain.log".
#include "logging/Logger.h"
#include "platform/pdu/DIS_Logger_Playback.h"
#include "platform/pdu/DIS_Logger_Record.h"
#include "platform/pdu/KException.h"
#include "platform/pdu/PDU_Factory.h"
#include "platform/pdu/Scaled_Height_Map_PDU.h"
#include "platform/pdu/Soil_Attribute_Map_PDU.h"
#include "terrain/OsgHeightMap.h"
#include "terrain/OsgHeightMapManager.h"
#include "terrain/OsgSoilAttributeMap.h"
#include "terrain/OsgSoilAttributeMapManager.h"
#include "terrain/TerrainManager.h"
#include "utils/CoreConfiguration.h"

#include <fstream>

namespace quorvis
{
namespace terrain
{

QUORVIS_LOG_CATEGORY(stateLog, "terrain");

namespace
{

// Puts no separator between the scenario path and the name, so the path must end in its own:
// "scenarios/" and "alpha" give "scenarios/alpha/terrain.log".
std::string stateFilePath(const std::string& scenarioName)
{
    return utility::CoreConfiguration::getScenarioPath() + scenarioName + "/terrain.log";
}

} // namespace

// Writes the soil pages, if enabled, and then the height pages, which is also the order in which
// deserialize meets them. A KDIS failure is logged and not passed on, so the caller does not learn
// of it.
void TerrainManager::serialize(const std::string& scenarioName) const
{
    const std::string path = stateFilePath(scenarioName);
    try
    {
        KDIS::UTILS::DIS_Logger_Record recorder(path, false);
        const OsgSoilAttributeMapManager* soil = getSoilAttributeMapManager();
        if (soil->getAttributesEnabled())
            for (const auto& entry : soil->getSoilAttributeMaps())
                if (const auto* page = dynamic_cast<const OsgSoilAttributeMap*>(entry.second))
                    page->serialize(recorder);
        for (const auto& entry : heightMapManager->getHeightMaps())
            if (const auto* page = dynamic_cast<const OsgHeightMap*>(entry.second))
                page->serialize(recorder);
        // Comes after both loops so that it covers all the pages, and stays inside the try so that
        // a failed write is logged too.
        recorder.Save();
    }
    catch (const KDIS::KException& error)
    {
        QUORVIS_LOG(stateLog, LEVEL_ERROR,
                    "Failed to save dynamic terrain to " << path << ": " << error.what());
    }
}

// Replays the recording through the same update handlers that take height and soil PDUs. A missing
// or empty file counts as a scenario without saved terrain and returns silently.
void TerrainManager::deserialize(const std::string& scenarioName)
{
    const std::string path = stateFilePath(scenarioName);
    {
        // The inner scope closes the probe before the player opens the same file.
        std::ifstream probe(path, std::ios::binary);
        if (!probe || probe.peek() == std::ifstream::traits_type::eof())
            return;
    }
    OsgSoilAttributeMapManager* soil = getSoilAttributeMapManager();
    try
    {
        KDIS::UTILS::DIS_Logger_Playback player(path, 0);
        const KDIS::UTILS::PDU_Factory factory;
        while (!player.EndOfLogReached())
        {
            KDIS::KUINT64 timeStamp = 0;
            // DIS data is big-endian. A new stream for each PDU keeps bytes left over from one out
            // of the next.
            KDIS::KDataStream stream(KDIS::Big_Endian);
            player.GetNextPDU(timeStamp, stream);
            const std::unique_ptr<KDIS::PDU::Header> pdu = factory.Decode(stream);
            // The decoded type selects the handler, and other kinds of PDU, or a null result,
            // match neither branch.
            if (const auto* heights = dynamic_cast<const KDIS::PDU::Scaled_Height_Map_PDU*>(pdu.get()))
                heightMapManager->onHeightMapUpdate(*heights);
            else if (const auto* soilPage = dynamic_cast<const KDIS::PDU::Soil_Attribute_Map_PDU*>(pdu.get()))
            {
                // Soil pages in a recording are read but dropped when soil attributes are disabled
                // now, so such a file still restores its heights.
                if (soil->getAttributesEnabled())
                    soil->onSoilAttributeMapUpdate(*soilPage);
            }
        }
        // Damage is reported once, after the loop. Pages applied up to then stay in place, as they
        // do after an exception.
        if (!player.GetDamage().empty())
            QUORVIS_LOG(stateLog, LEVEL_ERROR, "Failed to load dynamic terrain: " << player.GetDamage());
    }
    catch (const KDIS::KException& error)
    {
        QUORVIS_LOG(stateLog, LEVEL_ERROR, "Failed to load dynamic terrain: " << error.what());
    }
    // Runs after a failed replay as well, and marks all height maps, including those the file did
    // not mention.
    for (const auto& entry : heightMapManager->getHeightMaps())
        entry.second->setChanged(true);
}

} // namespace terrain
} // namespace quorvis
