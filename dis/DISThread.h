// The thread that runs the DIS endpoint's receive loop until stopped.
#pragma once

#include <OpenThreads/Thread>

#include <atomic>

namespace quorvis
{
namespace dis
{

class DISInterface;

class DISThread : public OpenThreads::Thread
{
public:
    // Fetches (and so creates) the endpoint; the thread is not started.
    DISThread();
    ~DISThread() override;

    // Receives one datagram per turn, waiting at most 100 ms in each idle turn.
    void run() override;
    // Asks the loop to end (within about 100 ms); does not wait. Safe before the thread has begun.
    void stop();

private:
    std::atomic<bool> running{false};
    std::atomic<bool> stopRequested{false};
    DISInterface* disInterface;
};

} // namespace dis
} // namespace quorvis
