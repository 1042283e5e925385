// Millisecond tick counts that time the fades of sounds.
#pragma once

#include <cstdint>
#include <functional>

namespace quorvis
{
namespace sound
{

// A clock in milliseconds that wraps at 2^32; only differences of its readings are used.
using TickSource = std::function<std::uint32_t()>;

// SDL's tick count, the clock sounds use unless given another.
std::uint32_t sdlTicks();

} // namespace sound
} // namespace quorvis
