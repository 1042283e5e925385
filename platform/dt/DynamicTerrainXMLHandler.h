// Reads the data model's own settings from the terrain section of the configuration.
#pragma once

#include "xml_parser/XMLHandler.h"

#include <string>

namespace quorvis
{
namespace dt
{

/// Settings below the base path (for example "/config/terrain"), all optional; an absent one keeps the
/// current value:
/// - "<base>/grid": "pageBreadth" (metres, default 4) and "postsPerPage" (default 17), the page geometry of
///   both managers (a height page record is then 578 bytes, a soil page record about 6 KB);
/// - "<base>/soilAttribution": "enabled" (bool, default false), "profileFile" (the soil profile file,
///   default DEFAULT_PROFILE_FILE, read every time; see SoilProfile::load), "profile" (the name of a profile
///   in it), "attributePairs" and "segmentsPerPost" (k and m of the soil pages, default 1 and 4);
///   a geometry whose height or soil records would exceed PageRecordSize::LIMIT with these is refused with an
///   ERROR and the old one kept;
/// - "<base>": "simManager" (bool, default false), this station keeps the authoritative soil.
/// Derived readers call setData() of this class first; it applies the values to the managers held by
/// DynamicTerrainManager::instance() (absent managers are skipped).
class DynamicTerrainXMLHandler : public xml_parser::XMLHandler
{
public:
    /// Relative to the working directory, the application root at run time.
    static const char* const DEFAULT_PROFILE_FILE;

    explicit DynamicTerrainXMLHandler(const std::string& basePath);
    ~DynamicTerrainXMLHandler() override;

protected:
    void setData() override;
};

} // namespace dt
} // namespace quorvis
