/*
 * Tests the pointer against a widget's area and passes folder deletion on to the shared utility,
 * whose zero result becomes true.
 */
#include "platform/qtutils/QtUtility.h"
#include "utils/FileUtils.h"

#include <QCursor>
#include <QWidget>

namespace quorvis
{
namespace qtutility
{

bool isCursorOverWidget(const QWidget* widget)
{
    if (widget == nullptr || !widget->isVisible())
        return false;
    // The pointer is in screen coordinates, while rect() starts at the widget's own (0, 0).
    return widget->rect().contains(widget->mapFromGlobal(QCursor::pos()));
}

bool FileUtils::deleteDirectory(const std::string& path)
{
    return utility::FileUtils::deleteDirectory(path, true) == 0;
}

} // namespace qtutility
} // namespace quorvis
