// The shell's handlers of the view's events: OSG's event queue, the named inputs, the mouse-handler
// plug-ins, the key commands and dropped files.
#include "qtapplication/QtApplication.h"

#include "agent/Input.h"
#include "dis/DISInterface.h"
#include "logging/Logger.h"
#include "platform/application/Application.h"
#include "platform/application/MouseHandlerPlugin.h"
#include "terrain/TerrainManager.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QtConcurrent/QtConcurrentRun>

#include <osgDB/Registry>
#include <osgDB/WriteFile>

namespace quorvis
{
namespace qtapplication
{

QUORVIS_LOG_CATEGORY(inputLog, "qtapplication");

namespace
{

// The first byte of the key's text as OSG's key, 0 for keys without text.
int osgKeyOf(const QKeyEvent& event)
{
    const QByteArray text = event.text().toLatin1();
    // The cast through unsigned char keeps Latin-1 keys above 127 positive: 0xE9 gives 233, where
    // a signed char would give -23.
    return text.isEmpty() ? 0 : static_cast<unsigned char>(text[0]);
}

// OSG's numbering: 1 left, 2 middle, 3 right; 0 for the other buttons, which push nothing.
unsigned osgButtonOf(Qt::MouseButton button)
{
    switch (button)
    {
    case Qt::LeftButton:
        return 1;
    case Qt::MiddleButton:
        return 2;
    case Qt::RightButton:
        return 3;
    default:
        return 0;
    }
}

// Forced lighting of the terrain, on at start.
bool terrainLighting = true;

} // namespace

// Feeds three receivers in order: OSG's queue, the named inputs, then keyCommand(). The event's
// text serves as the button name, so W with Shift held presses "W" and "shift".
void QtApplication::keyPressEvent(QKeyEvent* event)
{
    osgGA::EventQueue* queue = application->getGraphicsWindow()->getEventQueue();
    queue->keyPress(osgKeyOf(*event), queue->getTime());
    agent::Input* input = agent::Input::instance();
    input->pressButton(event->text().toStdString());
    if (event->modifiers() & Qt::ShiftModifier)
        input->pressButton("shift");
    if (event->modifiers() & Qt::ControlModifier)
        input->pressButton("control");
    // The key itself is tested too, because on some platforms modifiers() leaves out the modifier
    // that this very event presses. keyReleaseEvent() goes back to manipulator 0 when Alt goes up.
    if ((event->modifiers() & Qt::AltModifier) || event->key() == Qt::Key_Alt)
    {
        input->pressButton("alternate");
        application->getCameraManipulator()->selectCameraManipulator(1);
    }
    keyCommand(event);
}

// The tests are separate ifs with no else, so one event can run several commands: Ctrl+L changes
// its mode label and then also toggles the terrain lighting at the end.
void QtApplication::keyCommand(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Escape)
        exitScenario();
    if (key == Qt::Key_L && (event->modifiers() & Qt::ControlModifier))
        application->getModeLabelCtrlL()->changeState();
    if (key == Qt::Key_M)
        application->getModeLabelM()->changeState();
    if (key == Qt::Key_U)
        hudHandler.toggleHUD();
    if (key == Qt::Key_E && disInterface->isEnabled())
        disInterface->sendEntityStatePDU();
    if (key == Qt::Key_H)
        helpHandler.toggleHelp();
    if (key == Qt::Key_F)
        toggleFullScreen();
    if (key == Qt::Key_K)
        toggleGuiMode();
    // Up and Down pass reciprocal factors, 1.1 and 1 / 1.1, as Period and Comma do with 1.25 and
    // 0.8 (1.25 * 0.8 = 1); change such a pair together.
    if (key == Qt::Key_Up)
        application->lodScaleFactor(1.1);
    if (key == Qt::Key_Down)
        application->lodScaleFactor(1.0 / 1.1);
    if (key == Qt::Key_BracketLeft)
        application->getBracketFactor() /= 10.0;
    if (key == Qt::Key_BracketRight)
        application->getBracketFactor() *= 10.0;
    if (key == Qt::Key_N)
        application->getModeLabelN()->changeState();
    if (key == Qt::Key_Y)
        application->loadShaders();
    if (key == Qt::Key_Period)
        application->zoomFactor(1.25);
    if (key == Qt::Key_Comma)
        application->zoomFactor(0.8);
    if (key == Qt::Key_Home)
        application->setFirstPersonMode(!application->isFirstPersonMode());
    if (key == Qt::Key_F8)
        writeScene();
    if (key == Qt::Key_F7)
        logging::Logger::instance()->refreshProperties();
    if (key == Qt::Key_L)
        toggleTerrainLighting();
}

void QtApplication::keyReleaseEvent(QKeyEvent* event)
{
    osgGA::EventQueue* queue = application->getGraphicsWindow()->getEventQueue();
    queue->keyRelease(osgKeyOf(*event), queue->getTime());
    agent::Input* input = agent::Input::instance();
    input->releaseButton(event->text().toStdString());
    // A modifier is released by its own key, not by modifiers(): letting go of W while Shift is
    // held must leave "shift" pressed.
    if (event->key() == Qt::Key_Shift)
        input->releaseButton("shift");
    if (event->key() == Qt::Key_Control)
        input->releaseButton("control");
    if (event->key() == Qt::Key_Alt)
    {
        input->releaseButton("alternate");
        application->getCameraManipulator()->selectCameraManipulator(0);
    }
}

void QtApplication::toggleTerrainLighting()
{
    // The flag starts true, so the first call turns lighting off. OVERRIDE makes the mode win over
    // the state sets below the terrain node, except those marked PROTECTED.
    terrainLighting = !terrainLighting;
    terrainManager->getOrCreateStateSet()->setMode(
        GL_LIGHTING, (terrainLighting ? osg::StateAttribute::ON : osg::StateAttribute::OFF) |
                         osg::StateAttribute::OVERRIDE);
}

void QtApplication::writeScene()
{
    // The relative name puts the file in the working directory, and its extension picks OSG's
    // writer. Writing the camera node takes the graph below it along.
    osgDB::writeNodeFile(*application->getViewer()->getCamera(), "scene.osg",
                         osgDB::Registry::instance()->getOptions());
}

QWidget* QtApplication::placedWidget()
{
    return scenarioGenMode ? static_cast<QWidget*>(mainWindow.get()) : &view;
}

void QtApplication::rememberGeometry(bool withSize)
{
    const QRect geometry = topWidget->geometry();
    savedGeometry.x = geometry.x();
    savedGeometry.y = geometry.y();
    if (withSize)
    {
        // QRect's right() is left + width - 1, hence the + 1: left 10 and right 809 give 800.
        // Without withSize the size saved earlier stays.
        savedGeometry.width = geometry.right() - geometry.left() + 1;
        savedGeometry.height = geometry.bottom() - geometry.top() + 1;
    }
}

void QtApplication::toggleFullScreen()
{
    // Maximised counts as full screen, since scenarioGenMode uses showMaximized() for it. The
    // geometry is saved before the switch; afterwards it would be that of the enlarged window.
    if (!topWidget->isMaximized() && !topWidget->isFullScreen())
    {
        rememberGeometry(true);
        if (scenarioGenMode)
            topWidget->showMaximized();
        else
            topWidget->showFullScreen();
        return;
    }
    topWidget->showNormal();
    placedWidget()->move(savedGeometry.x, savedGeometry.y);
    placedWidget()->resize(savedGeometry.width, savedGeometry.height);
}

void QtApplication::toggleGuiMode()
{
    // State and position are read before setupGUI() replaces topWidget; the tests after that call
    // use scenarioGenMode as it then stands. Only the position is saved here, so the size applied
    // below is one saved earlier.
    wasFullScreen = topWidget->isMaximized() || topWidget->isFullScreen();
    if (!wasFullScreen)
        rememberGeometry(false);
    topWidget = setupGUI(!scenarioGenMode);
    if (!scenarioGenMode)
        view.move(savedGeometry.x, savedGeometry.y);
    if (wasFullScreen)
    {
        if (scenarioGenMode)
            topWidget->showMaximized();
        else
            topWidget->showFullScreen();
    }
    else if (!scenarioGenMode)
    {
        topWidget->move(savedGeometry.x, savedGeometry.y);
        topWidget->resize(savedGeometry.width, savedGeometry.height);
        topWidget->showNormal();
    }
    topWidget->show();
}

void QtApplication::mouseMoveEvent(QMouseEvent* event)
{
    // Qt gives logical units, while OSG's window is sized in device pixels by resizeEvent(): x 100
    // at ratio 1.5 is queued as 150. The plug-ins get the event itself, unscaled.
    const qreal ratio = view.devicePixelRatioF();
    osgGA::EventQueue* queue = application->getGraphicsWindow()->getEventQueue();
    queue->mouseMotion(float(event->localPos().x() * ratio), float(event->localPos().y() * ratio),
                       queue->getTime());
    for (application::plugin::MouseHandlerPlugin* plugin : application->getMouseHandlerPlugins())
        plugin->handleMouseMoveEvent(event, &scene);
}

void QtApplication::mousePressEvent(QMouseEvent* event)
{
    QUORVIS_LOG(inputLog, LEVEL_INFO, "Mouse press event");
    // A back or forward button gives 0 and skips OSG's queue, but the plug-ins below still see the
    // event.
    if (const unsigned button = osgButtonOf(event->button()))
    {
        const qreal ratio = view.devicePixelRatioF();
        osgGA::EventQueue* queue = application->getGraphicsWindow()->getEventQueue();
        queue->mouseButtonPress(float(event->localPos().x() * ratio), float(event->localPos().y() * ratio),
                                button, queue->getTime());
    }
    for (application::plugin::MouseHandlerPlugin* plugin : application->getMouseHandlerPlugins())
        plugin->handleMousePressEvent(event, &scene);
}

void QtApplication::mouseReleaseEvent(QMouseEvent* event)
{
    if (const unsigned button = osgButtonOf(event->button()))
    {
        const qreal ratio = view.devicePixelRatioF();
        osgGA::EventQueue* queue = application->getGraphicsWindow()->getEventQueue();
        queue->mouseButtonRelease(float(event->localPos().x() * ratio), float(event->localPos().y() * ratio),
                                  button, queue->getTime());
    }
    for (application::plugin::MouseHandlerPlugin* plugin : application->getMouseHandlerPlugins())
        plugin->handleMouseReleaseEvent(event, &scene);
}

void QtApplication::wheelEvent(QWheelEvent* event)
{
    for (application::plugin::MouseHandlerPlugin* plugin : application->getMouseHandlerPlugins())
        plugin->handleMouseWheelEvent(event, &scene);
}

void QtApplication::resizeEvent(QResizeEvent* event)
{
    if (!view.scene())
        return;
    const QSize size = event->size();
    // The scene keeps logical units and the graphics window takes device pixels: 800 x 600 at
    // ratio 1.5 becomes 1200 x 900. The labels are placed last, once both sizes are new.
    scene.setSceneRect(0, 0, size.width(), size.height());
    const qreal ratio = view.devicePixelRatioF();
    application->getGraphicsWindow()->resized(0, 0, int(size.width() * ratio), int(size.height() * ratio));
    hudHandler.setStateLabelPositions();
    helpHandler.setLabelPositions();
}

void QtApplication::dropEvent(QDropEvent* event)
{
    const float x = float(event->posF().x());
    // Turns Qt's downward y into an upward one, using the height set by resizeEvent(): in a scene
    // 600 high, y 0 becomes 599 and y 599 becomes 0.
    const float y = float(scene.sceneRect().height() - 1.0 - event->posF().y());
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.scheme() == QLatin1String("file"))
            paths.append(url.toLocalFile());
    // The paths are collected beforehand because the mime data belongs to the event, which may be
    // gone when the task runs. The task gets copies of its arguments but works on this object,
    // which must outlive it.
    QtConcurrent::run(this, &QtApplication::dropFiles, paths, x, y);
}

void QtApplication::dropFiles(const QStringList& paths, float x, float y)
{
    for (const QString& path : paths)
    {
        const std::string file = path.toStdString();
        application->dropFile(file, int(x), int(y));
        // The lock is taken only after dropFile() returns, so a slow load does not block
        // getLastDroppedFile(). Of several files the last one stays.
        std::lock_guard<std::mutex> lock(droppedFileMutex);
        lastDroppedFile = file;
    }
}

std::string QtApplication::getLastDroppedFile() const
{
    std::lock_guard<std::mutex> lock(droppedFileMutex);
    return lastDroppedFile;
}

} // namespace qtapplication
} // namespace quorvis
