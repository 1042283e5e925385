// What a scenario's "scenario.xml" holds: the terrain, its soil profile and the weather.
#pragma once

#include <string>

namespace quorvis
{
namespace xml_parser
{
class XMLNode;
}

namespace application
{

struct ScenarioWeather
{
    float horizontalWindSpeed = 0.0f;
    float verticalWindSpeed = 0.0f;
    float windDirection = 0.0f;
    float fog = 0.0f;
    float temperature = 0.0f;
    float precipitationRate = 0.0f;
    float precipitationPercentage = 0.0f;
};

struct ScenarioSettings
{
    std::string name;
    std::string terrainName;
    std::string soilProfileName;
    ScenarioWeather weather;
};

// Reads the document's "scenario" root. False, with `error` saying what is missing or unreadable, when the
// document is no scenario; `settings` is then untouched.
bool readScenarioSettings(const xml_parser::XMLNode& root, ScenarioSettings& settings, std::string& error);

} // namespace application
} // namespace quorvis
