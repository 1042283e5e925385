/*
 * Makes, reads and writes 128-bit identifiers held as 16 bytes in text order. Creation fills the
 * bytes from a generator owned by the calling thread and then fixes the version and variant bits.
 * Parsing collects into a temporary array and commits it only after the whole text is accepted;
 * the text constructor uses the same path, starting from zeros.
 */
#include "utils/Uuid.h"

#include <cstdio>
#include <random>

namespace quorvis
{
namespace utility
{

namespace
{
constexpr std::size_t textLength = 36;

bool isHyphenPosition(std::size_t i)
{
    return i == 8 || i == 13 || i == 18 || i == 23;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

Uuid::Uuid(const std::string& text)
{
    *this = text;
}

Uuid Uuid::create()
{
    // One generator per thread, seeded from the system's entropy source.
    thread_local std::mt19937_64 generator{[]
                                           {
                                               std::random_device device;
                                               std::seed_seq seed{device(), device(), device(), device(),
                                                                  device(), device(), device(), device()};
                                               return std::mt19937_64(seed);
                                           }()};
    Uuid id;
    for (std::size_t i = 0; i < id.bytes.size(); i += 8)
    {
        // One 64-bit draw fills eight bytes, lowest byte first, so two draws fill the identifier.
        std::uint64_t value = generator();
        for (std::size_t j = 0; j < 8; ++j, value >>= 8)
            id.bytes[i + j] = static_cast<std::uint8_t>(value);
    }
    // Must follow the random fill, which would overwrite it. Keeps the low four bits: 0xab becomes
    // 0x4b.
    id.bytes[6] = static_cast<std::uint8_t>((id.bytes[6] & 0x0f) | 0x40); // version 4
    id.bytes[8] = static_cast<std::uint8_t>((id.bytes[8] & 0x3f) | 0x80); // RFC 4122 variant
    return id;
}

Uuid& Uuid::operator=(const std::string& text)
{
    // With the length fixed here, text[i + 1] below stays in range: the last pair starts at index
    // 34.
    if (text.size() != textLength)
        return *this;
    std::array<std::uint8_t, 16> parsed{};
    std::size_t byte = 0;
    for (std::size_t i = 0; i < textLength; ++i)
    {
        if (isHyphenPosition(i))
        {
            if (text[i] != '-')
                return *this;
            continue;
        }
        const int high = hexValue(text[i]);
        const int low = hexValue(text[i + 1]);
        if (high < 0 || low < 0)
            return *this;
        parsed[byte++] = static_cast<std::uint8_t>(high << 4 | low);
        // Skips the second digit of the pair. The groups have even lengths, so a pair never spans
        // a hyphen.
        ++i;
    }
    bytes = parsed;
    return *this;
}

std::string Uuid::asString() const
{
    char text[textLength + 1];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                  bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                  bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

} // namespace utility
} // namespace quorvis
