// The one error type of the PDU library: every refused input and failed encoding throws it.
#pragma once

#include <stdexcept>
#include <string>

namespace KDIS
{

class KException : public std::runtime_error
{
public:
    explicit KException(const std::string& text) : std::runtime_error(text) {}

    // The error's text, as what() gives it.
    std::string GetText() const { return what(); }
};

} // namespace KDIS
