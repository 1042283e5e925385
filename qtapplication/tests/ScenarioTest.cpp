// Scenario folders: saving both files, opening them back, the File actions and their questions.
// The agent headers go before Qt's, whose keyword macros clash with sigc++.
#include "agent/AgentNode.h"

#include "qtapplication/tests/GuiFixture.h"

#include "platform/weather/WeatherManager.h"
#include "utils/CoreConfiguration.h"

#include <QAction>
#include <QDir>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace quorvis;
using namespace quorvis::qtapplication::test;

namespace
{

// The name is appended as it stands, so the scenario path has to end in a separator for this to
// name a folder inside it.
std::string folder(const std::string& name)
{
    return utility::CoreConfiguration::getScenarioPath() + name;
}

// A file that cannot be opened gives an empty string, so a later search for expected text fails
// instead of throwing.
std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs xmllint through the shell and takes exit status 0 as success. The single quotes let the
// path contain spaces.
bool wellFormed(const std::string& path)
{
    return std::system(("xmllint --noout '" + path + "'").c_str()) == 0;
}

// The weather lives in a singleton, so these values stay in force until the next call. Tests use
// it both to give a save something recognisable and to overwrite that state before opening it
// back.
void setWeather(float horizontal, float vertical, float direction, float fog, float temperature, float rate,
                float percentage)
{
    weather::WeatherManager* weather = weather::WeatherManager::instance();
    weather->getAirController()->setWind(horizontal, vertical, direction);
    weather->getPrecipitationController()->setFogPercentage(fog);
    weather->getPrecipitationController()->setPrecipitationRate(rate);
    weather->getPrecipitationController()->setPrecipitationPercentage(percentage);
    weather->getTemperatureController()->setTemperature(temperature);
}

float temperature()
{
    return weather::WeatherManager::instance()->getTemperatureController()->getTemperature();
}

class ScenarioTest : public GuiTest
{
protected:
    QString title() { return shell().getQMainWindow()->windowTitle(); }
    // Creates the node when it is absent, so merely asking for it can change the agent tree.
    agent::AgentNode* placed() { return core()->getAgentNode()->getOrAddChild("PlacedModels"); }
    // Counts the direct children by name. Asking for PlacedModels by name yields a single node, so
    // it could not show that opening a scenario had added a second one.
    int countPlacedModels()
    {
        int count = 0;
        for (agent::AgentNode* child : core()->getAgentNode()->getChildren())
            count += child->getName() == "PlacedModels";
        return count;
    }
    // Saves the current state as a fresh scenario of that name.
    void saveAs(const std::string& name)
    {
        // The queued text answers the name dialog. ASSERT_TRUE returns from this helper alone, not
        // from the calling test. Clearing the shown dialogs afterwards lets a test count from
        // zero.
        dialogs().answers = {QString::fromStdString(name)};
        ASSERT_TRUE(shell().createAndSaveScenario());
        dialogs().shown.clear();
    }
    // Calls the menu slot directly with a short-lived action. The object name is all the action
    // carries, so it alone selects what runs.
    void dispatchMenu(const char* objectName)
    {
        QAction action;
        action.setObjectName(objectName);
        shell().on_menubar_triggered(&action);
    }
};

// Saves known weather, checks the dialog and both files, overwrites the weather, then opens the
// scenario through the dialog and compares the values. The middle step matters: without it the
// last checks would pass even if opening restored nothing.
TEST_F(ScenarioTest, SaveAsWritesBothFilesAndTheOpenListBringsTheWeatherBack)
{
    setWeather(3.5f, 0.123456789f, 271.3f, 0.1f, 21.7f, 2.5f, 0.3f);
    dialogs().answers = {"alpha"};
    EXPECT_TRUE(shell().createAndSaveScenario());
    ASSERT_EQ(dialogs().shown.size(), 1u);
    EXPECT_EQ(dialogs().shown[0].title, "Save As");
    EXPECT_EQ(dialogs().shown[0].text, "Scenario Name:");
    // The proposed name must be a complete timestamp of digits, hyphens and one underscore. It
    // contains no colon or slash, and exactMatch rejects anything before or after it.
    EXPECT_TRUE(QRegExp("\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d").exactMatch(dialogs().shown[0].value));
    EXPECT_EQ(core()->getScenarioName(), "alpha");
    EXPECT_EQ(title(), "Palvex Testbed - [alpha]");

    const std::string scenario = readFile(folder("alpha") + "/scenario.xml");
    EXPECT_NE(scenario.find("<scenario name=\"alpha\">"), std::string::npos) << scenario;
    // Terrain has to come before weather in the file. If the terrain entry were missing, find
    // would give npos, the largest value, and the comparison would fail.
    EXPECT_LT(scenario.find("<terrainEntry"), scenario.find("<weatherEntry")) << scenario;
    EXPECT_NE(scenario.find("<soilProfile name="), std::string::npos) << scenario;
    // Key order; six significant digits where they read back, more where they do not.
    EXPECT_NE(scenario.find("<weatherEntry fog=\"0.1\" horizonal_wind_speed=\"3.5\" "
                            "precipitation_percentage=\"0.3\" precipitation_rate=\"2.5\" temp=\"21.7\" "
                            "vertical_wind_speed=\"0.12345679\" wind_direction=\"271.3\""),
              std::string::npos)
        << scenario;
    EXPECT_NE(readFile(folder("alpha") + "/agents.xml").find("PlacedModels"), std::string::npos);
    EXPECT_TRUE(wellFormed(folder("alpha") + "/scenario.xml"));
    EXPECT_TRUE(wellFormed(folder("alpha") + "/agents.xml"));

    setWeather(0.0f, 0.0f, 0.0f, 0.0f, -3.0f, 0.0f, 0.0f);
    // Both folders are empty and made in reverse alphabetical order, so the list has to show
    // folders without scenario files and sort them itself.
    fs::create_directories(folder("zulu"));
    fs::create_directories(folder("bravo"));
    dispatchMenu("menuActionOpen");
    ASSERT_TRUE(shell().getOpenDialog()->isVisible());
    QListWidget* list = shell().getOpenList();
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries << list->item(i)->text();
    // The filter drops folders left by other tests, so this line checks just the three known
    // names. The next check covers the order of the whole list.
    EXPECT_EQ(entries.filter(QRegExp("^(alpha|bravo|zulu)$")), QStringList({"alpha", "bravo", "zulu"}));
    EXPECT_EQ(entries,
              [&]
              {
                  QStringList sorted = entries;
                  sorted.sort();
                  return sorted;
              }());
    list->setCurrentItem(list->findItems("alpha", Qt::MatchExactly).front());
    // Answers the question put before the current scenario is given up.
    dialogs().answers = {"Yes"};
    shell().getOpenButton()->click();
    EXPECT_FALSE(shell().getOpenDialog()->isVisible());
    EXPECT_EQ(core()->getScenarioName(), "alpha");
    // Exact comparison is intended: the saved text must read back to the same float. For the
    // vertical wind, six digits would give 0.123457, a different float, hence the longer
    // 0.12345679 in the file.
    EXPECT_EQ(temperature(), 21.7f);
    float horizontal = 0, vertical = 0, direction = 0;
    weather::WeatherManager::instance()->getAirController()->getWind(horizontal, vertical, direction);
    EXPECT_EQ(vertical, 0.123456789f);
    EXPECT_EQ(direction, 271.3f);
    fs::remove_all(folder("zulu"));
    fs::remove_all(folder("bravo"));
}

// Leaves "second" as the current scenario, then tries to save onto "first", once declined and once
// confirmed. Temperature 9 marks the new state, so finding it in a file tells which scenario was
// written.
TEST_F(ScenarioTest, SaveAsOntoAnExistingNameAsksAndCancelKeepsBothScenarios)
{
    saveAs("first");
    setWeather(1.0f, 0.0f, 90.0f, 0.0f, 5.0f, 0.0f, 0.0f);
    saveAs("second");
    const std::string firstBefore = readFile(folder("first") + "/scenario.xml");

    setWeather(1.0f, 0.0f, 90.0f, 0.0f, 9.0f, 0.0f, 0.0f);
    // The first answer goes to the name dialog and the second to the overwrite question, which is
    // why two dialogs are expected.
    dialogs().answers = {"first", "Cancel"};
    EXPECT_FALSE(shell().createAndSaveScenario());
    ASSERT_EQ(dialogs().shown.size(), 2u);
    EXPECT_EQ(dialogs().shown[1].title, "Save As");
    EXPECT_EQ(dialogs().shown[1].text, "File already exist!\nDo you want to OVERWRITE?");
    EXPECT_EQ(readFile(folder("first") + "/scenario.xml"), firstBefore);
    // The next Save goes to the scenario that was current, not to the one declined.
    EXPECT_EQ(core()->getScenarioName(), "second");
    dispatchMenu("menuActionSave");
    EXPECT_EQ(readFile(folder("first") + "/scenario.xml"), firstBefore);
    // The closing quote belongs to the search text, so a value such as 9.5 would not match.
    EXPECT_NE(readFile(folder("second") + "/scenario.xml").find("temp=\"9\""), std::string::npos);

    dialogs().answers = {"first", "Save As"};
    EXPECT_TRUE(shell().createAndSaveScenario());
    EXPECT_EQ(core()->getScenarioName(), "first");
    EXPECT_NE(readFile(folder("first") + "/scenario.xml").find("temp=\"9\""), std::string::npos);
    EXPECT_EQ(title(), "Palvex Testbed - [first]");
}

TEST_F(ScenarioTest, NamesThatWouldLeaveTheScenarioFolderAreRefused)
{
    // With a trailing separator the first parent_path removes just that separator and the second
    // goes up one level: "/r/s/" becomes "/r/s", then "/r".
    const fs::path outside =
        fs::path(utility::CoreConfiguration::getScenarioPath()).parent_path().parent_path();
    // Five bad names, each followed by OK for its message, then a cancel. The name dialog has to
    // come back after each refusal, otherwise the answers would no longer line up with the
    // questions.
    dialogs().answers = {
        "..", "OK", "a/b", "OK",      "", "OK", QString::fromStdString(outside.string() + "/escaped"),
        "OK", ".",  "OK",  "<cancel>"};
    EXPECT_FALSE(shell().createAndSaveScenario());
    int refused = 0;
    // The shown list also holds the name dialogs, so the refusals are picked out by title and
    // text.
    for (const auto& box : dialogs().shown)
        refused += box.title == "Information" && box.text == "Invalid scenario name!";
    EXPECT_EQ(refused, 5);
    EXPECT_FALSE(fs::exists(folder("a")));
    EXPECT_FALSE(fs::exists(outside / "escaped"));
    // This is where saving under ".." would have put the file.
    EXPECT_FALSE(fs::exists(outside / "scenario.xml"));
    // A cancelled name dialog leaves no scenario.
    EXPECT_FALSE(core()->hasScenario());

    dialogs().answers = {"OK"};
    // The parent folder does exist, so a check for existence would let this name through. Opening
    // must apply the name rule as well.
    EXPECT_FALSE(shell().openScenario(".."));
    EXPECT_EQ(dialogs().shown.back().text, "Invalid scenario name!");
}

// Crate is in the saved file but no longer in the tree, while Barrel is in the tree but not in the
// file. Finding both after opening shows that the saved models were merged into the existing node.
TEST_F(ScenarioTest, OpenPutsTheSavedModelsBesideThosePlacedAndTheNextSaveKeepsAll)
{
    agent::AgentNode* crate = placed()->addChild("Crate");
    ASSERT_NE(crate->addComponent("SceneGraphModifierComponent"), nullptr);
    saveAs("models");
    // Taking the node out of the tree does not free it, hence the separate delete.
    placed()->removeChild(crate);
    delete crate;
    placed()->addChild("Barrel");

    EXPECT_TRUE(shell().openScenario("models"));
    EXPECT_EQ(countPlacedModels(), 1);
    ASSERT_NE(placed()->getChild("Barrel"), nullptr);
    ASSERT_NE(placed()->getChild("Crate"), nullptr);
    EXPECT_NE(placed()->getChild("Crate")->getComponent("SceneGraphModifierComponent"), nullptr);

    // The save after the merge must write the union: Barrel, which the file lacked, and Crate,
    // which came from it.
    EXPECT_TRUE(shell().saveScenario());
    const std::string agents = readFile(folder("models") + "/agents.xml");
    EXPECT_NE(agents.find("Barrel"), std::string::npos) << agents;
    EXPECT_NE(agents.find("Crate"), std::string::npos) << agents;
    // Walks a copy of the child list, which stays valid while removeChild takes nodes out of the
    // tree.
    for (agent::AgentNode* child : std::list<agent::AgentNode*>(placed()->getChildren()))
    {
        placed()->removeChild(child);
        delete child;
    }
}

// Each case starts from a copy of a good scenario and spoils one file, so a failure to open can
// come from that file alone. The name, title and number of agent nodes must be the same
// afterwards.
TEST_F(ScenarioTest, AMalformedFileOpensNothingAndKeepsTheScenarioAndTitle)
{
    saveAs("kept");
    const std::string good = folder("kept");
    struct Case
    {
        const char* name;
        const char* badFile;
        const char* text;
        const char* category;
    };
    for (const Case& c : {Case{"bad_agents", "agents.xml", "<AgentNode><oops>", "qtapplication"},
                          Case{"bad_scenario", "scenario.xml", "<scenario><terrainEntry", "application"},
                          Case{"no_scenario", "scenario.xml", "", "application"}})
    {
        SCOPED_TRACE(c.name);
        fs::create_directories(folder(c.name));
        fs::copy_file(good + "/scenario.xml", folder(c.name) + "/scenario.xml");
        fs::copy_file(good + "/agents.xml", folder(c.name) + "/agents.xml");
        // Opening the stream truncates the copied file. The temporary is destroyed at the end of
        // the statement, so the text is on disk before the scenario is opened.
        std::ofstream(folder(c.name) + "/" + c.badFile) << c.text;
        // The line above has just made an empty file. Removing it turns this case into a missing
        // file rather than an empty one.
        if (std::string(c.name) == "no_scenario")
            fs::remove(folder(c.name) + "/scenario.xml");
        const size_t children = core()->getAgentNode()->getChildren().size();

        logging::testing::LogCapture capture({"qtapplication", "application"});
        // Has a text but no object name, so the menu slot has just the text to tell it which
        // scenario to open.
        QAction recent(QString::fromStdString(c.name));
        dialogs().answers = {"Yes"};
        shell().on_menubar_triggered(&recent);
        EXPECT_EQ(core()->getScenarioName(), "kept");
        EXPECT_EQ(title(), "Palvex Testbed - [kept]");
        EXPECT_EQ(core()->getAgentNode()->getChildren().size(), children);
        // An error in the right category is not enough: its message must contain the full path of
        // the spoiled file, even when that file is missing.
        bool named = false;
        for (const auto& entry : capture.entriesOn(c.category, logging::LEVEL_ERROR))
            named = named || entry.message.find(folder(c.name) + "/" + c.badFile) != std::string::npos;
        EXPECT_TRUE(named);
    }
}

TEST_F(ScenarioTest, AFolderWithoutTerrainStateOpensWithoutAMessage)
{
    saveAs("stateless");
    fs::remove(folder("stateless") + "/terrain.log");
    // Called directly rather than through the menu, with no answer queued, so the empty dialog
    // list below also shows that no question was asked.
    EXPECT_TRUE(shell().openScenario("stateless"));
    EXPECT_TRUE(dialogs().shown.empty());
    EXPECT_EQ(title(), "Palvex Testbed - [stateless]");
}

TEST_F(ScenarioTest, AFileThatCannotBeWrittenIsReportedAndTheTitleStays)
{
    saveAs("writable");
    // A directory under the file's name makes opening it for writing fail, whatever permissions
    // the user has.
    fs::create_directories(folder("blocked") + "/scenario.xml");
    // Changes the name without saving. The title still shows "writable", so a failed save that
    // touched the title would be noticed.
    core()->setScenarioName("blocked");
    logging::testing::LogCapture capture({"qtapplication"});
    dialogs().answers = {"OK"};
    EXPECT_FALSE(shell().saveScenario());
    EXPECT_EQ(title(), "Palvex Testbed - [writable]");
    ASSERT_EQ(dialogs().shown.size(), 1u);
    EXPECT_NE(dialogs().shown[0].text.indexOf("blocked/scenario.xml"), -1);
    const auto errors = capture.entriesOn("qtapplication", logging::LEVEL_ERROR);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].message.find(folder("blocked") + "/scenario.xml"), std::string::npos);
    core()->setScenarioName("writable");
}

