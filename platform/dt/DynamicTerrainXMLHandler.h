// Reads the data model's own settings from the terrain section of the configuration.
#pragma once

#include "xml_parser/XMLHandler.h"

#include <string>

namespace quorvis
{
namespace dt
{

/// Attributes of the base element (for example "/config/terrain"), all optional:
/// "pageBreadth" (metres, default 4), "postsPerPage" (default 17) set the page geometry of both
/// managers; "soilAttributesEnabled" (bool), "soilProfile" (name), "soilAttributePairs" and
/// "soilSegmentsPerPost" (k and m of the soil pages) and "simManager" (bool).
/// Derived readers call setData() of this class first; it applies the values to the managers held by
/// DynamicTerrainManager::instance() (those absent are skipped).
class DynamicTerrainXMLHandler : public xml_parser::XMLHandler
{
public:
    explicit DynamicTerrainXMLHandler(const std::string& basePath);
    ~DynamicTerrainXMLHandler() override;

protected:
    void setData() override;
};

} // namespace dt
} // namespace quorvis
