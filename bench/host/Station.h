// A host process as a windowless DIS station on loopback, for benchmarks: its own folder, configuration
// (the run root's, with DIS and the remote-control port set) and log file.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace quorvis
{
namespace bench
{

class Station
{
public:
    struct Dis
    {
        bool enabled = false;
        int sendPort = 0;
        int receivePort = 0;
        int site = 1;
    };

    /// Writes the station's configuration into `folder` (created).
    Station(const std::string& folder, const Dis& dis);
    ~Station();

    /// Starts the host on the run root with these options after the root and the configuration.
    void start(const std::vector<std::string>& options);
    /// Ends the host through the remote-control "stop".
    void stop() const;
    /// Waits until the host ended; its exit status, or -1 when it did not end normally.
    int wait();
    /// Waits until some log line holds `text`; false when `seconds` ran out or the host ended first.
    bool waitFor(const std::string& text, double seconds) const;
    /// The first number after `text` in the log's first line holding it, or -1.
    double numberAfter(const std::string& text) const;

private:
    std::string folder;
    std::string config;
    std::string log;
    int rpcPort = 0;
    pid_t pid = -1;
};

/// A UDP or TCP port of 127.0.0.1 free just now.
int freePort(int type);

} // namespace bench
} // namespace quorvis
