// Role of whatever takes files dropped on the 3D view.
#pragma once

#include <QtPlugin>

#include <string>

namespace quorvis
{
namespace application
{

class DropFileHandler
{
public:
    virtual ~DropFileHandler() = default;
    // Called on a worker thread: the handler only queues the file. x and y are window pixels, y counted
    // from the bottom.
    virtual void queueDroppedFile(const std::string& path, int x, int y) = 0;
};

} // namespace application
} // namespace quorvis

Q_DECLARE_INTERFACE(quorvis::application::DropFileHandler, "quorvis::application::DropFileHandler")
