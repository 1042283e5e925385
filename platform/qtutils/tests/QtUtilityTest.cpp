// Folder deletion through the shell's helper, and the pointer-over-widget test on a real window.
#include "platform/qtutils/QtUtility.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using quorvis::qtutility::FileUtils;
using quorvis::qtutility::isCursorOverWidget;

namespace
{

TEST(QtUtilityFiles, DeletesAWholeTree)
{
    const fs::path scratch = fs::temp_directory_path() / ("qtutils_" + std::to_string(::getpid()));
    fs::create_directories(scratch / "a" / "b");
    std::ofstream(scratch / "top.txt") << "x";
    // A file two folders down makes the test fail if only the top level is emptied.
    std::ofstream(scratch / "a" / "b" / "deep.txt") << "y";

    EXPECT_TRUE(FileUtils::deleteDirectory(scratch.string()));
    EXPECT_FALSE(fs::exists(scratch));
    // The same path again, now missing: deleting is repeatable and still reports success.
    EXPECT_TRUE(FileUtils::deleteDirectory(scratch.string())) << "a missing folder is already gone";
    EXPECT_FALSE(FileUtils::deleteDirectory("")) << "the empty path is refused";
}

TEST(QtUtilityCursor, AnswersWhetherThePointerIsInsideTheShownWidget)
{
    if (qgetenv("DISPLAY").isEmpty())
        GTEST_SKIP() << "needs an X server";
    // Kept to the end of the process: unloading the platform plug-in would hide where its memory went.
    static int argc = 1;
    // QApplication keeps using argc and argv after its constructor returns, so they are static and
    // live as long as it does.
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    static QApplication& app = *new QApplication(argc, argv);
    QWidget widget;
    EXPECT_FALSE(isCursorOverWidget(&widget)) << "hidden";
    EXPECT_FALSE(isCursorOverWidget(nullptr));
    widget.setGeometry(100, 100, 200, 150);
    widget.show();
    app.processEvents();

    // The widget is 200 by 150, so (50, 50) lies well within it. Mapping through the widget keeps
    // this right even if the window manager placed the window elsewhere.
    const QPoint inside = widget.mapToGlobal(QPoint(50, 50));
    QCursor::setPos(inside);
    app.processEvents();
    // Some servers ignore the request to move the pointer. The checks below would then say nothing
    // about the function, so the test is skipped.
    if (QCursor::pos() != inside)
        GTEST_SKIP() << "this X server does not move the pointer";
    EXPECT_TRUE(isCursorOverWidget(&widget));
    // x = 250 lies beyond the width of 200 while y = 50 is still in range, so only the horizontal
    // bound can give false.
    QCursor::setPos(widget.mapToGlobal(QPoint(250, 50)));
    app.processEvents();
    EXPECT_FALSE(isCursorOverWidget(&widget));
}

} // namespace
