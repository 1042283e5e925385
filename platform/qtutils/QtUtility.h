// Small Qt helpers of the shell: where the pointer is, and deleting folder trees.
#pragma once

#include <string>

class QWidget;

namespace quorvis
{
namespace qtutility
{

// Whether the global pointer position lies inside the widget's area on screen; false for a null or hidden
// widget.
bool isCursorOverWidget(const QWidget* widget);

class FileUtils
{
public:
    FileUtils() = delete;

    // Deletes the folder and everything in it. Refuses the empty path and the root (see
    // utility::FileUtils::deleteDirectory); true when the folder is gone afterwards or was never there.
    static bool deleteDirectory(const std::string& path);
};

} // namespace qtutility
} // namespace quorvis
