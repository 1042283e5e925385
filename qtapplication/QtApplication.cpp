// Construction, start-up, the main loop and shut-down of the shell.
#include <QGLWidget>

#include "qtapplication/QtApplication.h"

#include "dis/DISInterface.h"
#include "logging/Logger.h"
#include "platform/application/Application.h"
#include "platform/qtutils/QtUtility.h"
#include "platform/weather/WeatherManager.h"
#include "qtapplication/GuiElement.h"
#include "terrain/DigUpdateCallback.h"
#include "terrain/TerrainManager.h"
#include "utils/CoreConfiguration.h"
#include "xml_parser/XMLNode.h"

#include <QDir>
#include <QGraphicsProxyWidget>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QThreadPool>
#include <QToolBar>
#include <QVBoxLayout>

namespace quorvis
{
namespace qtapplication
{

QUORVIS_LOG_CATEGORY(shellLog, "qtapplication");
QUORVIS_LOG_CATEGORY(qtLog, "qt");

namespace
{

// Has no default case; the return after the switch serves a value outside the listed types.
logging::_Level levelOf(QtMsgType type)
{
    switch (type)
    {
    case QtDebugMsg:
        return logging::LEVEL_DEBUG;
    case QtInfoMsg:
        return logging::LEVEL_INFO;
    case QtWarningMsg:
        return logging::LEVEL_WARN;
    case QtCriticalMsg:
        return logging::LEVEL_CRIT;
    case QtFatalMsg:
        return logging::LEVEL_FATAL;
    }
    return logging::LEVEL_ERROR;
}

// Runs for each Qt message once installed. The level is checked first, so a disabled message costs
// no string conversion, and a null context.file, as Qt passes when built without message context,
// becomes an empty name.
void logQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    const logging::_Level level = levelOf(type);
    logging::Logger* logger = logging::Logger::instance();
    if (logger->isEnabled(qtLog, level))
        logger->log(qtLog, level, context.file ? context.file : "", context.line, text.toStdString());
}

// The format asked of the driver, which may grant something else. Swap interval 0 keeps a buffer
// swap from waiting for the vertical retrace.
QGLFormat viewFormat()
{
    QGLFormat format;
    format.setSampleBuffers(true);
    format.setDoubleBuffer(true);
    format.setDepth(true);
    format.setDepthBufferSize(24);
    format.setStencil(true);
    format.setStencilBufferSize(8);
    format.setSwapInterval(0);
    return format;
}

} // namespace

// QApplication is the first base, so it exists before the widget members are built. Members are
// initialised in the order of their declaration in the class, which puts the core pointer before
// the two handlers that take its viewer, and the handlers before the scene that takes them.
QtApplication::QtApplication(int& argc, char** argv)
    : QApplication(argc, argv), application(application::Application::instance()),
      helpHandler(application->getViewer()), hudHandler(application->getViewer()),
      makerLabel(QStringLiteral("Quorvis LLC"), false, osg::Vec4(1.0f, 1.0f, 1.0f, 0.1f)),
      mainWindow(std::make_unique<QMainWindow>()), view(QtApplicationController::instance()),
      scene(this, &helpHandler, &hudHandler),
      scenarioRoot(std::make_unique<xml_parser::XMLNode>("scenario", nullptr)),
      dialogs(std::make_unique<ShellDialogs>())
{
    // Yes goes on without saving, No stays, Save saves first: no answer loses work unless chosen.
    exitBox.setWindowTitle(QStringLiteral("Exit"));
    exitBox.setText(QStringLiteral("Are you sure you want to exit?"));
    exitBox.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Save);
    // Escape or closing the box thus counts as No and keeps the application running.
    exitBox.setEscapeButton(QMessageBox::No);
    exitBox.setIcon(QMessageBox::Question);

    QtApplicationController::instance()->setQtApplication(this);
    // Creates the tool bars and the menu bar, so it must precede the connections below.
    form.setupUi(mainWindow.get());
    buildOpenDialog();
    buildOverwriteBox();
    connect(form.interactionToolbar, &QToolBar::actionTriggered, this,
            &QtApplication::on_toolbar_action_triggered);
    connect(form.pluginToolbar, &QToolBar::actionTriggered, this,
            &QtApplication::on_toolbar_action_triggered);
    // The menu bar reports the actions of all its menus, so menus added later need no connection
    // of their own.
    connect(form.menubar, &QMenuBar::triggered, this, &QtApplication::on_menubar_triggered);
}

