/*
 * Records an open element and what lies below it in flat string maps, and answers lookups from
 * them, converting attribute text to typed values on request. addTagToMap advances the counter of
 * a path, and the other recording methods file their data under the latest index, so it has to run
 * first for each element. When tagEnd sees the base path close, setData reads the recordings and
 * clearMap then drops them, counters included.
 */
#include "xml_parser/XMLHandler.h"

#include "logging/Logger.h"

#include <algorithm>
#include <cstdlib>
#include <locale>
#include <sstream>
#include <type_traits>

namespace quorvis
{
namespace xml_parser
{

namespace
{
QUORVIS_LOG_CATEGORY(parserCategory, "parser");

// Occurrence and attribute keys join their parts with a character that no element or attribute name can
// hold, so that an element named like "a.0" never meets the keys of its sibling "a".
constexpr char keySeparator = ' ';

std::string joined(const std::string& path, int index, char separator)
{
    std::string key;
    // The 12 spare characters have room for the separator and the longest 32-bit int, the 11
    // characters of -2147483648.
    key.reserve(path.size() + 12);
    key.append(path).append(1, separator).append(std::to_string(index));
    return key;
}

std::string occurrenceKey(const std::string& path, int index)
{
    return joined(path, index, keySeparator);
}

std::string attributeKey(const std::string& path, int index, const std::string& attribute)
{
    // Path "/config/dis", index 0 and attribute "port" give the key "/config/dis 0 port".
    return occurrenceKey(path, index).append(1, keySeparator).append(attribute);
}

// The attribute as messages name it: path.index.attribute.
std::string attributeName(const std::string& path, int index, const std::string& attribute)
{
    return joined(path, index, '.').append(1, '.').append(attribute);
}

// A negative text would wrap around when a stream reads it into an unsigned type.
bool startsWithMinus(const std::string& text)
{
    // Skips the whitespace that a stream in the classic locale skips too, so " -1" is recognised
    // as well as "-1".
    const std::string::size_type first = text.find_first_not_of(" \t\n\r\f\v");
    return first != std::string::npos && text[first] == '-';
}
} // namespace

XMLHandler::XMLHandler(const std::string& basePath) : basePath(basePath) {}

XMLHandler::~XMLHandler() = default;

std::string XMLHandler::getBasePath() const
{
    return basePath;
}

int XMLHandler::getTagCount(const std::string& path) const
{
    const auto entry = dataMap.find(path);
    if (entry == dataMap.end())
    {
        return 0;
    }
    // The entry holds the latest index, not the count: after three elements it is "2", which gives
    // 3.
    return static_cast<int>(std::strtol(entry->second.c_str(), nullptr, 10)) + 1;
}

bool XMLHandler::getData(const std::string& path, std::string& data, int index) const
{
    const auto entry = dataMap.find(occurrenceKey(path, index));
    // An element for which no character data was recorded has no entry either, so false does not
    // prove that the element is absent.
    if (entry == dataMap.end())
    {
        return false;
    }
    data = entry->second;
    return true;
}

unsigned int XMLHandler::getNumChildTags(const std::string& path, int index) const
{
    const auto entry = childTagMap.find(occurrenceKey(path, index));
    // An element without children was never given a list, so it answers 0 just like an element
    // that was not seen.
    return entry == childTagMap.end() ? 0u : static_cast<unsigned int>(entry->second.size());
}

unsigned int XMLHandler::getNumChildTagsWithName(const std::string& path, const std::string& childName,
                                                 int index) const
{
    const auto entry = childTagMap.find(occurrenceKey(path, index));
    if (entry == childTagMap.end())
    {
        return 0;
    }
    // Repeated names are all in the list: children a, b, a give 2 for "a".
    return static_cast<unsigned int>(std::count(entry->second.begin(), entry->second.end(), childName));
}

void XMLHandler::clearMap()
{
    // The counters live in dataMap as well, so the next base element starts again at index 0.
    dataMap.clear();
    childTagMap.clear();
}

void XMLHandler::setData() {}

bool XMLHandler::getAttributeString(const std::string& path, const std::string& attribute, std::string& value,
                                    int index) const
{
    const auto entry = dataMap.find(attributeKey(path, index, attribute));
    if (entry == dataMap.end())
    {
        return false;
    }
    value = entry->second;
    QUORVIS_LOG(parserCategory, LEVEL_DEBUG,
                "Found attribute " << attributeName(path, index, attribute) << "=" << value);
    return true;
}

void XMLHandler::addTagToMap(const std::string& path)
{
    // The bare path is the key of the counter. The first element stores "0", the second "1"; it is
    // kept as text because it shares the map with attribute values and character data.
    auto entry = dataMap.find(path);
    if (entry == dataMap.end())
    {
        dataMap.emplace(path, "0");
        return;
    }
    entry->second = std::to_string(std::strtol(entry->second.c_str(), nullptr, 10) + 1);
}

void XMLHandler::addAttributeToMap(const std::string& path,
                                   const std::pair<std::string, std::string>& attribute)
{
    // The count less one is the index of the latest element at this path. Without an earlier
    // addTagToMap it would be -1, which no lookup from index 0 upwards finds.
    dataMap[attributeKey(path, getTagCount(path) - 1, attribute.first)] = attribute.second;
}

void XMLHandler::addDataToMap(const std::string& path, const std::string& data)
{
    // Appends because one text can arrive in pieces: "ab" and then "cd" are stored as "abcd". The
    // first piece starts from the empty string that operator[] creates.
    dataMap[occurrenceKey(path, getTagCount(path) - 1)].append(data);
}

void XMLHandler::tagStart(const std::string&) {}

void XMLHandler::tagEnd(const std::string& path)
{
    // Only the exact base path ends the recording; closing an element below it leaves the maps
    // alone. setData must come before clearMap, or it would find nothing to read.
    if (path == basePath)
    {
        setData();
        clearMap();
    }
}

void XMLHandler::updateChildTags(const std::string& path, const std::string& childName)
{
    // Here the path is that of the parent, whose latest occurrence gets the name. The list keeps
    // the order of arrival and repeated names.
    childTagMap[occurrenceKey(path, getTagCount(path) - 1)].push_back(childName);
}

template <typename T>
bool XMLHandler::readNumber(const std::string& path, const std::string& attribute, T& value, int index) const
{
    std::string text;
    if (!getAttributeString(path, attribute, text, index))
    {
        return false;
    }
    std::istringstream stream(text);
    // The global locale might expect a decimal comma and would then read "2.5" as 2.
    stream.imbue(std::locale::classic());
    // A failed extraction can overwrite its target with 0 or a limit of the type, so a local takes
    // the result and the caller's value stays as it was.
    T converted{};
    stream >> converted;
    // Trailing text does not fail the stream: "12.7" read as an int gives 12. The minus test is
    // needed because a stream accepts "-1" for an unsigned type.
    if (stream.fail() || (std::is_unsigned<T>::value && startsWithMinus(text)))
    {
        QUORVIS_LOG(parserCategory, LEVEL_WARN,
                    "Ignoring attribute " << attributeName(path, index, attribute) << "=\"" << text
                                          << "\": not a number of the expected kind");
        return false;
    }
    value = converted;
    return true;
}

bool XMLHandler::readAttribute(const std::string& path, const std::string& attribute, int& value,
                               int index) const
{
    // The type of the value selects the overload. The numeric ones all end in readNumber, which
    // can stay a template of this source file because its uses are here.
    return readNumber(path, attribute, value, index);
}

bool XMLHandler::readAttribute(const std::string& path, const std::string& attribute, unsigned int& value,
                               int index) const
{
    return readNumber(path, attribute, value, index);
}

bool XMLHandler::readAttribute(const std::string& path, const std::string& attribute, float& value,
                               int index) const
{
    return readNumber(path, attribute, value, index);
}

bool XMLHandler::readAttribute(const std::string& path, const std::string& attribute, double& value,
                               int index) const
{
    return readNumber(path, attribute, value, index);
}

bool XMLHandler::readAttribute(const std::string& path, const std::string& attribute, bool& value,
                               int index) const
{
    std::string text;
    if (!getAttributeString(path, attribute, text, index))
    {
        return false;
    }
    // Other texts, "1" and "TRUE" among them, are read as false and still count as found, so a
    // default given to getValue is not used for them.
    value = text == "true";
    return true;
}

bool XMLHandler::readAttribute(const std::string& path, const std::string& attribute, std::string& value,
                               int index) const
{
    return getAttributeString(path, attribute, value, index);
}

} // namespace xml_parser
} // namespace quorvis
