/*
 * Looks up installed terrains in a registry file: one route lists their names, the other turns a
 * name into its folder. Both go through openKey, which loads the file and picks the key of one
 * version, so nothing is kept between calls. They differ when the registry or the key is missing:
 * listing adds no names, while the folder lookup throws std::runtime_error.
 */
#include "terrain/WindowsTerrainFinder.h"

#include "logging/Logger.h"
#include "platform/registry/RegistryFile.h"

#include <filesystem>
#include <stdexcept>

namespace quorvis
{
namespace terrain
{

QUORVIS_LOG_CATEGORY(finderLog, "terrain");

namespace
{

// The key, or null when the registry or the key is missing. A registry file that exists but cannot be
// read is reported, since every installed terrain is then missing.
const registry::Key* openKey(registry::RegistryFile& file, int version)
{
    const std::string path = registry::RegistryFile::defaultPath();
    std::string error;
    if (!std::filesystem::exists(path))
        return nullptr;
    if (!file.load(path, error))
    {
        QUORVIS_LOG(finderLog, LEVEL_WARN, "Cannot read the terrain registry: " << error);
        return nullptr;
    }
    return file.openKey(WindowsTerrainFinder::keyPath(version));
}

} // namespace

std::string WindowsTerrainFinder::keyPath(int version)
{
    return "HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvis\\ostrelle\\terrains\\v" + std::to_string(version);
}

void WindowsTerrainFinder::discoverTerrains(int version, std::vector<std::string>& names)
{
    readTerrainRegistryEntries(version, names);
}

// Appends to names without clearing it first. Value types are not looked at here, only in
// getTerrainLocation.
void WindowsTerrainFinder::readTerrainRegistryEntries(int version, std::vector<std::string>& names)
{
    registry::RegistryFile file;
    const registry::Key* key = openKey(file, version);
    if (!key)
        return;
    for (const registry::Value& value : key->values)
        names.push_back(value.name);
}

std::string WindowsTerrainFinder::getTerrainLocation(int version, const std::string& name)
{
    // Declared here, not inside openKey, so that the file outlasts the use of the key pointer
    // taken from it.
    registry::RegistryFile file;
    const registry::Key* key = openKey(file, version);
    if (!key)
        throw std::runtime_error("Could not open terrain version registry key.");
    const registry::Value* value = key->find(name);
    if (!value)
        throw std::runtime_error("Could not read registry value for " + name);
    if (value->type != registry::ValueType::String)
        throw std::runtime_error("Incorrect registry value type for " + name);
    // The data is raw bytes that may carry a terminator: "D:/t\0" gives "D:/t". Without a NUL,
    // find returns npos and substr keeps the whole text.
    const std::string data(value->data.begin(), value->data.end());
    return data.substr(0, data.find('\0'));
}

} // namespace terrain
} // namespace quorvis