// Runs New and exit through each answer while counting synchronizeWidgets. The count goes from 1
// to 2 across the refused attempts, so those must not emit the signal.
TEST_F(ScenarioTest, TheExitQuestionsAnswersStopOrGoOnAndOnlyYesDiscards)
{
    saveAs("current");
    int synchronized = 0;
    QMetaObject::Connection counting = QObject::connect(
        &shell(), &qtapplication::QtApplication::synchronizeWidgets, [&synchronized] { ++synchronized; });

    dialogs().answers = {"No"};
    EXPECT_FALSE(shell().onActionNew(""));
    EXPECT_EQ(core()->getScenarioName(), "current");

    // Save first: with a scenario it is written, then New goes on.
    setWeather(0.0f, 0.0f, 0.0f, 0.0f, 12.5f, 0.0f, 0.0f);
    dialogs().answers = {"Save"};
    EXPECT_TRUE(shell().onActionNew(""));
    EXPECT_NE(readFile(folder("current") + "/scenario.xml").find("temp=\"12.5\""), std::string::npos);
    EXPECT_FALSE(core()->hasScenario());
    EXPECT_EQ(title(), "Palvex Testbed");
    EXPECT_EQ(synchronized, 1);

    // Without a scenario Save asks for a name; cancelled, nothing goes on.
    dialogs().answers = {"Save", "<cancel>"};
    EXPECT_FALSE(shell().onActionNew(""));
    dialogs().answers = {"Save", "<cancel>"};
    EXPECT_FALSE(shell().exitScenario());
    dialogs().answers = {"No"};
    EXPECT_FALSE(shell().exitScenario());
    EXPECT_FALSE(core()->isQuitRequested());

    dialogs().answers = {"Yes"};
    EXPECT_TRUE(shell().onActionNew(""));
    EXPECT_EQ(synchronized, 2);
    // The lambda refers to a local counter, so the connection must not outlast this test.
    QObject::disconnect(counting);
}

