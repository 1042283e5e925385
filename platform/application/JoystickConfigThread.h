// Waits for button presses and reports, one at a time, which joystick device had one.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace quorvis
{
namespace application
{

class Application;

// Control from the main thread (start, stop, the queries); the presses come from the application's
// joystick poll, also on the main thread, and the thread hands them out one by one: a press waits until
// the previous one was taken (resetDataReady).
class JoystickConfigThread
{
public:
    JoystickConfigThread() = default;
    // Stops the thread.
    ~JoystickConfigThread();
    JoystickConfigThread(const JoystickConfigThread&) = delete;
    JoystickConfigThread& operator=(const JoystickConfigThread&) = delete;

    // How many presses a run expects; the thread ends by itself after handing out that many.
    void setNumJoysticks(int count) { expected = count; }
    // Starts listening; a running thread is restarted. Presses from before the start are not seen.
    void start();
    // Ends the run and joins the thread; undelivered presses are dropped.
    void stop();
    bool getRunning() const { return running; }

    bool isDataReady() const { return dataReady; }
    // The device index of the press handed out.
    int getData() const { return data; }
    void resetDataReady();

private:
    void run();
    void pressed(int device);

    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<int> presses;
    std::atomic<bool> running{false};
    std::atomic<bool> dataReady{false};
    std::atomic<int> data{-1};
    bool stopping = false;
    int expected = 0;
    // The core whose joysticks report to this thread, and the key they know it by.
    Application* observed = nullptr;
    int observerKey = -1;
};

} // namespace application
} // namespace quorvis
