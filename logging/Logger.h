// The process-wide logging facade over log4cpp.
#pragma once

#include "logging/Level.h"
#include "logging/LogListener.h"

#include <iosfwd>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <sstream>
#include <string>

namespace log4cpp
{
class Appender;
class Category;
} // namespace log4cpp

namespace quorvis
{
namespace logging
{

class Logger
{
public:
    // The facade; created on the first call (which the library's own load makes). Inline, since every
    // log statement asks for it before its level test.
    static Logger* instance() { return _instance ? _instance : create(); }

    // The category of that name. A new one gets `additivity` and priority WARN; so does one that log4cpp
    // made as the parent of another and that has no priority of its own, on its first request. Any other
    // existing one is returned untouched. Categories belong to log4cpp and live for the process.
    log4cpp::Category* getCategory(const std::string& name, bool additivity);

    // True when the category's effective priority lets `level` through.
    bool isEnabled(log4cpp::Category* category, _Level level) const;

    // Writes "<base name of file>:<line> - <message>" to the category and tells the listeners, when the
    // category lets the level through; does nothing otherwise.
    void log(log4cpp::Category* category, _Level level, const std::string& file, int line,
             const std::string& message);

    // Effective (chained) priority. For a name with no category yet, the priority it would inherit;
    // no category is created, so a later getCategory still gives it WARN.
    _Level getLevel(const std::string& categoryName) const;
    _Level getLevel(log4cpp::Category* category) const;
    void setLevel(log4cpp::Category* category, _Level level);

    // Listeners are held once each and never deleted; they may be added and removed while other threads
    // log, but not from inside their own onLog.
    void addLogListener(LogListener* listener);
    void removeLogListener(LogListener* listener);

    // Adds an appending file appender "FileAppender" (mode 0644) to the root category.
    void setOutputFile(const std::string& fileName);

    // Stores the property file name and configures log4cpp from it.
    void setPropertyFile(const std::string& fileName);
    // Configures log4cpp from properties in a stream; nothing is stored.
    void setPropertyStream(std::istream& properties);

    // Reads the stored property file again; nothing happens before setPropertyFile.
    void refreshProperties();
    void refreshProperties(std::istream& properties);

    // Shuts log4cpp's categories down (their appenders are closed).
    void reset();

    static Logger* _instance;

protected:
    Logger();
    ~Logger();

    void notifyListenersOfLog(log4cpp::Category* category, _Level level, const std::string& file, int line,
                              const std::string& message);
    void notifyListenersOfReconfigure();

private:
    static Logger* create();
    void configureFromFile(const std::string& fileName);

    log4cpp::Appender* appender = nullptr; // last appender created; owned by log4cpp
    std::string propertyFile;
    std::set<std::string> requestedCategories;
    std::mutex categoriesMutex;
    std::set<LogListener*> listeners;
    mutable std::shared_mutex listenersMutex;
};

} // namespace logging
} // namespace quorvis

// The project-wide way to log: the message is composed only when the level is enabled.
// `message` is a stream expression, e.g. QUORVIS_LOG(cat, LEVEL_WARN, "bad value " << v);
#define QUORVIS_LOG(category, level, message)                                                                \
    do                                                                                                       \
    {                                                                                                        \
        ::log4cpp::Category* quorvisLogCategory_ = (category);                                               \
        ::quorvis::logging::Logger* quorvisLogger_ = ::quorvis::logging::Logger::instance();                 \
        if (quorvisLogger_->isEnabled(quorvisLogCategory_, ::quorvis::logging::level))                       \
        {                                                                                                    \
            std::ostringstream quorvisLogStream_;                                                            \
            quorvisLogStream_ << message;                                                                    \
            quorvisLogger_->log(quorvisLogCategory_, ::quorvis::logging::level, __FILE__, __LINE__,          \
                                quorvisLogStream_.str());                                                    \
        }                                                                                                    \
    } while (0)

// A file-local category obtained once while the library loads.
#define QUORVIS_LOG_CATEGORY(variable, name)                                                                 \
    static ::log4cpp::Category* const variable =                                                             \
        ::quorvis::logging::Logger::instance()->getCategory(name, true)
