#include "sound/TickSource.h"

#include <SDL2/SDL_timer.h>

namespace quorvis
{
namespace sound
{

std::uint32_t sdlTicks()
{
    return SDL_GetTicks();
}

} // namespace sound
} // namespace quorvis
