// A library that obtains its category and logs while it is being loaded.
#include "logging/Logger.h"

namespace
{

QUORVIS_LOG_CATEGORY(probeCategory, "test.staticprobe");

struct LogOnLoad
{
    LogOnLoad() { QUORVIS_LOG(probeCategory, LEVEL_WARN, "probe library loaded"); }
};

const LogOnLoad logOnLoad;

} // namespace
