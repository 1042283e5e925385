// A shell whose DIS endpoint is on, on loopback ports of the test's own: it sends to the station and
// receives on its own port. SOIL_SERVER (a compile definition) makes it a soil server.
#pragma once

#include "dis/testsupport/UdpPeer.h"
#include "qtapplication/QtApplication.h"

#include <string>

namespace quorvis
{
namespace qtapplication
{
namespace test
{

constexpr bool soilServer = SOIL_SERVER;

// Set up by the test program's main.
QtApplication& shell();
// Hears what the shell sends.
testsupport::UdpPeer& station();
// The port the shell's endpoint receives on.
int receivePort();
// The soil server's decal folder, made with a file in it before the shell started.
const std::string& decalFolder();

} // namespace test
} // namespace qtapplication
} // namespace quorvis
