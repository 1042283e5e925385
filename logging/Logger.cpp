/*
 * Wraps log4cpp in one facade shared by the process. A message that passes its category's level
 * goes to log4cpp with a shortened file name, then to the listeners with the full path. Properties
 * from a file or a stream both end in configureFromFile, which tells the listeners only when
 * log4cpp accepted them. One mutex guards the category requests and another the listeners.
 */
#include "logging/Logger.h"

#include <log4cpp/BasicLayout.hh>
#include <log4cpp/Category.hh>
#include <log4cpp/FileAppender.hh>
#include <log4cpp/OstreamAppender.hh>
#include <log4cpp/PropertyConfigurator.hh>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace quorvis
{
namespace logging
{

// A null pointer is a constant initialiser, so it is in place before any dynamic initialiser runs
// and cannot overwrite an instance created during load.
Logger* Logger::_instance = nullptr;

namespace
{

// The library's load creates the facade and its own category.
QUORVIS_LOG_CATEGORY(loggerCategory, "logger");

std::string baseName(const std::string& path)
{
    const std::string::size_type separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

// Removes a temporary file when the scope ends.
struct TemporaryFile
{
    std::string path;
    ~TemporaryFile()
    {
        if (!path.empty())
            std::remove(path.c_str());
    }
};

} // namespace

Logger* Logger::create()
{
    _instance = new Logger();
    return _instance;
}

Logger::Logger()
{
    appender = new log4cpp::OstreamAppender("ConsoleAppender", &std::cerr);
    appender->setLayout(new log4cpp::BasicLayout());
    // Adding by pointer hands the appender to the root category, which deletes it; the facade must
    // not.
    log4cpp::Category::getRoot().addAppender(appender);
}

Logger::~Logger()
{
    log4cpp::Category::shutdown();
}

log4cpp::Category* Logger::getCategory(const std::string& name, bool additivity)
{
    std::lock_guard<std::mutex> lock(categoriesMutex);
    // The insertion succeeds only on the first request for a name. If "host.pages" is requested
    // first, log4cpp also makes "host" without a priority, and the first request for "host" then
    // gives it LEVEL_WARN. Later requests return it unchanged, even if its priority was since set
    // to NOTSET. The additivity argument has no effect on a category returned as it is.
    const bool firstRequest = requestedCategories.insert(name).second;
    log4cpp::Category* existing = log4cpp::Category::exists(name);
    // log4cpp makes the missing ancestors of a dotted name without a priority of their own; on its first
    // request such a category is set up like a new one instead of inheriting the root's priority.
    if (existing && !(firstRequest && existing->getPriority() == log4cpp::Priority::NOTSET))
        return existing;
    log4cpp::Category& category = log4cpp::Category::getInstance(name);
    category.setAdditivity(additivity);
    category.setPriority(LEVEL_WARN);
    return &category;
}

bool Logger::isEnabled(log4cpp::Category* category, _Level level) const
{
    return category->isPriorityEnabled(level);
}

void Logger::log(log4cpp::Category* category, _Level level, const std::string& file, int line,
                 const std::string& message)
{
    if (!category->isPriorityEnabled(level))
        return;
    category->log(level, baseName(file) + ":" + std::to_string(line) + " - " + message);
    notifyListenersOfLog(category, level, file, line, message);
}

_Level Logger::getLevel(const std::string& categoryName) const
{
    if (log4cpp::Category* existing = log4cpp::Category::exists(categoryName))
        return getLevel(existing);
    // Inherit from the nearest existing ancestor along the dotted name, as log4cpp would.
    std::string ancestor = categoryName;
    // For "a.b.c" this tries "a.b", then "a", then falls back to the root. Asking through exists
    // keeps a query from creating categories.
    for (std::string::size_type dot; (dot = ancestor.find_last_of('.')) != std::string::npos;)
    {
        ancestor.resize(dot);
        if (log4cpp::Category* parent = log4cpp::Category::exists(ancestor))
            return getLevel(parent);
    }
    return getLevel(&log4cpp::Category::getRoot());
}

_Level Logger::getLevel(log4cpp::Category* category) const
{
    return static_cast<_Level>(category->getChainedPriority());
}

void Logger::setLevel(log4cpp::Category* category, _Level level)
{
    category->setPriority(level);
}

void Logger::addLogListener(LogListener* listener)
{
    // Changes take the lock exclusively while notifications hold it shared, so a listener must not
    // add or remove listeners from within its callbacks: its thread would wait for itself.
    std::unique_lock<std::shared_mutex> lock(listenersMutex);
    listeners.insert(listener);
}

void Logger::removeLogListener(LogListener* listener)
{
    std::unique_lock<std::shared_mutex> lock(listenersMutex);
    listeners.erase(listener);
}

void Logger::setOutputFile(const std::string& fileName)
{
    // The file is appended to, not truncated, and the appender joins those already on the root, so
    // console output goes on.
    appender = new log4cpp::FileAppender("FileAppender", fileName, true, 0644);
    appender->setLayout(new log4cpp::BasicLayout());
    log4cpp::Category::getRoot().addAppender(appender);
}

void Logger::setPropertyFile(const std::string& fileName)
{
    // The name is kept so that refreshProperties() can read the same file again. Properties from a
    // stream leave it unchanged, and a later refresh returns to this file.
    propertyFile = fileName;
    QUORVIS_LOG(loggerCategory, LEVEL_INFO, "Set logger properties : " << fileName);
    refreshProperties();
}

void Logger::setPropertyStream(std::istream& properties)
{
    QUORVIS_LOG(loggerCategory, LEVEL_INFO, "Set logger properties from input stream");
    refreshProperties(properties);
}

void Logger::refreshProperties()
{
    if (propertyFile.empty())
        return;
    configureFromFile(propertyFile);
}

void Logger::refreshProperties(std::istream& properties)
{
    // log4cpp's configurator reads only files, so the stream goes through a private temporary file.
    std::string pattern = (std::getenv("TMPDIR") ? std::string(std::getenv("TMPDIR")) : "/tmp");
    pattern += "/quorvis-log4cpp-XXXXXX";
    // mkstemp writes the final name over the six X characters, so it needs a writable,
    // null-terminated buffer.
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');
    const int descriptor = mkstemp(path.data());
    if (descriptor < 0)
    {
        QUORVIS_LOG(loggerCategory, LEVEL_ERROR, "Cannot create a temporary file for the logger properties");
        return;
    }
    close(descriptor);
    TemporaryFile temporary{path.data()};
    {
        // The inner scope flushes and closes the copy before log4cpp opens it by name; otherwise
        // the end of the text could still be in the buffer.
        std::ofstream copy(temporary.path, std::ios::binary | std::ios::trunc);
        copy << properties.rdbuf();
    }
    configureFromFile(temporary.path);
}

void Logger::configureFromFile(const std::string& fileName)
{
    try
    {
        log4cpp::PropertyConfigurator::configure(fileName);
    }
    catch (const log4cpp::ConfigureFailure& failure)
    {
        QUORVIS_LOG(loggerCategory, LEVEL_ERROR, failure.what());
        return;
    }
    notifyListenersOfReconfigure();
}

void Logger::reset()
{
    // This takes the appenders off the categories, so nothing is written until a new output file
    // or configuration adds one. Listeners stay registered.
    log4cpp::Category::shutdown();
}

void Logger::notifyListenersOfLog(log4cpp::Category* category, _Level level, const std::string& file,
                                  int line, const std::string& message)
{
    std::shared_lock<std::shared_mutex> lock(listenersMutex);
    for (LogListener* listener : listeners)
        listener->onLog(category->getName(), level, file, line, message);
}

void Logger::notifyListenersOfReconfigure()
{
    std::shared_lock<std::shared_mutex> lock(listenersMutex);
    for (LogListener* listener : listeners)
        listener->onReconfigure();
}

} // namespace logging
} // namespace quorvis
