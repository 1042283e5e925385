// Option texts of the form "name=value;name;...", as OSG reader options and plug-in settings use them.
#pragma once

#include <map>
#include <sstream>
#include <string>

namespace quorvis
{
namespace utility
{

// An ordered map from option name to value text (byte order of names). Copyable.
class OptionString
{
public:
    // Parses `text`: blanks (spaces only) before each token are skipped, a token runs to the next ';', its
    // name is the text before the first '=' and its value the rest. A token without '=' has an empty value;
    // an empty token (between two ';' or after a final one) is the option with the empty name. A later
    // option replaces an earlier one of the same name.
    explicit OptionString(const std::string& text = std::string());

    // Sets the option to the empty value, adding it when absent.
    void addOption(const std::string& name);

    // Stores `value` under `name`; numbers are written with 15 significant digits, bools as "true" or
    // "false" (so that the bool getter reads them back).
    template <typename T> void setOption(const std::string& name, const T& value)
    {
        std::ostringstream stream;
        stream.precision(15);
        stream << value;
        options[name] = stream.str();
    }

    // The value; empty when absent.
    std::string getOption(const std::string& name) const;
    // False when absent; otherwise copies the value and answers true.
    bool getOption(const std::string& name, std::string& value) const;
    // False, with `value` untouched, when the option is absent or its value empty; otherwise true, with
    // `value` true exactly for "true" or "yes" (case-sensitive).
    bool getOption(const std::string& name, bool& value) const;

    bool optionExists(const std::string& name) const;

    // For each option in name order: the name, "=" and the value when it is not empty, then ";".
    std::string createOptionString() const;

private:
    std::map<std::string, std::string> options;
};

// A text is stored as it is, without going through a stream.
template <>
inline void OptionString::setOption<std::string>(const std::string& name, const std::string& value)
{
    options[name] = value;
}

template <> inline void OptionString::setOption<bool>(const std::string& name, const bool& value)
{
    options[name] = value ? "true" : "false";
}

} // namespace utility
} // namespace quorvis
