/*
 * Runs the outside programs the tests compare against and turns their output into values. The
 * open-dis calls go through a shell: PDUs travel as lines of hex digits, and the printed text is
 * cut into lines and then into maps or bytes. LoopbackCapture spawns tshark directly, because it
 * needs the child's pid to poll, signal and reap it. A positive pid means a child not yet reaped.
 * A caller checks started before sending its datagrams and calls finish before reading the capture
 * file.
 */
#include "PeerTools.h"

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace peer
{

std::string sourceDir()
{
    const char* dir = std::getenv("QUORVIS_SOURCE_DIR");
    if (!dir)
        throw std::runtime_error("QUORVIS_SOURCE_DIR is not set");
    return dir;
}

std::string run(const std::string& command, int* exitCode)
{
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("cannot run " + command);
    std::string out;
    std::array<char, 4096> chunk;
    std::size_t n;
    while ((n = fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
        out.append(chunk.data(), n);
    const int status = pclose(pipe);
    // pclose gives a wait status, not an exit code, so it has to be unpacked. A shell ended by a
    // signal has no exit code and is reported as -1, which callers testing for 0 also take as
    // failure.
    if (exitCode)
        *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

std::vector<std::string> split(const std::string& text, char separator)
{
    // Starting with one empty piece keeps back() valid and gives one piece more than there are
    // separators: "a,,b" becomes "a", "", "b", and empty text becomes one empty string.
    std::vector<std::string> out(1);
    for (char c : text)
    {
        if (c == separator)
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

std::vector<std::string> lines(const std::string& text)
{
    auto out = split(text, '\n');
    if (!out.empty() && out.back().empty())
        out.pop_back();
    return out;
}

std::string hex(const std::vector<unsigned char>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes)
    {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::vector<unsigned char> unhex(const std::string& text)
{
    std::vector<unsigned char> out;
    // Takes two digits at a time, so "0aff" gives 10 and 255. A pair that does not start with a
    // hex digit makes std::stoi throw.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        out.push_back((unsigned char)std::stoi(text.substr(i, 2), nullptr, 16));
    return out;
}

namespace
{
std::string script()
{
    return sourceDir() + "/platform/pdu/tests/open_dis_peer.js";
}
} // namespace

std::vector<std::map<std::string, std::string>>
openDisDecode(const std::vector<std::vector<unsigned char>>& pdus)
{
    const std::string input = "open_dis_input.txt";
    {
        // The inner scope closes the stream, so all lines are on disk before the shell opens the
        // file for node.
        std::ofstream out(input, std::ios::trunc);
        for (const auto& p : pdus)
            out << hex(p) << '\n';
    }
    int code = 0;
    const std::string text = run("node '" + script() + "' decode < " + input, &code);
    if (code != 0)
        throw std::runtime_error("the open-dis peer failed");
    std::vector<std::map<std::string, std::string>> out(1);
    for (const std::string& line : lines(text))
    {
        if (line == "--")
        {
            out.emplace_back();
            continue;
        }
        // Cuts at the first '=' so that a value may hold further ones: "a=b=c" stores "b=c" under
        // "a".
        const auto eq = line.find('=');
        if (eq != std::string::npos)
            out.back()[line.substr(0, eq)] = line.substr(eq + 1);
    }
    // Each "--" closes a block by opening the next map, so the one after the last "--" is surplus.
    // Two PDUs make three maps, of which two are returned.
    out.pop_back();
    return out;
}

std::vector<std::vector<unsigned char>> openDisEncode()
{
    int code = 0;
    const std::string text = run("node '" + script() + "' encode", &code);
    if (code != 0)
        throw std::runtime_error("the open-dis peer failed");
    std::vector<std::vector<unsigned char>> out;
    for (const std::string& line : lines(text))
        out.push_back(unhex(line));
    return out;
}

namespace
{
std::string contents(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

LoopbackCapture::LoopbackCapture(int port, int count, const std::string& file) : logFile(file + ".tshark.log")
{
    const std::string filter = "udp dst port " + std::to_string(port);
    const std::string packets = std::to_string(count);
    std::vector<std::string> args = {"tshark", "-i", "lo", "-f",    filter, "-F",         "pcap",
                                     "-w",     file, "-c", packets, "-a",   "duration:30"};
    // The pointers lead into the strings of args, which must stay unchanged until the spawn; the
    // list has to end with a null pointer.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = -1;
    const int spawned = posix_spawnp(&child, "tshark", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
    {
        log = "tshark could not be started";
        return;
    }
    pid = child;
    // At most 200 rounds of 50 ms, so about 10 seconds, for tshark to print its ready line to the
    // log that receives its standard error.
    for (int i = 0; i < 200 && !capturing; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        log = contents(logFile);
        capturing = log.find("Capturing on") != std::string::npos;
        // A child that has already ended is reaped here. Forgetting its pid keeps the destructor
        // from signalling a number the system may have given to another process.
        if (waitpid(pid, nullptr, WNOHANG) == pid)
        {
            pid = -1;
            break;
        }
    }
    // tshark reports before its filter sees the first packet; give it a moment.
    if (capturing)
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

LoopbackCapture::~LoopbackCapture()
{
    if (pid > 0)
    {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    std::remove(logFile.c_str());
}

// Checks before it sleeps, so a timeout of 0 still looks once, and 100 looks six times. After a
// timeout pid is kept and the destructor stops tshark. Once the child is reaped, a further call
// returns false.
bool LoopbackCapture::finish(int timeoutMs)
{
    for (int waited = 0; pid > 0 && waited <= timeoutMs; waited += 20)
    {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
        {
            pid = -1;
            log = contents(logFile);
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    log = contents(logFile);
    return false;
}

} // namespace peer
