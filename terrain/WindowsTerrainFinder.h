// Installed terrains as the machine's registry lists them.
#pragma once

#include "terrain/ITerrainFinder.h"

namespace quorvis
{
namespace terrain
{

/// Reads the key "HKEY_LOCAL_MACHINE\SOFTWARE\Quorvis\ostrelle\terrains\v<version>": each string value is
/// one terrain, its name the terrain name and its data the terrain's folder (cut at the first NUL). The
/// registry is the file registry::RegistryFile::defaultPath(), read again at every call.
class WindowsTerrainFinder : public ITerrainFinder
{
public:
    std::string getTerrainLocation(int version, const std::string& name) override;
    void discoverTerrains(int version, std::vector<std::string>& names) override;

    /// The key path of a version, under the local machine.
    static std::string keyPath(int version);

private:
    void readTerrainRegistryEntries(int version, std::vector<std::string>& names);
};

} // namespace terrain
} // namespace quorvis
