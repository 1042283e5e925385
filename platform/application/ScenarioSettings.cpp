/*
 * Checks the root and its two required children, then reads names and weather figures into a local
 * copy that replaces the caller's settings on success. The first problem found ends the read and
 * supplies the error text.
 */
#include "platform/application/ScenarioSettings.h"
#include "xml_parser/XMLNode.h"

#include <locale>
#include <sstream>

namespace quorvis
{
namespace application
{

namespace
{
bool readFloat(const xml_parser::XMLNode& element, const char* attribute, float& value, std::string& error)
{
    std::string text;
    if (!element.getAttributeValueString(attribute, text))
    {
        error = "weatherEntry has no " + std::string(attribute);
        return false;
    }
    std::istringstream in(text);
    // The classic locale keeps "2.5" readable where the user's locale writes a decimal comma.
    in.imbue(std::locale::classic());
    in >> value;
    // Trailing blanks are accepted, but other leftovers are not: "3.5 " passes and "3.5 m" is
    // refused.
    if (!in || !(in >> std::ws).eof())
    {
        error = "weatherEntry " + std::string(attribute) + " is no number: \"" + text + "\"";
        return false;
    }
    return true;
}
} // namespace

bool readScenarioSettings(const xml_parser::XMLNode& root, ScenarioSettings& settings, std::string& error)
{
    if (!root.is("scenario"))
    {
        error = "the root element is not scenario";
        return false;
    }
    const xml_parser::XMLNode* terrain = root.getChild("terrainEntry");
    const xml_parser::XMLNode* weather = root.getChild("weatherEntry");
    if (terrain == nullptr || weather == nullptr)
    {
        error = "terrainEntry or weatherEntry is missing";
        return false;
    }
    ScenarioSettings read;
    read.name = root.getAttributeValue("name");
    read.terrainName = terrain->getAttributeValue("name");
    // The soil profile is optional; without it the name stays empty.
    if (const xml_parser::XMLNode* soil = terrain->getChild("soilProfile"))
        read.soilProfileName = soil->getAttributeValue("name");
    ScenarioWeather& w = read.weather;
    // Attribute names are matched as spelled, "horizonal_wind_speed" included. The chain stops at
    // the first failure, so the error names that attribute.
    if (!readFloat(*weather, "horizonal_wind_speed", w.horizontalWindSpeed, error) ||
        !readFloat(*weather, "vertical_wind_speed", w.verticalWindSpeed, error) ||
        !readFloat(*weather, "wind_direction", w.windDirection, error) ||
        !readFloat(*weather, "fog", w.fog, error) || !readFloat(*weather, "temp", w.temperature, error) ||
        !readFloat(*weather, "precipitation_rate", w.precipitationRate, error) ||
        !readFloat(*weather, "precipitation_percentage", w.precipitationPercentage, error))
        return false;
    settings = read;
    return true;
}

} // namespace application
} // namespace quorvis