// The list, button area and button are made without a parent; the layouts give them one inside the
// dialog, which then deletes them. openList and openButton are plain pointers, valid as long as
// the dialog.
void QtApplication::buildOpenDialog()
{
    openDialog = std::make_unique<QDialog>();
    openDialog->setWindowFlags(openDialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    openDialog->setWindowTitle(QStringLiteral("Open"));
    auto* layout = new QVBoxLayout(openDialog.get());
    openList = new QListWidget;
    layout->addWidget(openList);
    auto* buttonArea = new QWidget;
    auto* buttonLayout = new QVBoxLayout(buttonArea);
    openButton = new QPushButton(QStringLiteral("Open"));
    buttonLayout->addWidget(openButton);
    layout->addWidget(buttonArea);
    connect(openButton, &QPushButton::clicked, this, &QtApplication::on_openScenario_button_clicked);
}

void QtApplication::buildOverwriteBox()
{
    // Both buttons have a custom role, so they are told apart by comparing these pointers rather
    // than by a standard button code.
    overwriteSaveAsButton = overwriteBox.addButton(tr("Save As"), QMessageBox::ActionRole);
    overwriteCancelButton = overwriteBox.addButton(tr("Cancel"), QMessageBox::ActionRole);
    overwriteBox.setEscapeButton(overwriteCancelButton);
    overwriteBox.setText(QStringLiteral("File already exist!\nDo you want to OVERWRITE?"));
    overwriteBox.setIcon(QMessageBox::Warning);
    overwriteBox.setWindowTitle(QStringLiteral("Save As"));
}

// Stops whatever can still call into the shell before taking the view apart: first the DIS thread,
// then the pool, then Qt's message handler. The members are destroyed only after this body, so the
// scene, view and core are still usable here.
QtApplication::~QtApplication()
{
    if (disThreadStarted)
    {
        disThread.stop();
        disThread.join();
    }
    // Drops still running on the pool call into this object.
    QThreadPool::globalInstance()->waitForDone();
    // Null unless initialize got as far as installing the log handler.
    if (previousMessageHandler)
        qInstallMessageHandler(previousMessageHandler);
    // OSG frees its OpenGL objects through the view's context while that still exists.
    auto* glWidget = qobject_cast<QGLWidget*>(view.viewport());
    // Without a drawn frame the contexts are left alone.
    if (glWidget && scene.getFrameCount() > 0)
    {
        glWidget->makeCurrent();
        osgViewer::ViewerBase::Contexts contexts;
        application->getViewer()->getContexts(contexts);
        for (osg::GraphicsContext* context : contexts)
            context->close(true);
        glWidget->doneCurrent();
    }
    // Clears the registration only if it is still this shell's own.
    if (QtApplicationController::instance()->getQtApplication() == this)
        QtApplicationController::instance()->setQtApplication(nullptr);
    // The scene is declared after the view and so is destroyed before it. The view is a member, so
    // no parent widget may be left that could delete it.
    view.setScene(nullptr);
    view.setParent(nullptr);
}

// The order matters: the mode is read before the view is built, since it decides which widget is
// the window. A false answer leaves everything built so far in place for the destructor. The
// command line arguments are not used.
bool QtApplication::initialize(int, char**, unsigned width, unsigned height)
{
    const QString scenarioPath = QString::fromStdString(utility::CoreConfiguration::getScenarioPath());
    // mkdir makes only the last folder of the path, so its parent must exist already.
    if (!QDir(scenarioPath).exists())
        QDir().mkdir(scenarioPath);
    disInterface = dis::DISInterface::instance();
    terrainManager = terrain::TerrainManager::instance();
    scenarioGenMode = application->isScenarioGenMode();
    initializeQtView(width, height);
    setupHUD();
    // Installed after the view is built, so Qt's messages from that step still go to the earlier
    // handler.
    previousMessageHandler = qInstallMessageHandler(logQtMessage);
    // A soil server starts with its decal folder deleted, old decals included.
    if (disInterface->isSoilServerMode())
        qtutility::FileUtils::deleteDirectory(utility::CoreConfiguration::getDecalPath());
    scene.setWaterMark(
        QPixmap(QString::fromStdString(utility::CoreConfiguration::getImagePath() + "quorvis_logo.png")));
    scene.setWaterMarkWidth(application->getWatermarkWidth());

    auto* glWidget = qobject_cast<QGLWidget*>(view.viewport());
    if (!glWidget || !glWidget->isValid())
    {
        QUORVIS_LOG(shellLog, LEVEL_ERROR, "The 3D view has no usable OpenGL context (no display or no GLX)");
        return false;
    }
    return true;
}

void QtApplication::initializeQtView(unsigned width, unsigned height)
{
    topWidget = setupGUI(scenarioGenMode);
    savedGeometry.width = int(width);
    savedGeometry.height = int(height);

    // The view is a bare OpenGL surface: no frame, no scroll bars, the scene's origin at the top left.
    view.setViewport(new QGLWidget(viewFormat()));
    // An OpenGL viewport cannot be repainted in parts, so each update redraws it whole.
    view.setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    view.setFrameShape(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view.setCacheMode(QGraphicsView::CacheNone);
    // Without tracking, mouse moves would arrive only while a button is held.
    view.viewport()->setMouseTracking(true);

    guiElements.push_back(std::make_unique<hud::GuiElement>(Qt::Dialog));
    guiElements.back()->getProxyWidget()->hide();
    populateGUIPlugins(application->getGuiLayoutFile());
    // From here on the scene owns the proxies; the elements only point to them.
    for (const std::unique_ptr<hud::GuiElement>& element : guiElements)
        scene.addItem(element->getProxyWidget());
    view.setScene(&scene);

    topWidget->resize(int(width), int(height));
    if (!scenarioGenMode && application->isFullScreen())
        view.showFullScreen();
    topWidget->show();
}

// Can switch either way: the bare view is taken out of the main window, which is hidden, and
// adding the view to the form's layout gives it a parent again. The caller shows the widget
// returned.
QWidget* QtApplication::setupGUI(bool mode)
{
    scenarioGenMode = mode;
    if (!mode)
    {
        view.setParent(nullptr);
        mainWindow->hide();
        return &view;
    }
    form.displayLayout->addWidget(&view);
    view.setFocus(Qt::OtherFocusReason);
    return mainWindow.get();
}

void QtApplication::setupHUD()
{
    // The order of these calls is the order of the rows, from the maker label at y = 19 down to
    // the time at y = 94.
    hudHandler.addStateLabel(&makerLabel);
    hudHandler.addStateLabel(application->getModeLabelM());
    hudHandler.addStateLabel(application->getDigActionLabel());
    hudHandler.addStateLabel(application->getModeLabelCtrlL());
    hudHandler.addStateLabel(application->getTemperatureLabel());
    hudHandler.addStateLabel(application->getTimeLabel());
}

void QtApplication::start()
{
    run();
}

void QtApplication::run()
{
    if (disInterface->isEnabled())
    {
        disThread.start();
        // Tells the destructor that there is a thread to stop and join.
        disThreadStarted = true;
        if (!disInterface->isSoilServerMode())
            application->joinSimulation();
    }
    // The loop below tests only after a turn, so a core that is already done must be caught here.
    if (application->isDone())
        return;
    do
        turn();
    while (!application->isDone());
}

// One pass of the main loop: honour a quit request, refresh the labels, deal with a closed window,
// handle events, then ask for a repaint. The repaint is only scheduled here and is carried out
// when a later turn processes events.
void QtApplication::turn()
{
    // Quits without the exit question; the loop then ends once the core reports that it is done.
    if (application->isQuitRequested())
    {
        application->quit();
        return;
    }
    application->getTimeLabel()->setText(
        QString::fromStdString(application->getSunSource()->getTimeAsString()));
    application->getTemperatureLabel()->setText(
        "Temperature: " +
        QString::fromStdString(
            weather::WeatherManager::instance()->getTemperatureController()->getTemperatureAsString()));
    // The core makes its dig callback once the configuration is read; a bare core has none.
    if (terrain::DigUpdateCallback* dig = application->getDigUpdateCallback())
        dig->setDrawTerrainModifier(qtutility::isCursorOverWidget(&view));
    // Closing the window only hides it, which is how a close is noticed; a minimised window still
    // counts as visible.
    if (!topWidget->isVisible())
        closedWindowTurn();
    // The exit question may just have ended the application, and then no further events or frames
    // should be handled.
    if (application->isDone())
        return;
    processEvents(QEventLoop::AllEvents);
    // processEvents alone never runs deleteLater outside an event loop.
    sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A null rectangle means the whole scene.
    scene.update(QRectF());
    // The scene's update reaches the screen only through the viewport.
    view.viewport()->update();
}

// A No, or a Save that saved nothing, brings the window back; otherwise the core has been told to
// quit and the window stays hidden.
void QtApplication::closedWindowTurn()
{
    if (!exitScenario())
        topWidget->show();
}

// One focused proxy is enough; the core is asked only when none has focus.
bool QtApplication::areGuiElementsActive() const
{
    for (const std::unique_ptr<hud::GuiElement>& element : guiElements)
        if (element->getProxyWidget()->hasFocus())
            return true;
    return application->isGuiInputActive();
}

} // namespace qtapplication
} // namespace quorvis
