// The core's scenario operations: reading "scenario.xml", applying it and the terrain state around saves.
#include "platform/application/Application.h"

#include "logging/Logger.h"
#include "platform/dt/SoilAttributeMapManager.h"
#include "platform/weather/WeatherManager.h"
#include "terrain/OsgSoilAttributeMapManager.h"
#include "terrain/TerrainManager.h"
#include "utils/CoreConfiguration.h"
#include "xml_parser/XMLNode.h"
#include "xml_parser/XMLNodeCreator.h"

#include <fstream>

namespace quorvis
{
namespace application
{

QUORVIS_LOG_CATEGORY(scenarioLog, "application");

bool Application::parseScenarioXML()
{
    // The old result goes first, so a failed read never leaves the previous scenario waiting for
    // applyScenario.
    parsedScenario.reset();
    const std::string path = utility::CoreConfiguration::getScenarioPath() + scenarioName + "/scenario.xml";
    std::ifstream in(path);
    if (!in)
    {
        QUORVIS_LOG(scenarioLog, LEVEL_ERROR, "Cannot read the scenario file " << path);
        return false;
    }
    xml_parser::XMLNodeCreator creator;
    const bool parsed = creator.parse(in) != 0;
    // The unique_ptr takes the tree over, which frees it on the failing and the successful return
    // alike.
    const std::unique_ptr<xml_parser::XMLNode> root(creator.getRoot());
    auto settings = std::make_unique<ScenarioSettings>();
    // This text is logged when parsing fails or gives no root, because the condition then stops
    // before readScenarioSettings can set a reason of its own.
    std::string error = "it does not parse";
    if (!parsed || !root || !readScenarioSettings(*root, *settings, error))
    {
        QUORVIS_LOG(scenarioLog, LEVEL_ERROR, "The scenario file " << path << " is unusable: " << error);
        return false;
    }
    parsedScenario = std::move(settings);
    return true;
}

void Application::applyScenario()
{
    if (!parsedScenario)
        return;
    // Moving the pointer out empties parsedScenario, so one parse serves one apply and a second
    // call returns at the check above.
    const std::unique_ptr<ScenarioSettings> scenario = std::move(parsedScenario);
    // Loading discards every deformation, so it has to come before deserialize, which brings the
    // recorded ones back.
    resetAndLoadTerrain(scenario->terrainName);
    osg::ref_ptr<terrain::TerrainManager> terrain = terrain::TerrainManager::instance();
    if (!scenario->soilProfileName.empty())
        terrain->getSoilAttributeMapManager()->setCurrentSoilProfile(scenario->soilProfileName);

    weather::WeatherManager* weather = weather::WeatherManager::instance();
    const ScenarioWeather& w = scenario->weather;
    weather->getAirController()->setWind(w.horizontalWindSpeed, w.verticalWindSpeed, w.windDirection);
    weather->getPrecipitationController()->setFogPercentage(w.fog);
    weather->getPrecipitationController()->setPrecipitationRate(w.precipitationRate);
    weather->getPrecipitationController()->setPrecipitationPercentage(w.precipitationPercentage);
    weather->getTemperatureController()->setTemperature(w.temperature);

    // The folder comes from scenarioName as it is now, not from the parsed settings, so the name
    // must stay the same between parseScenarioXML and this call.
    terrain->deserialize(scenarioName);
}

void Application::prepareScenarioSave()
{
    // Uses the same key as deserialize in applyScenario, so the state is found again under this
    // name.
    terrain::TerrainManager::instance()->serialize(scenarioName);
}

void Application::resetAndLoadTerrain(const std::string& terrainName)
{
    terrain::TerrainManager::instance()->loadDatabase(terrainName);
}

} // namespace application
} // namespace quorvis
