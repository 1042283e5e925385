/*
 * Hands joystick presses out one at a time. An observer queues each device number, and a worker
 * moves the oldest into data once resetDataReady has released the one before, ending after the
 * expected number or on stop.
 */
#include "platform/application/JoystickConfigThread.h"
#include "platform/application/Application.h"

namespace quorvis
{
namespace application
{

JoystickConfigThread::~JoystickConfigThread()
{
    stop();
}

void JoystickConfigThread::start()
{
    // Joins an earlier worker first, as assigning to a joinable std::thread would terminate the
    // program.
    stop();
    {
        std::lock_guard<std::mutex> lock(mutex);
        presses.clear();
        stopping = false;
    }
    dataReady = false;
    running = true;
    observed = Application::instance();
    observerKey = observed->getJoysticks().addPressObserver([this](int device) { pressed(device); });
    thread = std::thread(&JoystickConfigThread::run, this);
}

void JoystickConfigThread::stop()
{
    // A core torn down meanwhile took its observers with it; none is created here.
    if (observerKey >= 0 && Application::existing() == observed)
        observed->getJoysticks().removePressObserver(observerKey);
    observerKey = -1;
    observed = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    // The lock is released before joining, because the worker needs the mutex to wake and see
    // stopping.
    if (thread.joinable())
        thread.join();
    running = false;
}

void JoystickConfigThread::resetDataReady()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        dataReady = false;
    }
    wake.notify_all();
}

void JoystickConfigThread::pressed(int device)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        presses.push_back(device);
    }
    wake.notify_all();
}

void JoystickConfigThread::run()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (int handedOut = 0; handedOut < expected; ++handedOut)
    {
        // If devices 0 and 2 are pressed quickly, data stays 0 until the reset, and only then
        // becomes 2.
        wake.wait(lock, [this] { return stopping || (!dataReady && !presses.empty()); });
        if (stopping)
            break;
        data = presses.front();
        presses.pop_front();
        dataReady = true;
    }
    running = false;
}

} // namespace application
} // namespace quorvis