// Sends an action with each object name to the menu or toolbar slot and recognises the branch
// taken by the title of its first dialog. The queued answers decline or dismiss, so no case saves
// or quits.
TEST_F(ScenarioTest, MenuAndFileToolBarDispatchByObjectName)
{
    // Without a scenario name, Save has to ask for one, which gives its cases a dialog to
    // recognise.
    core()->setScenarioName("");
    struct Case
    {
        const char* objectName;
        bool menu;
        QStringList answers;
        const char* firstTitle;
    };
    for (const Case& c :
         {Case{"menuActionNew", true, {"No"}, "Exit"}, Case{"menuActionSave", true, {"<cancel>"}, "Save As"},
          Case{"menuActionSaveAs", true, {"<cancel>"}, "Save As"},
          Case{"menuActionExit", true, {"No"}, "Exit"},
          Case{"menuActionAbout", true, {"OK"}, "Palvex Testbed"},
          Case{"toolbarActionNew", false, {"No"}, "Exit"},
          Case{"toolbarActionSave", false, {"<cancel>"}, "Save As"}})
    {
        SCOPED_TRACE(c.objectName);
        dialogs().shown.clear();
        dialogs().answers.assign(c.answers.begin(), c.answers.end());
        QAction action;
        action.setObjectName(c.objectName);
        if (c.menu)
            shell().on_menubar_triggered(&action);
        else
            shell().on_fileModificationToolbar_action_triggered(&action);
        ASSERT_FALSE(dialogs().shown.empty());
        EXPECT_EQ(dialogs().shown[0].title, c.firstTitle);
        // A leftover answer would mean that fewer dialogs appeared than the case expects.
        EXPECT_TRUE(dialogs().answers.empty());
    }
    EXPECT_FALSE(core()->isQuitRequested());
    // Hidden first, so that seeing it below proves the toolbar action opened it.
    shell().getOpenDialog()->hide();
    QAction open;
    open.setObjectName("toolbarActionOpen");
    shell().on_fileModificationToolbar_action_triggered(&open);
    EXPECT_TRUE(shell().getOpenDialog()->isVisible());
    shell().getOpenDialog()->hide();
}

} // namespace
