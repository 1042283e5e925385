// Running the reference peers (tshark, Node with open-dis) from tests.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace peer
{

// The repository root, from QUORVIS_SOURCE_DIR.
std::string sourceDir();
// Runs a shell command and gives its standard output; `exitCode` receives its status.
std::string run(const std::string& command, int* exitCode = nullptr);
// Splits text into lines, dropping a final empty one.
std::vector<std::string> lines(const std::string& text);
std::vector<std::string> split(const std::string& text, char separator);
std::string hex(const std::vector<unsigned char>& bytes);
std::vector<unsigned char> unhex(const std::string& text);

// The "path=value" blocks the open-dis peer script prints, one map per PDU.
std::vector<std::map<std::string, std::string>>
openDisDecode(const std::vector<std::vector<unsigned char>>& pdus);
// The PDUs the open-dis peer script encodes.
std::vector<std::vector<unsigned char>> openDisEncode();

// tshark capturing the UDP datagrams sent to `port` on the loopback interface into `file`, as classic pcap.
// The constructor returns once tshark captures (see started); the capture ends after `count` datagrams.
class LoopbackCapture
{
public:
    LoopbackCapture(int port, int count, const std::string& file);
    // Stops tshark if it still runs.
    ~LoopbackCapture();
    LoopbackCapture(const LoopbackCapture&) = delete;
    LoopbackCapture& operator=(const LoopbackCapture&) = delete;

    // Whether tshark said it is capturing; its messages otherwise.
    bool started() const { return capturing; }
    const std::string& messages() const { return log; }
    // Waits up to `timeoutMs` for tshark to have captured its datagrams and ended; true when it ended well.
    bool finish(int timeoutMs);

private:
    int pid = -1;
    bool capturing = false;
    std::string logFile;
    std::string log;
};

} // namespace peer
