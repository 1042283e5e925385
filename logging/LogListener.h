// Observer of the logging facade: told of every message that passes and of every reconfiguration.
#pragma once

#include "logging/Level.h"

#include <string>

namespace quorvis
{
namespace logging
{

class LogListener
{
public:
    // A message that passed its category's level; `file` is the source path exactly as the caller gave it
    // and `message` the bare text, without the "file:line - " prefix.
    virtual void onLog(const std::string& category, _Level level, const std::string& file, int line,
                       const std::string& message) = 0;

    // log4cpp was configured anew from a property file or stream.
    virtual void onReconfigure() = 0;

protected:
    // The facade never deletes a listener; neither may anyone through this base.
    ~LogListener() = default;
};

} // namespace logging
} // namespace quorvis
