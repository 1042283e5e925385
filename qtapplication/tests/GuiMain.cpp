// The GUI test program's shell: a root with the layout file and the test panels' list, scenario mode.
#include "qtapplication/tests/GuiFixture.h"

#include "qtapplication/tests/TestProgram.h"
#include "utils/CoreConfiguration.h"

#include <QAbstractButton>
#include <QInputDialog>
#include <QMessageBox>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace quorvis
{
namespace qtapplication
{
namespace test
{

namespace
{
// Starts one shell in scenario-generation mode on a prepared root, runs the tests against it and
// destroys it. runTests writes the plugin list and the layout, sets the core's settings, installs
// the scripted dialogs and only then initializes the shell. The accessors hand out what runTests
// stored in these variables, so they are usable only while it is running the tests.
GuiShell* theShell = nullptr;
ScriptedDialogs* theDialogs = nullptr;
std::string output;
std::vector<logging::testing::LogCapture::Entry> logged;

// Answers are used up in the order the boxes appear. With none left, the test is marked failed and
// a null string comes back, which askText then accepts as an empty text, not as a cancel.
QString nextAnswer(ScriptedDialogs& script, const QString& title)
{
    if (script.answers.empty())
    {
        ADD_FAILURE() << "no answer for " << title.toStdString();
        return QString();
    }
    QString answer = script.answers.front();
    script.answers.pop_front();
    return answer;
}

// The root must end in a slash, because file names are appended directly. Its plugins folder must
// already exist, since a stream creates no folders, and QUORVIS_BIN_DIR must be set.
void writeRoot(const std::string& root)
{
    const std::string plugins = std::string(std::getenv("QUORVIS_BIN_DIR")) + "/plugins/";
    std::ofstream list(root + "widget_plugins.xml");
    list << "<widgetPlugins>\n"
         << "  <group name=\"pair\"><plugin>" << plugins << "libqtapplication_test_panel_A.so</plugin>"
         << "<plugin>" << plugins << "libqtapplication_test_panel_B.so</plugin>"
         << "<plugin>missing.so</plugin></group>\n"
         << "  <group name=\"single\"><plugin>" << plugins
         << "libqtapplication_test_panel_C.so</plugin></group>\n"
         << "  <group name=\"empty\"/>\n"
         << "</widgetPlugins>\n";
    // The layout mixes usable entries with odd ones: an undefined group, a group listed twice,
    // tool bars and a menu bar named as absent, an unexpected element, and two menus that differ
    // only in case.
    std::ofstream(root + "plugins/gui_layout.xml")
        << "<layout>\n"
           "  <toolbars>\n"
           "    <toolbar name=\"pluginToolbar\"><g>pair</g><g>unknown</g><g>pair</g></toolbar>\n"
           "    <toolbar name=\"noSuchToolbar\"><g>pair</g></toolbar>\n"
           "    <toolbar name=\"interactionToolbar\"><g>empty</g><g>pair</g></toolbar>\n"
           "  </toolbars>\n"
           "  <menubars>\n"
           "    <menubar name=\"menubar\">\n"
           "      <menu name=\"Tools\"><groupName>pair</groupName><bogus/>\n"
           "        <guiLocation name=\"More\"><groupName>single</groupName></guiLocation></menu>\n"
           "      <menu name=\"Help\"/>\n"
           "      <menu name=\"help\"/>\n"
           "    </menubar>\n"
           "    <menubar name=\"noSuchMenubar\"/>\n"
           "  </menubars>\n"
           "</layout>\n";
}
} // namespace

QAbstractButton* ScriptedDialogs::ask(QMessageBox& box)
{
    shown.push_back({box.windowTitle(), box.text(), QString()});
    const QString answer = nextAnswer(*this, box.windowTitle());
    // The '&' that marks a shortcut is dropped before comparing, so the answer "Save" matches a
    // button labelled "&Save".
    for (QAbstractButton* button : box.buttons())
        if (QString(button->text()).remove('&') == answer)
            return button;
    ADD_FAILURE() << "no button " << answer.toStdString() << " on " << box.windowTitle().toStdString();
    return nullptr;
}

bool ScriptedDialogs::askText(QInputDialog& dialog)
{
    // Recorded before the answer is set, so the value kept is the pre-filled text.
    shown.push_back({dialog.windowTitle(), dialog.labelText(), dialog.textValue()});
    const QString answer = nextAnswer(*this, dialog.windowTitle());
    if (answer == "<cancel>")
        return false;
    dialog.setTextValue(answer);
    return true;
}

GuiShell& shell()
{
    return *theShell;
}
ScriptedDialogs& dialogs()
{
    return *theDialogs;
}
const std::string& startupOutput()
{
    return output;
}
const std::vector<logging::testing::LogCapture::Entry>& startupLog()
{
    return logged;
}

int runTests(int& argc, char** argv, const std::string& root)
{
    utility::CoreConfiguration::setRootPath(root);
    std::filesystem::create_directories(root + "plugins");
    writeRoot(root);
    application::Application* core = application::Application::instance();
    core->getSettings().scenarioGenMode = true;
    core->getSettings().widgetPluginPath = root;

    auto shell = std::make_unique<GuiShell>(argc, argv);
    auto script = std::make_unique<ScriptedDialogs>();
    // The raw pointer is taken before the move, as the unique_ptr is empty afterwards.
    theDialogs = script.get();
    shell->setDialogs(std::move(script));
    theShell = shell.get();
    bool started = false;
    {
        logging::testing::LogCapture capture({"qtapplication"});
        std::ostringstream printed;
        std::streambuf* previous = std::cout.rdbuf(printed.rdbuf());
        started = shell->initialize(argc, argv, 800, 600);
        // The old buffer must be back before the block ends, or std::cout would keep writing into
        // the destroyed string stream.
        std::cout.rdbuf(previous);
        output = printed.str();
        logged = capture.all();
    }
    const int result = started ? RUN_ALL_TESTS() : 1;
    // The shell is destroyed here, while main's argc and argv are still alive; theShell dangles
    // from now on.
    shell.reset();
    return result;
}

} // namespace test
} // namespace qtapplication
} // namespace quorvis
