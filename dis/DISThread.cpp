/*
 * Repeats the endpoint's receive step on its own thread; stop() sets a second flag because run()
 * sets running itself and would otherwise undo an early stop.
 */
#include "dis/DISThread.h"

#include "dis/DISInterface.h"

namespace quorvis
{
namespace dis
{

DISThread::DISThread() : disInterface(DISInterface::instance()) {}

DISThread::~DISThread()
{
    stop();
    if (isRunning())
        join();
}

void DISThread::run()
{
    running = true;
    while (running && !stopRequested)
        disInterface->run(false);
    running = false;
    stopRequested = false;
}

void DISThread::stop()
{
    stopRequested = true;
    running = false;
}

} // namespace dis
} // namespace quorvis
