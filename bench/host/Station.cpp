/*
 * Runs the host program as a child process and steers it from outside. The constructor derives a
 * private configuration by rewriting the text of the run root's file, and start forks and executes
 * the host on it. From then on the log file is the only source of progress and results, polled by
 * waitFor and searched by numberAfter, while stop sends an XML-RPC request to the port chosen at
 * construction. A stop only asks for the end, so wait must follow to collect the exit status. The
 * pid ties these together: it is positive from start until wait, and the destructor kills a child
 * still running.
 */
#include "bench/host/Station.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace quorvis
{
namespace bench
{

namespace
{

const std::string root = QUORVIS_RUN_ROOT;

// A file that cannot be opened gives an empty string rather than an error, so searches in it
// simply find nothing.
std::string readAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeAll(const std::string& path, const std::string& text)
{
    std::ofstream out(path);
    out << text;
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

} // namespace

// Binding to port 0 lets the system pick a free port, and getsockname then reads back which one it
// was. The socket is closed before returning, so the number is not reserved for the caller.
int freePort(int type)
{
    const int s = ::socket(AF_INET, type, 0);
    sockaddr_in address = loopback(0);
    socklen_t size = sizeof address;
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("no free port on 127.0.0.1");
    ::close(s);
    return ntohs(address.sin_port);
}

Station::Station(const std::string& folder, const Dis& dis)
    : folder(folder), config(folder + "/config.xml"), log(folder + "/host.log"),
      rpcPort(freePort(SOCK_STREAM))
{
    std::filesystem::create_directories(folder);
    // Only the host's own lines (start, frame time, pages received): page logging would cost A frames.
    const std::string properties = folder + "/log.properties";
    std::ostringstream logging;
    // The host category logs from INFO up and everything else from WARN up, all into the one file
    // that waitFor and numberAfter read.
    logging << "log4cpp.rootCategory=WARN, file\nlog4cpp.category.host=INFO\n"
            << "log4cpp.appender.file=FileAppender\nlog4cpp.appender.file.fileName=" << log << "\n"
            << "log4cpp.appender.file.layout=BasicLayout\n";
    writeAll(properties, logging.str());
    std::string text = readAll(root + "/config.xml");
    // The space in the pattern keeps longer element names starting with "host" from matching, and
    // only the first match receives the attribute.
    text = std::regex_replace(text, std::regex("<host "), "<host logProperties=\"" + properties + "\" ",
                              std::regex_constants::format_first_only);
    std::ostringstream disElement;
    disElement << "<dis enabled=\"" << (dis.enabled ? "true" : "false")
               << "\" subnet=\"127.0.0.1\" send_port=\"" << dis.sendPort << "\" recv_port=\""
               << dis.receivePort << "\" site_id=\"" << dis.site << "\" app_id=\"" << dis.site << "\">";
    text = std::regex_replace(text, std::regex("<dis [^>]*>"), disElement.str());
    // Without the vehicle-controls file no ownship is built: the cursor's pouring is all that changes pages.
    text = std::regex_replace(text, std::regex("\\s+vehicleControls=\"[^\"]*\""), "");
    // This matches only where listen is the first attribute of the element. Attributes after it
    // are kept.
    text = std::regex_replace(text, std::regex("<vesk listen=\"[^\"]*\""),
                              "<vesk listen=\"127.0.0.1:" + std::to_string(rpcPort) + "\"");
    writeAll(config, text);
}

Station::~Station()
{
    // The test matters beyond saving a call: pid is -1 when nothing runs, and kill with -1 would
    // signal every process the user may signal.
    if (pid > 0)
    {
        ::kill(pid, SIGKILL);
        // Reaps the killed child, which would otherwise stay as a zombie while the benchmark runs
        // on.
        wait();
    }
}

void Station::start(const std::vector<std::string>& options)
{
    // Emptying the log keeps lines of an earlier run from satisfying waitFor or numberAfter.
    writeAll(log, "");
    std::vector<std::string> args{QUORVIS_HOST_PROGRAM, "--root", root, "--config", config};
    args.insert(args.end(), options.begin(), options.end());
    // The pointers refer to the strings in args, so args must not change after this. execv needs
    // the closing null pointer.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const std::string output = folder + "/output.log";
    pid = ::fork();
    // The child sends its output to a file and replaces itself with the host. The registry
    // variable overrides an inherited value, while the audio driver is set only if the caller has
    // not chosen one. _exit is reached only when execv fails, skips the parent's exit handlers and
    // shows up in wait as status 127.
    if (pid == 0)
    {
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        ::setenv("QUORVIS_TERRAIN_REGISTRY", (root + "/terrains.reg").c_str(), 1);
        ::setenv("ALSOFT_DRIVERS", "null", 0);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (pid < 0)
        throw std::runtime_error("cannot start " + args[0]);
}

void Station::stop() const
{
    const std::string body =
        "<?xml version=\"1.0\"?><methodCall><methodName>stop</methodName><params/></methodCall>";
    const std::string request =
        "POST / HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\nContent-Length: " +
        std::to_string(body.size()) + "\r\n\r\n" + body;
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = loopback(rpcPort);
    const bool sent = s >= 0 &&
                      ::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                      ::send(s, request.data(), request.size(), 0) == ssize_t(request.size());
    char answer[512];
    // Reads and discards the answer until the host closes the connection or an error occurs.
    while (sent && ::recv(s, answer, sizeof answer, 0) > 0)
    {
    }
    if (s >= 0)
        ::close(s);
    if (!sent)
        throw std::runtime_error("cannot reach the remote control of " + folder);
}

int Station::wait()
{
    int status = 0;
    const pid_t ended = ::waitpid(pid, &status, 0);
    // Clearing the pid keeps the destructor from signalling a number the system may have given to
    // another process. A child ended by a signal yields -1.
    pid = -1;
    return ended > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool Station::waitFor(const std::string& text, double seconds) const
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end)
    {
        if (readAll(log).find(text) != std::string::npos)
            return true;
        // Ended (left unreaped for wait)?
        siginfo_t ended{};
        // WNOHANG returns at once, with si_pid left at 0 while the child still runs, and WNOWAIT
        // leaves an ended child for wait to collect.
        if (pid <= 0 || ::waitid(P_PID, id_t(pid), &ended, WEXITED | WNOHANG | WNOWAIT) != 0 ||
            ended.si_pid != 0)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

double Station::numberAfter(const std::string& text) const
{
    const std::string lines = readAll(log);
    const std::string::size_type at = lines.find(text);
    // For " frames in " and a line such as "1500 frames in 12.5 s" this gives 12.5. strtod skips
    // leading blanks and gives 0 if no number follows, so only missing text gives -1.
    return at == std::string::npos ? -1.0 : std::strtod(lines.c_str() + at + text.size(), nullptr);
}

} // namespace bench
} // namespace quorvis
