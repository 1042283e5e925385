// Scenario files and the File actions: New, Open, Save, Save As, reset terrain, Exit, About.
#include "qtapplication/PlacedModels.h"
#include "qtapplication/QtApplication.h"

#include "agent/Accessor.h"
#include "logging/Logger.h"
#include "platform/application/Application.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "platform/dt/SoilAttributeMapManager.h"
#include "platform/dt/SoilProfile.h"
#include "platform/weather/WeatherManager.h"
#include "terrain/TerrainManager.h"
#include "utils/CoreConfiguration.h"
#include "xml_parser/XMLNode.h"

#include <QDir>
#include <QInputDialog>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>

#include <ctime>
#include <fstream>

namespace quorvis
{
namespace qtapplication
{

QUORVIS_LOG_CATEGORY(scenarioLog, "qtapplication");

namespace
{
const QString title = QStringLiteral("Palvex Testbed");

// Builds the name the Save As dialog proposes from the local time. It has no slash or backslash,
// so checkScenarioName accepts it, and its 19 characters plus the terminator fit the buffer of 32.
std::string defaultScenarioName()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%d_%H-%M-%S", &local);
    return text;
}

QDir scenarioDirectory()
{
    return QDir(QString::fromStdString(utility::CoreConfiguration::getScenarioPath()));
}

// Writes through the writer into the file, replacing it; false when the file could not be written.
template <class Writer> bool writeFile(const std::string& path, Writer write)
{
    std::ofstream out(path, std::ios::trunc);
    if (!out)
        return false;
    write(out);
    // Closing flushes what is still buffered, so a write error that shows only then is caught by
    // the fail() check below.
    out.close();
    return !out.fail();
}
} // namespace

void QtApplication::setDialogs(std::unique_ptr<ShellDialogs> replacement)
{
    // A null replacement brings back the default dialogs, so the pointer is never null after this
    // call.
    dialogs = replacement ? std::move(replacement) : std::make_unique<ShellDialogs>();
}

std::string QtApplication::scenarioFolder() const
{
    // The path and the name are joined without a separator, so the configured path must already
    // end in one.
    return utility::CoreConfiguration::getScenarioPath() + application->getScenarioName();
}

bool QtApplication::checkScenarioName(const std::string& name)
{
    // The name becomes one folder directly under the scenario path. An empty name, "." or ".."
    // would mean the path itself or its parent, and a slash or backslash could lead elsewhere:
    // "a/b" is refused, "a.b" passes.
    const bool usable =
        !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
    if (!usable)
        showInvalidName();
    return usable;
}

void QtApplication::showInvalidName()
{
    QMessageBox box;
    box.setText(QStringLiteral("Invalid scenario name!"));
    box.setIcon(QMessageBox::Information);
    box.setWindowTitle(QStringLiteral("Information"));
    box.setStandardButtons(QMessageBox::Ok);
    dialogs->ask(box);
}

void QtApplication::reportWriteFailure(const std::string& path)
{
    QUORVIS_LOG(scenarioLog, LEVEL_ERROR, "Cannot write the scenario file " << path);
    QMessageBox box(mainWindow.get());
    box.setWindowTitle(QStringLiteral("Save"));
    box.setText(QStringLiteral("The scenario was not saved: cannot write ") + QString::fromStdString(path));
    box.setIcon(QMessageBox::Warning);
    box.setStandardButtons(QMessageBox::Ok);
    dialogs->ask(box);
}

// Turns the current wind, fog, temperature and precipitation into a new node. The node gets
// scenarioRoot as its parent here, but it is saveScenario that adds it to the root's children.
xml_parser::XMLNode* QtApplication::buildWeatherEntry()
{
    weather::WeatherManager* weather = weather::WeatherManager::instance();
    float horizontal = 0.0f, vertical = 0.0f, direction = 0.0f;
    weather->getAirController()->getWind(horizontal, vertical, direction);
    const weather::PrecipitationController* precipitation = weather->getPrecipitationController();
    auto* entry = new xml_parser::XMLNode("weatherEntry", scenarioRoot.get());
    entry->setAttribute("wind_direction", agent::formatExactly(direction))
        .setAttribute("horizonal_wind_speed", agent::formatExactly(horizontal))
        .setAttribute("vertical_wind_speed", agent::formatExactly(vertical))
        .setAttribute("fog", agent::formatExactly(precipitation->getFogPercentage()))
        .setAttribute("temp", agent::formatExactly(weather->getTemperatureController()->getTemperature()))
        .setAttribute("precipitation_rate", agent::formatExactly(precipitation->getPrecipitationRate()))
        .setAttribute("precipitation_percentage",
                      agent::formatExactly(precipitation->getPrecipitationPercentage()));
    return entry;
}

// Rebuilds the children of scenarioRoot from the running state, then writes the files into the
// current scenario's folder. The scenario name must be set and its folder must exist before the
// call, since nothing here creates it.
bool QtApplication::saveScenario()
{
    application->prepareScenarioSave();

    // The vector takes over the old children and deletes them when the function returns. They have
    // to be collected before releaseChildren empties the root, and that call must only detach
    // them, or they would be deleted twice. By the time they die, weatherEntry and terrainEntry
    // already point to the new nodes.
    std::vector<std::unique_ptr<xml_parser::XMLNode>> previous;
    for (int i = 0; i < scenarioRoot->getNumChildren(); ++i)
        previous.emplace_back(scenarioRoot->getChild(i));
    scenarioRoot->releaseChildren();
    scenarioRoot->setAttribute("name", application->getScenarioName());

    weatherEntry = buildWeatherEntry();
    terrainEntry = new xml_parser::XMLNode("terrainEntry", scenarioRoot.get());
    terrainEntry->setAttribute("name", terrainManager->getCurrentTerrainName());
    const dt::SoilProfile* profile =
        dt::DynamicTerrainManager::instance()->getSoilAttributeMapManager()->getCurrentSoilProfile();
    // Without a current soil profile the element is still written, with an empty name.
    terrainEntry->addChild("soilProfile")->setAttribute("name", profile ? profile->getName() : std::string());
    scenarioRoot->addChild(terrainEntry);
    scenarioRoot->addChild(weatherEntry);

    // The result is also kept in a member because on_save_as_warning_clicked returns nothing, and
    // createAndSaveScenario needs to know how the save went.
    lastSaveWritten = writeScenarioFiles(scenarioFolder());
    if (lastSaveWritten)
        updateTitleBar();
    return lastSaveWritten;
}

// Stops at the first file that can't be written, so the user sees one failure box at most. True
// means that both files were written.
bool QtApplication::writeScenarioFiles(const std::string& folder)
{
    const std::string scenarioFile = folder + "/scenario.xml";
    if (!writeFile(scenarioFile, [this](std::ostream& out) { scenarioRoot->asXML(out, 1); }))
    {
        reportWriteFailure(scenarioFile);
        return false;
    }
    const std::string agentsFile = folder + "/agents.xml";
    if (!writeFile(agentsFile,
                   [this](std::ostream& out) { writePlacedModels(*application->getAgentNode(), out); }))
    {
        reportWriteFailure(agentsFile);
        return false;
    }
    return true;
}

bool QtApplication::createAndSaveScenario()
{
    const std::string previousName = application->getScenarioName();
    // Asks again after an unusable name or a folder that can't be created. The loop ends when the
    // user cancels, when the overwrite question is answered, or with the save into a new folder.
    for (;;)
    {
        QInputDialog dialog(mainWindow.get());
        dialog.setWindowTitle(QStringLiteral("Save As"));
        dialog.setLabelText(QStringLiteral("Scenario Name:"));
        dialog.setTextEchoMode(QLineEdit::Normal);
        dialog.setTextValue(QString::fromStdString(defaultScenarioName()));
        const bool accepted = dialogs->askText(dialog);
        const std::string name = accepted ? dialog.textValue().toStdString() : std::string();
        application->setScenarioName(name);
        if (!accepted)
            return false;
        if (!checkScenarioName(name))
            continue;
        QDir directory = scenarioDirectory();
        if (directory.exists(QString::fromStdString(name)))
        {
            // Cleared first, since the handler below saves only if the user agrees. A true left
            // over from an earlier save would otherwise make a refused overwrite look like a
            // success.
            lastSaveWritten = false;
            on_save_as_warning_clicked(dialogs->ask(overwriteBox));
            // Cancel keeps the other scenario's files and goes back to the scenario that was current.
            if (!lastSaveWritten)
                application->setScenarioName(previousName);
            return lastSaveWritten;
        }
        // mkdir creates a single level, so it also fails when the scenario directory itself is
        // missing.
        if (!directory.mkdir(QString::fromStdString(name)))
        {
            showInvalidName();
            continue;
        }
        // The new name was already set above, so scenarioFolder() now leads to the folder just
        // made.
        return saveScenario();
    }
}

// The button is recognised by its text, so the overwrite box's button must carry the same
// translated "Save As". A null button, from a box closed without a choice, counts as a refusal.
void QtApplication::on_save_as_warning_clicked(QAbstractButton* button)
{
    if (button != nullptr && button->text() == tr("Save As"))
        saveScenario();
}

// Saves under the current name if there is a scenario, and otherwise asks for a name. True only
// when the files were written.
bool QtApplication::saveStep()
{
    return application->hasScenario() ? saveScenario() : createAndSaveScenario();
}

// A box closed without a button counts as No, which the callers treat like Cancel: the current
// scenario stays.
int QtApplication::promptToSave()
{
    QAbstractButton* clicked = dialogs->ask(exitBox);
    return clicked ? exitBox.standardButton(clicked) : QMessageBox::No;
}

// Carries out the save the user asked for and turns a failed or abandoned one into Cancel. For
// example, Save followed by cancelling the name dialog makes saveStep return false, so the answer
// becomes Cancel and mayDiscardScenario refuses.
int QtApplication::handlePromptToSave(int answer)
{
    if (answer == QMessageBox::Save && !saveStep())
        return QMessageBox::Cancel;
    return answer;
}

bool QtApplication::mayDiscardScenario()
{
    const int answer = handlePromptToSave(promptToSave());
    return answer != QMessageBox::No && answer != QMessageBox::Cancel;
}

// Asks about saving only if no quit has been requested yet, so a shutdown already under way isn't
// held up by a question. False means that the user chose to stay.
bool QtApplication::exitScenario()
{
    if (!application->isQuitRequested())
    {
        const int answer = handlePromptToSave(promptToSave());
        if (answer == QMessageBox::No || answer == QMessageBox::Cancel)
            return false;
    }
    application->quit();
    return true;
}

// Starts over on the named terrain. If the user backs out of the save question, it returns false
// before the terrain is reset.
bool QtApplication::onActionNew(const std::string& terrainName)
{
    if (!mayDiscardScenario())
        return false;
    application->setScenarioName(std::string());
    application->resetAndLoadTerrain(terrainName);
    updateTitleBar();
    emit synchronizeWidgets();
    return true;
}

// Reads both scenario files before it applies the scenario or places a model, so a failed read
// gets no further than restoring the previous name. It doesn't ask about saving; callers that
// replace a user's work call mayDiscardScenario first.
bool QtApplication::openScenario(const std::string& name)
{
    if (!checkScenarioName(name) || !scenarioDirectory().exists(QString::fromStdString(name)))
        return false;
    const std::string previousName = application->getScenarioName();
    // The name has to be set before the reads, because scenarioFolder() builds the path from it.
    application->setScenarioName(name);
    bool modelsReadable = false;
    const std::unique_ptr<xml_parser::XMLNode> models =
        readPlacedModels(scenarioFolder() + "/agents.xml", modelsReadable);
    // Readability is reported apart from the returned node: a null node with the flag set still
    // opens the scenario and just places no models. If the models are unreadable, parseScenarioXML
    // isn't called at all.
    if (!modelsReadable || !application->parseScenarioXML())
    {
        application->setScenarioName(previousName);
        return false;
    }
    emit synchronizeWidgets();
    application->applyScenario();
    if (models)
        addPlacedModels(*application->getAgentNode(), *models);
    updateTitleBar();
    return true;
}

// Reopens the scenario the application already names, without a save question and without
// reporting the result.
void QtApplication::loadScenario()
{
    openScenario(application->getScenarioName());
}

// Places the models of the current scenario's agents.xml without touching scenario.xml. It returns
// true for a readable file even if there was nothing to place.
bool QtApplication::loadModels()
{
    bool readable = false;
    const std::unique_ptr<xml_parser::XMLNode> models =
        readPlacedModels(scenarioFolder() + "/agents.xml", readable);
    if (models)
        addPlacedModels(*application->getAgentNode(), *models);
    return readable;
}

// With a scenario named "alpha" the title reads "Palvex Testbed - [alpha]"; without a scenario it
// is the plain title.
void QtApplication::updateTitleBar()
{
    QString text = title;
    if (application->hasScenario())
        text += " - [" + QString::fromStdString(application->getScenarioName()) + "]";
    mainWindow->setWindowTitle(text);
}

// Lists every subfolder by name without looking inside; whether its files can be read shows only
// in openScenario.
void QtApplication::populate_open_scenario()
{
    openList->clear();
    QStringList names = scenarioDirectory().entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    names.sort();
    openList->addItems(names);
}

void QtApplication::onActionOpen()
{
    populate_open_scenario();
    openDialog->show();
    openDialog->raise();
}

void QtApplication::onActionOpenRecent(QAction* action)
{
    const QDir directory = scenarioDirectory();
    // The action's text is taken as the scenario name. Checking for the folder before the save
    // question keeps the user from being asked in vain, and it filters out the other menu actions
    // that on_menubar_triggered sends here.
    if (!directory.exists() ||
        !directory.entryList(QDir::Dirs | QDir::NoDotAndDotDot).contains(action->text()))
        return;
    if (mayDiscardScenario())
        openScenario(action->text().toStdString());
}

void QtApplication::on_openScenario_button_clicked(bool)
{
    QListWidgetItem* item = openList->currentItem();
    // Without a selection the save question is skipped. If the user backs out of that question,
    // the dialog stays open.
    if (item == nullptr || !mayDiscardScenario())
        return;
    openScenario(item->text().toStdString());
    openDialog->hide();
}

void QtApplication::onActionSave()
{
    saveStep();
}

void QtApplication::onActionSaveAs()
{
    createAndSaveScenario();
}

void QtApplication::onActionResetTerrain()
{
    dt::DynamicTerrainManager::instance()->reset();
}

void QtApplication::onActionExit()
{
    exitScenario();
}

void QtApplication::onActionAbout()
{
    QMessageBox box(mainWindow.get());
    box.setWindowTitle(title);
    box.setText(title);
    box.setIcon(QMessageBox::Information);
    box.setStandardButtons(QMessageBox::Ok);
    dialogs->ask(box);
}

// Quits without a save question, unlike exitScenario.
void QtApplication::cleanup()
{
    application->quit();
}

// Actions are matched by object name, so their labels can change freely. New reloads the terrain
// in use now, and an action with an unknown name is tried as a recent scenario.
void QtApplication::on_menubar_triggered(QAction* action)
{
    const QString name = action->objectName();
    if (name == QLatin1String("menuActionNew"))
        onActionNew(terrainManager->getCurrentTerrainName());
    else if (name == QLatin1String("menuActionOpen"))
        onActionOpen();
    else if (name == QLatin1String("menuActionSave"))
        onActionSave();
    else if (name == QLatin1String("menuActionSaveAs"))
        onActionSaveAs();
    else if (name == QLatin1String("menuActionExit"))
        onActionExit();
    else if (name == QLatin1String("menuActionAbout"))
        onActionAbout();
    else
        onActionOpenRecent(action);
}

// Unlike in the menu bar, an action with an unknown name does nothing here.
void QtApplication::on_fileModificationToolbar_action_triggered(QAction* action)
{
    const QString name = action->objectName();
    if (name == QLatin1String("toolbarActionNew"))
        onActionNew(terrainManager->getCurrentTerrainName());
    else if (name == QLatin1String("toolbarActionOpen"))
        onActionOpen();
    else if (name == QLatin1String("toolbarActionSave"))
        onActionSave();
    else if (name == QLatin1String("toolbarActionResetTerrain"))
        onActionResetTerrain();
}

} // namespace qtapplication
} // namespace quorvis
