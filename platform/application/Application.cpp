/*
 * Builds and drives one OpenSceneGraph viewer together with the agent tree, the sun, the mode
 * labels and the sound listener. The constructor sets up window, scene, event handlers, cameras
 * and labels in an order where later steps use earlier ones. updateFrame then does the work of a
 * frame in a fixed sequence around the viewer's update traversal. Plugins and drop handlers are
 * raw pointers that are called but not deleted here.
 */
#include "platform/application/Application.h"
#include "agent/AgentFactory.h"
#include "agent/AgentNode.h"
#include "agent/AgentNodeEventHandler.h"
#include "agent/Input.h"
#include "dis/DISInterface.h"
#include "logging/Logger.h"
#include "platform/application/ApplicationViewer.h"
#include "platform/application/DropFileHandler.h"
#include "platform/application/FrameUpdatePlugin.h"
#include "platform/application/MouseHandlerPlugin.h"
#include "platform/timer/Timer.h"
#include "sceneutils/ShaderGenerator.h"
#include "sceneutils/SimpleGeometryGenerator.h"
#include "sound/SoundManager.h"
#include "terrain/DigUpdateCallback.h"
#include "terrain/TerrainManager.h"

#include <osg/PolygonMode>

#include <algorithm>

namespace quorvis
{
namespace application
{

QUORVIS_LOG_CATEGORY(applicationLog, "application");

namespace
{
constexpr int initialWidth = 1024;
constexpr int initialHeight = 768;
const osg::Vec4 white(1, 1, 1, 1);

// Null and repeated items are ignored, so a plugin registered twice still runs once per pass.
// Items keep the order in which they were added.
template <class T> void addOnce(std::vector<T*>& list, T* item)
{
    if (item != nullptr && std::find(list.begin(), list.end(), item) == list.end())
        list.push_back(item);
}
} // namespace

Application* Application::_instance = nullptr;

Application* Application::instance()
{
    // _instance is set only after the constructor returns, so nothing run by the constructor may
    // call instance(): it would start building a second Application.
    if (_instance == nullptr)
        _instance = new Application;
    return _instance;
}

void Application::kill()
{
    delete _instance;
    _instance = nullptr;
}

Application::Application()
    : settingsReader(settings, [this] { applySettings(); }), viewer(new ApplicationViewer(*this)),
      sceneRoot(new osg::Group), rootAgent(std::make_unique<agent::AgentNode>("root")),
      cameras(new StateLabelSwitchCameraManipulator), sun(new SunSource),
      modeLabelM("Hover picking: On", true, white), modeLabelN("Wireframe: Off", false, white),
      modeLabelCtrlL("Light: Sun", false, white), digActionLabel("Dig: None", false, white),
      temperatureLabel("Temperature: ", false, white), timeLabel("12:00", false, white)
{
    // Update, cull and draw all run on the calling thread.
    viewer->setThreadingModel(osgViewer::ViewerBase::SingleThreaded);
    // OSG would otherwise mark its viewer as done on Escape and on a quit event.
    viewer->setKeyEventSetsDone(0);
    viewer->setQuitEventSetsDone(false);

    osg::ref_ptr<osg::GraphicsContext::Traits> traits = new osg::GraphicsContext::Traits;
    traits->x = 0;
    traits->y = 0;
    traits->width = initialWidth;
    traits->height = initialHeight;
    traits->doubleBuffer = true;
    window = new ApplicationWindow(traits.get(), *this);
    osg::Camera* camera = viewer->getCamera();
    camera->setGraphicsContext(window.get());
    camera->setViewport(new osg::Viewport(0, 0, initialWidth, initialHeight));
    // The cast matters: 1024 / 768 is 1 in integers, but the aspect ratio has to be about 1.33.
    camera->setProjectionMatrixAsPerspective(30.0, double(initialWidth) / initialHeight, 1.0, 10000.0);
    camera->setClearColor(osg::Vec4(0.5f, 0.6f, 0.8f, 1.0f));
    // Needs the window created above, since it uses both the window's event queue and the
    // viewer's.
    windowResized(0, 0, initialWidth, initialHeight);

    sceneRoot->setName("SceneRoot");
    sceneRoot->addChild(sun.get());
    sceneRoot->addChild(rootAgent->getOsgTransform().get());
    osg::StateSet* rootState = sceneRoot->getOrCreateStateSet();
    sun->attachUniforms(rootState);
    sun->setStateSetModes(*rootState, osg::StateAttribute::ON);
    rootState->setMode(GL_LIGHTING, osg::StateAttribute::ON);
    viewer->setLightingMode(osg::View::NO_LIGHT); // the sun is light 0
    viewer->setSceneData(sceneRoot.get());
    // The factory is given a raw pointer; the destructor takes it back before the agent is
    // destroyed.
    agent::AgentFactory::setRootAgent(rootAgent.get());
    agent::AgentFactory::setSceneData(sceneRoot);

    agentEvents = new agent::AgentNodeEventHandler(rootAgent.get(), viewer.get());
    viewer->addEventHandler(agentEvents.get());
    stats = new osgViewer::StatsHandler;
    // These keys take the place of OSG's own 's' and 'S'.
    stats->setKeyEventTogglesOnScreenStats('b');
    stats->setKeyEventPrintsOutStats(osgGA::GUIEventAdapter::KEY_F12);
    viewer->addEventHandler(stats.get());

    cameras->getNormalCamera()->setSpeedFactor(&bracketFactor);
    // False keeps OSG from moving the camera to the manipulator's home position; resetCamera
    // places it instead.
    viewer->setCameraManipulator(cameras.get(), false);
    resetCamera();

    // Comes after agentEvents is created, because the hover-picking listener calls it.
    buildLabels();
    applySettings();
}

Application::~Application()
{
    if (digUpdateCallback)
    {
        sceneRoot->removeUpdateCallback(digUpdateCallback.get());
        // The reference keeps the geometry alive while it is detached. getParents() returns a copy
        // of the list here, so removing the child does not disturb the loop.
        osg::ref_ptr<osg::Node> drawing = digUpdateCallback->getModifierGeometry();
        for (osg::Group* parent : drawing->getParents())
            parent->removeChild(drawing.get());
    }
    // Cleared only if the factory still points at this agent, so a root set by someone else is
    // left alone.
    if (agent::AgentFactory::getRootAgent() == rootAgent.get())
        agent::AgentFactory::setRootAgent(nullptr);
    rootAgent.reset();
    if (!viewer->hasDrawn())
    {
        // Never drawn: no OpenGL context ever existed, so OSG must not release GL objects through it.
        viewer->getCamera()->setGraphicsContext(nullptr);
        if (osg::Camera* statsCamera = stats->getCamera())
            statsCamera->setGraphicsContext(nullptr);
    }
    viewer->removeEventHandler(agentEvents.get());
}

osgViewer::Viewer* Application::getViewer()
{
    return viewer.get();
}

// State 0 of each label is the text given in the constructor, and every addState takes the next
// number. Hover picking is therefore on in state 0, while wireframe and headlight are on in state
// 1.
void Application::buildLabels()
{
    modeLabelM.addState("Hover picking: Off", false, white);
    modeLabelM.setListener([this](int state) { agentEvents->setDoFindAgentUnderCursor(state == 0); });
    modeLabelN.addState("Wireframe: On", true, white);
    modeLabelN.setListener(
        [this](int state)
        {
            // Set on the scene root, the polygon mode is inherited by everything below it;
            // removing it brings back filled polygons.
            osg::StateSet* stateSet = sceneRoot->getOrCreateStateSet();
            if (state == 1)
                stateSet->setAttributeAndModes(
                    new osg::PolygonMode(osg::PolygonMode::FRONT_AND_BACK, osg::PolygonMode::LINE));
            else
                stateSet->removeAttribute(osg::StateAttribute::POLYGONMODE);
        });
    modeLabelCtrlL.addState("Light: Headlight", true, white);
    modeLabelCtrlL.setListener(
        [this](int state)
        {
            // The two lights take turns. Node mask 0 hides the sun from traversals while the
            // headlight is on, yet updateFrame keeps advancing it, so it has not fallen behind
            // when it returns.
            viewer->setLightingMode(state == 1 ? osg::View::HEADLIGHT : osg::View::NO_LIGHT);
            sun->setNodeMask(state == 1 ? 0u : ~0u);
        });
    for (const char* text : {"Dig: Show", "Dig: Push", "Dig: Pour"})
        digActionLabel.addState(text, true, white);
}

void Application::applySettings()
{
    sound::SoundManager::instance()->setListenerRadius(settings.listenerRadius);
}

void Application::windowResized(int x, int y, int width, int height)
{
    osgGA::EventQueue* viewQueue = viewer->getEventQueue();
    osgGA::GUIEventAdapter* state = viewQueue->getCurrentEventState();
    state->setGraphicsContext(window.get());
    // Events of the window's queue arrive with the shell's y (down); the view takes positions upwards.
    state->setMouseYOrientation(osgGA::GUIEventAdapter::Y_INCREASING_UPWARDS);
    // Both queues get the same rectangle, so window and view agree on the range of mouse
    // positions.
    viewQueue->windowResize(x, y, width, height);
    window->getEventQueue()->windowResize(x, y, width, height);
}

void Application::warpCamera(const osg::Vec3d& position)
{
    cameras->selectCameraManipulator(0);
    cameras->getNormalCamera()->warp(position);
}

osg::Vec3d Application::getStartPosition()
{
    const gmtl::Vec3d& start = terrain::TerrainManager::instance()->getStartLocation();
    return osg::Vec3d(start[0], start[1], start[2]);
}

void Application::resetCamera()
{
    cameras->selectCameraManipulator(0);
    const osg::Vec3d eye = getStartPosition() + osg::Vec3d(0.0, 0.0, START_EYE_HEIGHT);
    // Looks along +Y and 0.2 down for each unit forward, about 11 degrees below the horizon, with
    // Z up.
    const osg::Vec3d ahead(0.0, 1.0, -0.2);
    cameras->getNormalCamera()->setTransformation(eye, eye + ahead, osg::Vec3d(0, 0, 1));
}

void Application::createDigUpdateCallback()
{
    if (!digUpdateCallback)
        createDigUpdateCallback(new terrain::DigUpdateCallback(
            viewer.get(), terrain::TerrainManager::instance(), sceneRoot.get()));
}

// The first callback wins: a later one, or null, is ignored, so this method attaches at most one
// to the scene root. The destructor detaches it.
void Application::createDigUpdateCallback(terrain::DigUpdateCallback* callback)
{
    if (digUpdateCallback || !callback)
        return;
    digUpdateCallback = callback;
    sceneRoot->addUpdateCallback(digUpdateCallback.get());
}

osg::Vec3d Application::getMouseTerrainPosition()
{
    int x = 0, y = 0;
    agent::Input::instance()->getMouse(x, y);
    osgUtil::LineSegmentIntersector::Intersections hits;
    // Hits are sorted by distance along the line, so the first is the nearest. It can be on any
    // geometry in the scene, not just terrain.
    if (viewer->computeIntersections(float(x), float(y), hits) && !hits.empty())
        return hits.begin()->getWorldIntersectPoint();
    osg::Vec3d eye, center, up;
    viewer->getCamera()->getViewMatrixAsLookAt(eye, center, up);
    // With nothing under the mouse the camera's own position is returned, which a caller cannot
    // tell from a hit.
    return eye;
}

void Application::lodScaleFactor(double factor)
{
    // Multiplies the current scale, so calls add up: two calls with 2 give four times the scale.
    viewer->getCamera()->setLODScale(float(viewer->getCamera()->getLODScale() * factor));
}

void Application::zoomFactor(double factor)
{
    double fovy = 0, aspect = 0, zNear = 0, zFar = 0;
    if (factor <= 0.0 || !viewer->getCamera()->getProjectionMatrixAsPerspective(fovy, aspect, zNear, zFar))
        return;
    // From 30 degrees, factor 2 narrows the view to 15, while 0.1 would ask for 300 and is held at
    // 170, as a perspective angle must stay below 180. A factor of zero or less, or a projection
    // that is not a perspective, was turned away above.
    viewer->getCamera()->setProjectionMatrixAsPerspective(std::min(fovy / factor, 170.0), aspect, zNear,
                                                          zFar);
}

void Application::loadShaders()
{
    sceneutils::ShaderGenerator::instance()->reloadSavedShaders();
}

// Only sets flags, as does stop(); nothing is torn down here.
void Application::quit()
{
    quitRequested = true;
    done = true;
}

void Application::stop()
{
    stopRequested = true;
}

void Application::joinSimulation()
{
    QUORVIS_LOG(applicationLog, LEVEL_INFO, "Joining the DIS simulation");
    dis::DISInterface::instance()->sendEntityStatePDU();
}

void Application::addFrameUpdatePlugin(plugin::FrameUpdatePlugin* plugin)
{
    addOnce(frameUpdatePlugins, plugin);
}

void Application::addMouseHandlerPlugin(plugin::MouseHandlerPlugin* plugin)
{
    addOnce(mouseHandlerPlugins, plugin);
}

void Application::addDropFileHandler(DropFileHandler* handler)
{
    std::lock_guard<std::mutex> lock(dropHandlersMutex);
    addOnce(dropHandlers, handler);
}

void Application::dropFile(const std::string& path, int x, int y)
{
    std::vector<DropFileHandler*> handlers;
    {
        // Copied under the lock and called after it is released, so a handler may itself call
        // addDropFileHandler without locking the mutex twice. A handler added meanwhile gets only
        // later files.
        std::lock_guard<std::mutex> lock(dropHandlersMutex);
        handlers = dropHandlers;
    }
    for (DropFileHandler* handler : handlers)
        handler->queueDroppedFile(path, x, y);
}

// Runs the event and update steps without a rendering traversal, so no drawing is asked for.
void Application::runHeadlessFrame()
{
    viewer->advance();
    viewer->eventTraversal();
    viewer->updateTraversal();
    agent::Input::instance()->update();
}

void Application::updateFrame()
{
    timer::Timer* timer = timer::Timer::instance();
    // Ticks first, so everything below, including the sun's delta time, works with this frame's
    // time.
    timer->tick();
    joysticks.poll();
    // A plugin must not register another from frameUpdate or postFrameUpdate: growing the vector
    // would invalidate the loop walking it.
    for (plugin::FrameUpdatePlugin* plugin : frameUpdatePlugins)
        plugin->frameUpdate();
    // The order matters to agents: each event is sent from the root agent before the next one
    // starts, and all four come before the scene's update traversal.
    for (agent::AgentEvent event :
         {agent::AgentEvent::PRE_PHYSICS_UPDATE, agent::AgentEvent::POST_PHYSICS_UPDATE,
          agent::AgentEvent::UPDATE, agent::AgentEvent::POST_UPDATE})
        rootAgent->sendEvent(event);
    viewer->baseUpdateTraversal();
    for (plugin::FrameUpdatePlugin* plugin : frameUpdatePlugins)
        plugin->postFrameUpdate();
    sun->advance(timer->getDeltaTime());
    // Last, so that the listener follows the camera as this frame's update left it.
    moveSoundListener();
}

void Application::moveSoundListener()
{
    osg::Vec3d eye, center, up;
    viewer->getCamera()->getViewMatrixAsLookAt(eye, center, up);
    sound::SoundManager* sound = sound::SoundManager::instance();
    // Positions are narrowed from double to float here, which costs precision far from the origin.
    sound->setListenerPosition(osg::Vec3f(eye));
    sound->setListenerOrientation(osg::Vec3f(center - eye), osg::Vec3f(up));
}

} // namespace application
} // namespace quorvis
