// 128-bit identifiers: random creation, the 8-4-4-4-12 text form and total ordering.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace quorvis
{
namespace utility
{

// 16 bytes in the order in which they are written as text. The default identifier is all zeros.
class Uuid
{
public:
    Uuid() = default;
    // Parses `text` as by operator=(text); a text that does not parse gives the all-zero identifier.
    explicit Uuid(const std::string& text);

    // A new random identifier (RFC 4122 version 4).
    static Uuid create();

    // Parses "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" (hexadecimal digits in either case, no braces). A text
    // that does not parse leaves the identifier unchanged.
    Uuid& operator=(const std::string& text);

    // Lower-case hexadecimal in the groups 8-4-4-4-12.
    std::string asString() const;

    bool operator==(const Uuid& other) const { return bytes == other.bytes; }
    bool operator!=(const Uuid& other) const { return bytes != other.bytes; }
    // Byte-wise over all 16 bytes, so distinct identifiers never compare equivalent as map or set keys.
    bool operator<(const Uuid& other) const { return bytes < other.bytes; }

private:
    std::array<std::uint8_t, 16> bytes{};
};

} // namespace utility
} // namespace quorvis
