// The application shell: the process's QApplication, its window, the 3D view and the hand-driven main
// loop that draws one frame of the core's viewer per turn.
#pragma once

#include "dis/DISThread.h"
#include "platform/application/EnumStateLabel.h"
#include "platform/widget/WidgetPluginLoader.h"
#include "qtapplication/HUDHandler.h"
#include "qtapplication/HelpHandler.h"
#include "qtapplication/QtApplicationController.h"
#include "qtapplication/QtApplicationQGraphicsScene.h"
#include "qtapplication/QtApplicationQGraphicsView.h"
#include "qtapplication/ShellDialogs.h"
#include "qtapplication/ui_QtApplicationMainWindowVESK.h" // generated from the form

#include <QApplication>
#include <QDialog>
#include <QMessageBox>

#include <osg/ref_ptr>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QAbstractButton;
class QAction;
class QListWidget;
class QMainWindow;
class QMenu;
class QPushButton;
class QToolBar;

namespace quorvis
{
namespace application
{
class Application;
}
namespace dis
{
class DISInterface;
}
namespace terrain
{
class TerrainManager;
}
namespace xml_parser
{
class XMLNode;
}

namespace qtapplication
{
namespace hud
{
class GuiElement;
}

// Main thread only, except dropFiles (Qt's global thread pool). The application core, the DIS interface
// and the terrain manager exist before construction and outlive the shell.
class QtApplication : public QApplication, public QtApplicationController
{
    Q_OBJECT

public:
    QtApplication(int& argc, char** argv);
    ~QtApplication() override;

    // Start-up: scenario folder, view and window (width x height), HUD, Qt's messages to the log, the
    // soil server's decal folder, the watermark. False when the window has no usable OpenGL (no display,
    // no GLX): the view cannot draw.
    bool initialize(int argc, char** argv, unsigned width, unsigned height);
    // Runs the main loop until the core is done.
    void start();

    QtApplicationQGraphicsScene& getGraphicsScene() { return scene; }
    Ui::QtApplicationMainWindowVESK* getMainWindow() { return &form; }
    QMainWindow* getQMainWindow() { return mainWindow.get(); }
    QtApplicationQGraphicsView& getView() { return view; }
    // The last path handed to the core by a drop.
    std::string getLastDroppedFile() const;
    widget::WidgetPluginLoader& getWidgetPluginLoader() { return widgetPluginLoader; }
    QDialog* getOpenDialog() { return openDialog.get(); }
    QListWidget* getOpenList() { return openList; }
    QPushButton* getOpenButton() { return openButton; }
    // Replaces the way boxes and the name dialog are shown (tests answer them); null restores the default.
    void setDialogs(std::unique_ptr<ShellDialogs> dialogs);

    // Clears the scenario name and loads that terrain afresh, after the exit question; false when stopped.
    bool onActionNew(const std::string& terrainName);
    // Opens that scenario folder of the scenario directory (checked like a name from the name dialog),
    // reading both files before anything changes; false, with the current scenario kept, when it cannot.
    bool openScenario(const std::string& name);

signals:
    // After a scenario was opened or a new terrain loaded: panels refresh themselves.
    void synchronizeWidgets();

public slots:
    // A plug-in action of a tool bar (or the terrain-modifier panel): shows or hides the plug-in's dock.
    void on_toolbar_action_triggered(QAction* action);

protected slots:
    void cleanup();
    void on_fileModificationToolbar_action_triggered(QAction* action);
    // Every menu action: the File operations, About, else a scenario named like the action.
    void on_menubar_triggered(QAction* action);
    void on_save_as_warning_clicked(QAbstractButton* button);
    void on_openScenario_button_clicked(bool checked = false);

protected:
    friend class QtApplicationController;

    void initializeQtView(unsigned width, unsigned height);
    // Mode true: the view inside the main window's form; false: the bare view. Answers the widget to show.
    QWidget* setupGUI(bool mode);
    void setupHUD();
    void run();
    bool isScenarioGenMode() const { return scenarioGenMode; }
    // A GUI element has focus or the core reports GUI input: keyboard and mouse stay away from the view.
    bool areGuiElementsActive() const;

    void keyPressEvent(QKeyEvent* event);
    void keyReleaseEvent(QKeyEvent* event);
    void mouseMoveEvent(QMouseEvent* event);
    void mousePressEvent(QMouseEvent* event);
    void mouseReleaseEvent(QMouseEvent* event);
    void wheelEvent(QWheelEvent* event);
    void resizeEvent(QResizeEvent* event);
    void dropEvent(QDropEvent* event);
    // Hands each path to the core (x, y window pixels, y from the bottom); runs on a pool thread.
    void dropFiles(const QStringList& paths, float x, float y);

