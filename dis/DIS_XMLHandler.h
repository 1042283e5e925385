// Reader of the "/config/dis" section, which configures the DIS endpoint and then initialises it.
#pragma once

#include "xml_parser/XMLHandler.h"

#include <string>
#include <vector>

namespace quorvis
{
namespace xml_parser
{

class DIS_XMLHandler : public XMLHandler
{
public:
    explicit DIS_XMLHandler(const std::string& basePath = "/config/dis");
    ~DIS_XMLHandler() override;

    // PDU-handler plug-in file names in document order, surrounding whitespace removed; never cleared.
    const std::vector<std::string>& getPluginFileNames() const { return pluginFileNames; }

protected:
    // Copies the values present into DISInterface::instance(), sets the decal path, collects the plug-in
    // names and calls DISInterface::initialize.
    void setData() override;

private:
    std::vector<std::string> pluginFileNames;
};

} // namespace xml_parser
} // namespace quorvis
