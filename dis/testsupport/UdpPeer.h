// A plain UDP socket for tests: a free port on loopback, datagrams with their arrival times.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace testsupport
{

struct Datagram
{
    std::vector<unsigned char> bytes;
    // When the kernel received it (wall clock), so that a late-waking test thread does not shift it.
    std::chrono::system_clock::time_point arrival;
};

class UdpPeer
{
public:
    // Binds a free port on 127.0.0.1, or on every address when `anyAddress` (needed to hear loopback
    // broadcasts to 127.255.255.255).
    explicit UdpPeer(bool anyAddress = false)
    {
        fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        if (fd < 0)
            throw std::runtime_error("socket failed");
        int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        ::setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
        int size = 1 << 22;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = anyAddress ? htonl(INADDR_ANY) : htonl(INADDR_LOOPBACK);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
            throw std::runtime_error("bind failed");
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        boundPort = ntohs(a.sin_port);
    }
    ~UdpPeer() { ::close(fd); }
    UdpPeer(const UdpPeer&) = delete;
    UdpPeer& operator=(const UdpPeer&) = delete;

    int port() const { return boundPort; }

    // A port that was free a moment ago (bound and released).
    static int freePort()
    {
        UdpPeer probe;
        return probe.port();
    }

    // Sends to 127.0.0.1:port.
    void sendTo(int port, const std::vector<unsigned char>& bytes) const
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port));
        ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }

    // Waits up to `timeoutMs` for one datagram; false when none came.
    bool receive(Datagram& out, int timeoutMs) const
    {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0)
            return false;
        out.bytes.resize(65536);
        iovec io{out.bytes.data(), out.bytes.size()};
        alignas(cmsghdr) char control[256];
        msghdr message{};
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t n = ::recvmsg(fd, &message, 0);
        if (n < 0)
            return false;
        out.bytes.resize(static_cast<std::size_t>(n));
        out.arrival = std::chrono::system_clock::now();
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c))
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS)
            {
                timespec t;
                std::memcpy(&t, CMSG_DATA(c), sizeof t);
                out.arrival = std::chrono::system_clock::time_point(
                    std::chrono::duration_cast<std::chrono::system_clock::duration>(
                        std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec)));
            }
        return true;
    }

    // Takes a datagram that is already waiting into `buffer`, without waiting; its size, or -1 when none is.
    long receiveNow(void* buffer, std::size_t size) const { return ::recv(fd, buffer, size, MSG_DONTWAIT); }

    // Collects datagrams until `count` arrived or `timeoutMs` passed without one.
    std::vector<Datagram> receiveAll(std::size_t count, int timeoutMs) const
    {
        std::vector<Datagram> out;
        Datagram d;
        while (out.size() < count && receive(d, timeoutMs))
            out.push_back(d);
        return out;
    }

private:
    int fd = -1;
    int boundPort = 0;
};

inline double msBetween(std::chrono::system_clock::time_point a, std::chrono::system_clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

inline double msBetween(const Datagram& a, const Datagram& b)
{
    return msBetween(a.arrival, b.arrival);
}

} // namespace testsupport
