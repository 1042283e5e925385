// Discovery of the terrains installed on the machine.
#pragma once

#include <string>
#include <vector>

namespace quorvis
{
namespace terrain
{

class ITerrainFinder
{
public:
    virtual ~ITerrainFinder() = default;
    /// The folder of the installed terrain `name`; throws std::runtime_error saying why when there is none.
    virtual std::string getTerrainLocation(int version, const std::string& name) = 0;
    /// Appends the names of the installed terrains of that version; none when nothing is installed.
    virtual void discoverTerrains(int version, std::vector<std::string>& names) = 0;
};

} // namespace terrain
} // namespace quorvis
