// Where the remote-control server listens: the configuration section "/config/vesk",
// <vesk listen="127.0.0.1:3003"/>, an IPv4 address and a port. Loopback unless configured otherwise.
#pragma once

#include "xml_parser/XMLHandler.h"

#include <string>

namespace quorvis
{
namespace plugin
{
namespace vesk
{

struct VeskSettings
{
    std::string address = "127.0.0.1";
    int port = 3003;
    // False when the configured text was no "a.b.c.d:port"; the server then stays off.
    bool valid = true;
    std::string listen() const { return address + ":" + std::to_string(port); }
};

// "a.b.c.d:port" with a port from 1 to 65535; false, leaving the settings alone, for anything else.
bool parseListenAddress(const std::string& text, VeskSettings& settings);

// The settings of the configuration file, or the defaults when it has no such section or cannot be read.
VeskSettings readVeskSettings(const std::string& configFile);

class VeskXMLHandler : public xml_parser::XMLHandler
{
public:
    explicit VeskXMLHandler(VeskSettings& settings);

protected:
    void setData() override;

private:
    VeskSettings& settings;
};

} // namespace vesk
} // namespace plugin
} // namespace quorvis