    // Layout: tool bars and menus from the layout file in the root's "plugins/" folder.
    void populateGUIPlugins(const std::string& layoutFile);
    QMenu* createMenu(const xml_parser::XMLNode& element,
                      const std::map<std::string, std::vector<std::string>>& groups);

    // The exit question: Yes (go on without saving), No (stay) or Save (save first); the button clicked,
    // No when the box was closed.
    int promptToSave();
    // Save: the save step, answering Cancel when it saved nothing; any other answer unchanged.
    int handlePromptToSave(int answer);
    // Escape and Exit: unless a quit is already requested, asks; No, or a Save that saved nothing, keeps
    // running (false); else quits.
    bool exitScenario();

    // Scenarios. Each answers whether the files were written.
    bool saveScenario();
    bool createAndSaveScenario();
    // saveScenario with a scenario, else createAndSaveScenario.
    bool saveStep();
    void loadScenario();
    // The current scenario's placed models under the root agent's "PlacedModels"; false when the file
    // exists but holds no agent tree.
    bool loadModels();
    void updateTitleBar();
    bool hasScenarioChanged() const { return true; }
    void onActionOpen();
    void onActionOpenRecent(QAction* action);
    void onActionSave();
    void onActionSaveAs();
    void onActionResetTerrain();
    void onActionExit();
    void onActionAbout();
    // The Open list refilled with the scenario directory's sub-folders, sorted.
    void populate_open_scenario();

private:
    void keyCommand(QKeyEvent* event);
    void toggleFullScreen();
    void toggleGuiMode();
    void toggleTerrainLighting();
    void writeScene();
    // The widget that is moved and resized to the saved geometry in the current mode.
    QWidget* placedWidget();
    void rememberGeometry(bool withSize);
    void closedWindowTurn();
    void buildOpenDialog();
    void buildOverwriteBox();
    // The action of that plug-in, made (after the plug-in's initialize) on first use, parented to owner.
    QAction* pluginAction(widget::plugin::WidgetPlugin* plugin, QWidget* owner);
    // The group's plug-in actions appended to the tool bar or menu, after a separator when it has actions.
    void addGroupActions(QWidget* bar, const std::vector<std::string>& files);
    // The exit question before New and Open: false when the user stopped (No, or a Save that saved none).
    bool mayDiscardScenario();
    // Whether the name may name a folder directly under the scenario directory; else the invalid name box.
    bool checkScenarioName(const std::string& name);
    void showInvalidName();
    void reportWriteFailure(const std::string& path);
    bool writeScenarioFiles(const std::string& folder);
    xml_parser::XMLNode* buildWeatherEntry();
    std::string scenarioFolder() const;

    QMessageBox exitBox;
    struct
    {
        int x = 0, y = 0, width = 1024, height = 768;
    } savedGeometry;
    bool wasFullScreen = false;
    bool scenarioGenMode = false;

    application::Application* application;
    HelpHandler helpHandler;
    HUDHandler hudHandler;
    application::EnumStateLabel makerLabel;
    std::unique_ptr<QMainWindow> mainWindow;
    Ui::QtApplicationMainWindowVESK form;
    QtApplicationQGraphicsView view;
    QtApplicationQGraphicsScene scene;
    QWidget* topWidget = nullptr;
    dis::DISInterface* disInterface = nullptr;
    osg::ref_ptr<terrain::TerrainManager> terrainManager;
    dis::DISThread disThread;
    bool disThreadStarted = false;
    std::vector<std::unique_ptr<hud::GuiElement>> guiElements;
    QtMessageHandler previousMessageHandler = nullptr;

    mutable std::mutex droppedFileMutex;
    std::string lastDroppedFile;

    std::unique_ptr<QDialog> openDialog;
    QPushButton* openButton = nullptr;
    QListWidget* openList = nullptr;
    QAbstractButton* overwriteSaveAsButton = nullptr;
    QAbstractButton* overwriteCancelButton = nullptr;
    std::unique_ptr<xml_parser::XMLNode> scenarioRoot;
    xml_parser::XMLNode* weatherEntry = nullptr;
    xml_parser::XMLNode* terrainEntry = nullptr;
    QMessageBox overwriteBox;
    widget::WidgetPluginLoader widgetPluginLoader;
    // The plug-in of each action that pluginAction made (owned by its tool bar or menu).
    std::map<const QAction*, widget::plugin::WidgetPlugin*> actionPlugins;
    std::unique_ptr<ShellDialogs> dialogs;
    // Whether the last saveScenario wrote both files (on_save_as_warning_clicked has no result).
    bool lastSaveWritten = false;
};

} // namespace qtapplication
} // namespace quorvis
