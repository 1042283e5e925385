/*
 * Converts between option text and a map from name to value. The constructor cuts the text at
 * semicolons and each token at its first equals sign, the getters search the map, and
 * createOptionString writes it out again. Nothing is escaped, so a ';' inside a stored value would
 * split it when the text is parsed again.
 */
#include "utils/OptionString.h"

#include <algorithm>

namespace quorvis
{
namespace utility
{

OptionString::OptionString(const std::string& text)
{
    // Without this return, the loop would store an option with the empty name for an empty text.
    if (text.empty())
        return;
    std::string::size_type position = 0;
    while (true)
    {
        position = text.find_first_not_of(' ', position);
        if (position == std::string::npos)
            position = text.size();
        const std::string::size_type end = std::min(text.find(';', position), text.size());
        const std::string token = text.substr(position, end - position);
        const std::string::size_type equals = token.find('=');
        if (equals == std::string::npos)
            options[token] = std::string();
        else
            options[token.substr(0, equals)] = token.substr(equals + 1);
        // Tested after storing, so "a=1;" goes round once more with position at the end and adds
        // the empty name.
        if (end == text.size())
            break;
        position = end + 1;
    }
}

void OptionString::addOption(const std::string& name)
{
    options[name] = std::string();
}

std::string OptionString::getOption(const std::string& name) const
{
    const auto found = options.find(name);
    return found == options.end() ? std::string() : found->second;
}

bool OptionString::getOption(const std::string& name, std::string& value) const
{
    const auto found = options.find(name);
    if (found == options.end())
        return false;
    value = found->second;
    return true;
}

bool OptionString::getOption(const std::string& name, bool& value) const
{
    const auto found = options.find(name);
    // An empty value counts as no answer, which lets the caller's default in `value` stand.
    if (found == options.end() || found->second.empty())
        return false;
    value = found->second == "true" || found->second == "yes";
    return true;
}

bool OptionString::optionExists(const std::string& name) const
{
    return options.count(name) != 0;
}

std::string OptionString::createOptionString() const
{
    std::string text;
    for (const auto& option : options)
    {
        text += option.first;
        if (!option.second.empty())
            text += "=" + option.second;
        text += ";";
    }
    return text;
}

} // namespace utility
} // namespace quorvis
