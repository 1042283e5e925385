// One shell in scenario-generation mode for the whole test program, in a temporary root whose layout file
// places three test panels; every box and the name dialog are answered from a script.
#pragma once

#include "logging/testing/LogCapture.h"
#include "platform/application/Application.h"
#include "qtapplication/QtApplication.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QString>

#include <deque>
#include <string>
#include <vector>

namespace quorvis
{
namespace qtapplication
{
namespace test
{

// The shell with its protected operations reachable.
class GuiShell : public QtApplication
{
public:
    using QtApplication::createAndSaveScenario;
    using QtApplication::exitScenario;
    using QtApplication::on_fileModificationToolbar_action_triggered;
    using QtApplication::on_menubar_triggered;
    using QtApplication::populateGUIPlugins;
    using QtApplication::QtApplication;
    using QtApplication::saveScenario;
};

// Answers each box with the button whose text (without '&') is the next answer, and the name dialog with
// the next answer's text, or cancels it for the answer "<cancel>". Records every title and text shown.
class ScriptedDialogs : public ShellDialogs
{
public:
    QAbstractButton* ask(QMessageBox& box) override;
    bool askText(QInputDialog& dialog) override;

    std::deque<QString> answers;
    struct Shown
    {
        QString title;
        QString text;
        QString value; // the name dialog's pre-filled text
    };
    std::vector<Shown> shown;
};

GuiShell& shell();
ScriptedDialogs& dialogs();
// What start-up printed on the standard output and logged on "qtapplication".
const std::string& startupOutput();
const std::vector<logging::testing::LogCapture::Entry>& startupLog();

class GuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dialogs().answers.clear();
        dialogs().shown.clear();
    }
    void TearDown() override { EXPECT_TRUE(dialogs().answers.empty()) << "unused answers"; }
    application::Application* core() { return application::Application::instance(); }
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
};

} // namespace test
} // namespace qtapplication
} // namespace quorvis
