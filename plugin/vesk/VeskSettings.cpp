/*
 * Turns the configured listen text into a checked IPv4 address and port. readVeskSettings starts
 * from the defaults and lets the XML handler overwrite them through a reference while the reader
 * parses. The handler passes the attribute to parseListenAddress and clears the valid flag when
 * that refuses the text.
 */
#include "plugin/vesk/VeskSettings.h"
#include "logging/Logger.h"
#include "xml_parser/XMLReader.h"

#include <arpa/inet.h>

#include <filesystem>

namespace quorvis
{
namespace plugin
{
namespace vesk
{

QUORVIS_LOG_CATEGORY(settingsLog, "xmlrpc.vesk");

bool parseListenAddress(const std::string& text, VeskSettings& settings)
{
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos)
        return false;
    const std::string address = text.substr(0, colon);
    const std::string port = text.substr(colon + 1);
    in_addr parsed{};
    // The five-digit limit comes before std::stoi, so the number is at most 99999 and cannot
    // overflow; the range check below then refuses 65536.
    if (inet_pton(AF_INET, address.c_str(), &parsed) != 1 || port.empty() || port.size() > 5 ||
        port.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int number = std::stoi(port);
    if (number < 1 || number > 65535)
        return false;
    // Written only after every check has passed, so a refused text leaves both fields as they
    // were.
    settings.address = address;
    settings.port = number;
    return true;
}

VeskSettings readVeskSettings(const std::string& configFile)
{
    VeskSettings settings;
    if (configFile.empty() || !std::filesystem::is_regular_file(configFile))
        return settings;
    VeskXMLHandler handler(settings);
    xml_parser::XMLReader reader;
    reader.registerHandler(&handler);
    reader.parse(configFile);
    return settings;
}

VeskXMLHandler::VeskXMLHandler(VeskSettings& settings)
    : xml_parser::XMLHandler("/config/vesk"), settings(settings)
{
}

void VeskXMLHandler::setData()
{
    std::string listen;
    // Without the attribute the defaults stay and valid remains true.
    if (!getValue(getBasePath(), "listen", listen, 0))
        return;
    if (!parseListenAddress(listen, settings))
    {
        settings.valid = false;
        QUORVIS_LOG(settingsLog, LEVEL_ERROR,
                    "Invalid listen address \"" << listen << "\" (expected a.b.c.d:port): no remote control");
    }
}

} // namespace vesk
} // namespace plugin
} // namespace quorvis
