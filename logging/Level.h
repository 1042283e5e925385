// Log levels: log4cpp's priority numbers, lower meaning more severe.
#pragma once

namespace quorvis
{
namespace logging
{

enum _Level
{
    LEVEL_FATAL = 0,
    LEVEL_ALERT = 100,
    LEVEL_CRIT = 200,
    LEVEL_ERROR = 300,
    LEVEL_WARN = 400,
    LEVEL_NOTICE = 500,
    LEVEL_INFO = 600,
    LEVEL_DEBUG = 700,
    LEVEL_NOTSET = 800
};

} // namespace logging
} // namespace quorvis
