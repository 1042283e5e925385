/*
 * Parses a REGEDIT4 text file into keys with typed values and looks them up without regard to
 * case. load trims and joins the lines, then takes each as header, comment, key or value;
 * readQuoted reads a value's name and readData turns what follows '=' into a type and raw bytes.
 * The result is built in a local list and moved into the object only after the last line, so a
 * failed load leaves it empty. Pointers returned by openKey and Key::find lead into that list and
 * must not be used after another load.
 */
#include "platform/registry/RegistryFile.h"

#include "utils/CoreConfiguration.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace quorvis
{
namespace registry
{

namespace
{

bool sameText(const std::string& a, const std::string& b)
{
    // The sizes are compared first because std::equal takes its length from a alone and would read
    // past a shorter b. The casts matter because tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string trim(const std::string& text)
{
    // The carriage return is in the set because getline leaves it on files with Windows line ends.
    // For " a b \r" the first kept index is 1 and the last 3, which gives the three characters "a
    // b".
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// A quoted text starting at `pos` (on the opening quote); `pos` ends after the closing quote.
bool readQuoted(const std::string& line, std::size_t& pos, std::string& text)
{
    if (pos >= line.size() || line[pos] != '"')
        return false;
    text.clear();
    for (++pos; pos < line.size(); ++pos)
    {
        const char c = line[pos];
        if (c == '"')
        {
            ++pos;
            return true;
        }
        if (c == '\\')
        {
            if (++pos >= line.size())
                return false;
            text += line[pos];
            continue;
        }
        text += c;
    }
    return false;
}

// Appends the bytes of a comma-separated list, so "2f,74,00" adds three. An empty list succeeds
// and adds none; an empty item, as in "01,,02", fails.
bool readHexBytes(const std::string& text, std::vector<uint8_t>& bytes)
{
    std::size_t pos = 0;
    while (pos < text.size())
    {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
            ++pos;
        if (pos == text.size())
            break;
        std::size_t end = text.find(',', pos);
        const std::string byte = trim(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        if (byte.empty() || byte.size() > 2 || !std::all_of(byte.begin(), byte.end(), ::isxdigit))
            return false;
        bytes.push_back(uint8_t(std::strtoul(byte.c_str(), nullptr, 16)));
        if (end == std::string::npos)
            break;
        pos = end + 1;
        // A comma must be followed by another byte, so "01," is refused.
        if (pos == text.size())
            return false;
    }
    return true;
}

// The part after '=' of a value line.
bool readData(const std::string& text, Value& value)
{
    if (!text.empty() && text[0] == '"')
    {
        std::size_t pos = 0;
        std::string content;
        // Only blanks may follow the closing quote; "a"x is refused.
        if (!readQuoted(text, pos, content) || !trim(text.substr(pos)).empty())
            return false;
        value.type = ValueType::String;
        value.data.assign(content.begin(), content.end());
        value.data.push_back(0);
        return true;
    }
    // The prefixes are matched in lower case only. compare copes with a text shorter than the
    // prefix, which simply does not match.
    if (text.compare(0, 6, "dword:") == 0)
    {
        const std::string digits = trim(text.substr(6));
        // Eight digits at most, so the number fits 32 bits.
        if (digits.empty() || digits.size() > 8 || !std::all_of(digits.begin(), digits.end(), ::isxdigit))
            return false;
        const uint32_t number = uint32_t(std::strtoul(digits.c_str(), nullptr, 16));
        value.type = ValueType::Dword;
        // Least significant byte first whatever the machine's byte order: dword:12345678 becomes
        // 78 56 34 12.
        value.data = {uint8_t(number), uint8_t(number >> 8), uint8_t(number >> 16), uint8_t(number >> 24)};
        return true;
    }
    if (text.compare(0, 4, "hex:") == 0)
    {
        value.type = ValueType::Binary;
        return readHexBytes(text.substr(4), value.data);
    }
    if (text.compare(0, 4, "hex(") == 0)
    {
        // The type is itself hexadecimal and need not be one of the named ValueType constants. In
        // "hex(1):2f,00" close is 5, so the digits are "1" and the bytes start at index 7.
        const std::size_t close = text.find("):");
        const std::string digits = close == std::string::npos ? "" : text.substr(4, close - 4);
        if (digits.empty() || digits.size() > 8 || !std::all_of(digits.begin(), digits.end(), ::isxdigit))
            return false;
        value.type = ValueType(std::strtoul(digits.c_str(), nullptr, 16));
        return readHexBytes(text.substr(close + 2), value.data);
    }
    return false;
}

} // namespace

const Value* Key::find(const std::string& name) const
{
    // The default value is stored with an empty name, so find("") returns it.
    for (const Value& value : values)
        if (sameText(value.name, name))
            return &value;
    return nullptr;
}

std::string RegistryFile::defaultPath()
{
    const char* variable = std::getenv(PATH_VARIABLE);
    // A variable that is set but empty counts as unset.
    if (variable && *variable)
        return variable;
    const std::filesystem::path config(utility::CoreConfiguration::getConfigFileName());
    return (config.has_parent_path() ? config.parent_path() / "terrains.reg" : std::filesystem::path("terrains.reg"))
        .string();
}

bool RegistryFile::load(const std::string& path, std::string& error)
{
    // Cleared before the file is opened, so even a missing file leaves no keys from an earlier
    // load.
    keys.clear();
    std::ifstream file(path);
    if (!file)
    {
        error = "cannot open " + path;
        return false;
    }
    std::vector<Key> read;
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& why) {
        error = path + ":" + std::to_string(number) + ": " + why;
        return false;
    };
    bool headerSeen = false;
    // The index in read of the key that takes the next values; npos until a key line is seen. An
    // index stays valid when read grows, where a pointer might not.
    std::size_t current = std::string::npos;
    while (std::getline(file, line))
    {
        ++number;
        line = trim(line);
        // A hexadecimal list ending in a backslash continues on the next line.
        while (!line.empty() && line.back() == '\\' && line.find("=hex") != std::string::npos)
        {
            std::string next;
            if (!std::getline(file, next))
                return fail("the value continues past the end of the file");
            ++number;
            // Drops the backslash and appends the next line without its indent: "hex:2f,\" and "
            // 74" become "hex:2f,74". The loop then tests the joined line again, and an error in
            // it is reported at the last line joined.
            line = line.substr(0, line.size() - 1) + trim(next);
        }
        // The header must be the very first line; even a blank line or a comment before it is
        // refused.
        if (!headerSeen)
        {
            // A UTF-8 byte order mark is three bytes that trim does not remove, and it would spoil
            // the comparison below.
            if (line.rfind("\xEF\xBB\xBF", 0) == 0)
                line = line.substr(3);
            if (line != "REGEDIT4" && line != "Windows Registry Editor Version 5.00")
                return fail("not a registry file (no REGEDIT4 line)");
            headerSeen = true;
            continue;
        }
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[')
        {
            if (line.back() != ']' || line.size() < 3)
                return fail("a key line must end in ']'");
            const std::string keyPath = line.substr(1, line.size() - 2);
            auto known = std::find_if(read.begin(), read.end(),
                                      [&](const Key& key) { return sameText(key.path, keyPath); });
            // Taken before push_back, which may invalidate the iterator. For a new key the result
            // equals the old size, which is the index the key is about to get.
            current = std::size_t(known - read.begin());
            if (known == read.end())
                read.push_back({keyPath, {}});
            continue;
        }
        if (current == std::string::npos)
            return fail("a value before the first key");
        Value value;
        std::size_t pos = 0;
        // The name stays empty for the default value, and the search for '=' starts after the '@'.
        if (line[0] == '@')
            pos = 1;
        else if (!readQuoted(line, pos, value.name))
            return fail("a value name must be quoted");
        const std::size_t equals = line.find_first_not_of(" \t", pos);
        if (equals == std::string::npos || line[equals] != '=' || !readData(trim(line.substr(equals + 1)), value))
            return fail("cannot read the value of \"" + value.name + "\"");
        std::vector<Value>& values = read[current].values;
        auto same = std::find_if(values.begin(), values.end(),
                                 [&](const Value& known) { return sameText(known.name, value.name); });
        // A repeated value is replaced where it stands, so it keeps its earlier position in the
        // order but takes the later line's spelling of the name.
        if (same != values.end())
            *same = value;
        else
            values.push_back(value);
    }
    // The first line either sets headerSeen or ends the load, so this is reached only when no line
    // could be read.
    if (!headerSeen)
        return fail("empty file");
    keys = std::move(read);
    return true;
}

const Key* RegistryFile::openKey(const std::string& path) const
{
    for (const Key& key : keys)
        if (sameText(key.path, path))
            return &key;
    return nullptr;
}

} // namespace registry
} // namespace quorvis
