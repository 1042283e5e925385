// The machine's registry of installed software on Linux: a REGEDIT4 text file, read-only.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quorvis
{
namespace registry
{

/// The file's path is the environment variable QUORVIS_TERRAIN_REGISTRY when set and not empty, else
/// "terrains.reg" beside the configuration file (utility::CoreConfiguration::getConfigFileName, or the
/// working directory while none is set).
constexpr const char* PATH_VARIABLE = "QUORVIS_TERRAIN_REGISTRY";

/// Value types with the numbers the Windows registry gives them.
enum class ValueType : uint32_t
{
    None = 0,
    String = 1,       // REG_SZ: "name"="text" or hex(1):
    ExpandString = 2, // REG_EXPAND_SZ: hex(2):
    Binary = 3,       // REG_BINARY: hex:
    Dword = 4,        // REG_DWORD: dword:xxxxxxxx
    MultiString = 7   // REG_MULTI_SZ: hex(7):
};

/// One named value: its type and its bytes as the registry answers them (a string value holds its
/// characters and a terminating NUL; a dword its four bytes, least significant first).
struct Value
{
    std::string name;
    ValueType type = ValueType::None;
    std::vector<uint8_t> data;
};

/// One key: its values in the order of the file. Names compare without regard to ASCII case.
struct Key
{
    std::string path;
    std::vector<Value> values;

    const Value* find(const std::string& name) const;
};

/// The format, as regedit writes it: a first line "REGEDIT4" (or "Windows Registry Editor Version 5.00"),
/// then "[HKEY_LOCAL_MACHINE\SOFTWARE\...]" key lines, each followed by its value lines:
///   "name"="text"            a string; \\ and \" escape a backslash and a quote
///   "name"=dword:0000002a    a 32-bit number in hexadecimal
///   "name"=hex(1):2f,74,00   typed bytes (hex: alone is binary); a line ending in \ continues
/// "@" names the key's default value. Empty lines and lines starting with ';' are skipped. A key that
/// appears twice gathers the values of both; a value named twice keeps the later one.
class RegistryFile
{
public:
    /// The path as described at PATH_VARIABLE.
    static std::string defaultPath();

    /// Reads the file; false, with the reason (and the line number) in `error`, when it cannot be opened
    /// or is not in the format above. Nothing is kept from a failed load.
    bool load(const std::string& path, std::string& error);

    /// The key of that path ("HKEY_LOCAL_MACHINE\SOFTWARE\..."), or null; compared without regard to case.
    const Key* openKey(const std::string& path) const;

private:
    std::vector<Key> keys;
};

} // namespace registry
} // namespace quorvis
