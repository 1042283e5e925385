// Starts the whole application: root, configuration, logging, core, DIS, plug-ins, frames, shut-down.
#pragma once

namespace quorvis
{
namespace host
{

// Exit codes: 0 after a clean run, 1 when the root, the configuration, a controls file or the joystick
// script cannot be used, 2 for a bad command line.
int run(int argc, char* argv[]);

} // namespace host
} // namespace quorvis
