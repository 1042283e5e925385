// A Sound whose culling and OpenAL source the tests can reach, and a clock they can set.
#pragma once

#include "sound/Sound.h"

#include <AL/al.h>

#include <cstdint>

namespace quorvis
{
namespace sound
{
namespace test
{

struct FakeClock
{
    std::uint32_t now = 0;
    TickSource source()
    {
        return [this] { return now; };
    }
};

class ProbeSound : public Sound
{
public:
    using Sound::kill;
    using Sound::Sound;

    using Sound::hasSource;
    unsigned int sourceName() const { return source; }

    ALint sourceInt(ALenum parameter) const
    {
        ALint value = -1;
        alGetSourcei(source, parameter, &value);
        return value;
    }
    float sourceFloat(ALenum parameter) const
    {
        ALfloat value = -1.0f;
        alGetSourcef(source, parameter, &value);
        return value;
    }

protected:
    ~ProbeSound() override = default;
};

} // namespace test
} // namespace sound
} // namespace quorvis
