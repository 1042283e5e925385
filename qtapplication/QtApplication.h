// The application shell: the process's QApplication, its window, the 3D view and the hand-driven main
// loop that draws one frame of the core's viewer per turn.
#pragma once

#include "dis/DISThread.h"
#include "platform/application/EnumStateLabel.h"
#include "qtapplication/HUDHandler.h"
#include "qtapplication/HelpHandler.h"
#include "qtapplication/QtApplicationController.h"
#include "qtapplication/QtApplicationQGraphicsScene.h"
#include "qtapplication/QtApplicationQGraphicsView.h"
#include "qtapplication/ui_QtApplicationMainWindowVESK.h" // generated from the form

#include <QApplication>
#include <QMessageBox>

#include <osg/ref_ptr>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QAction;
class QMainWindow;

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

signals:
    // After a scenario was opened or a new terrain loaded: panels refresh themselves.
    void synchronizeWidgets();

protected slots:
    // The menu bar's actions: Exit asks the exit question.
    void on_menubar_triggered(QAction* action);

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

    // The exit question (Yes or No): the standard button clicked.
    int promptToSave();
    // Escape and Exit: unless a quit is already requested, asks; No keeps running (false); else quits.
    bool exitScenario();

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
};

} // namespace qtapplication
} // namespace quorvis
