/*
 * Brings a station up in a fixed order, runs it and takes it down. The host's own configuration
 * section is read first; then Qt is created, and the core, DIS and terrain are filled from the
 * same file before digging, plug-ins, agents and frame plug-ins are attached to them. With a
 * window the Qt shell runs the loop, otherwise run() steps headless frames itself. Once Qt exists,
 * failures leave through shutDown, which ends the shared singletons. The exit status is 2 for bad
 * options, 1 for other failures and 0 for success.
 */
#include "host/Host.h"
#include "agent/AgentNode.h"
#include "agent/Input.h"
#include "agent/VisualModelComponent.h"
#include "agent/VisualModelComponentModelLoader.h"
#include "dis/DISInterface.h"
#include "dis/DISThread.h"
#include "dynamics/DynamicsWorld.h"
#include "host/DecalRuns.h"
#include "host/DigActionSwitches.h"
#include "host/DisRecording.h"
#include "host/HostConfiguration.h"
#include "host/HostOptions.h"
#include "host/PageExchange.h"
#include "logging/Logger.h"
#include "platform/application/Application.h"
#include "platform/application/JoystickHandlerPlugin.h"
#include "platform/application/PluginRoles.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "qtapplication/QtApplication.h"
#include "sound/SoundManager.h"
#include "terrain/ClumpPool.h"
#include "terrain/DigUpdateCallback.h"
#include "terrain/OsgHeightMapManager.h"
#include "terrain/PickHandler.h"
#include "terrain/TerrainManager.h"
#include "utils/CoreConfiguration.h"
#include "utils/PluginUtility.h"
#include "utils/SharedLibrary.h"
#include "xml_parser/XMLReader.h"

#include <QCoreApplication>

#include <osg/Camera>
#include <osg/NodeCallback>
#include <osg/observer_ptr>
#include <osgDB/Registry>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <system_error>
#include <unistd.h>

namespace quorvis
{
namespace host
{

QUORVIS_LOG_CATEGORY(hostLog, "host");

namespace
{

namespace fs = std::filesystem;

// Answers the exit status, so that run() can return the call directly.
int fail(const std::string& message)
{
    std::cerr << "quorvis_host: " << message << std::endl;
    return 1;
}

// Changes into the root and answers it absolute with a trailing '/', or empty.
std::string enterRoot(const HostOptions& options, std::string& error)
{
    const fs::path root = options.root.empty() ? fs::path(utility::applicationDirectory()) / ".." / "root"
                                               : fs::path(options.root);
    std::error_code code;
    // With an error code, canonical reports a missing path without throwing. It also resolves
    // links and "..", so the root stays the same whatever the working directory was.
    const fs::path absolute = fs::canonical(root, code);
    if (code || !fs::is_directory(absolute) || ::chdir(absolute.c_str()) != 0)
    {
        error = "cannot use the application root " + root.string();
        return "";
    }
    // The slash matters: callers append relative paths by plain concatenation, as in root +
    // "assets/data/".
    return absolute.string() + "/";
}

std::string underRoot(const std::string& root, const std::string& path)
{
    // With root "/opt/app/", "a.xml" becomes "/opt/app/a.xml" and "/etc/a.xml" stays as it is. An
    // empty path would give the root itself, which is why optional settings are tested for
    // emptiness before they come here.
    return fs::path(path).is_absolute() ? path : root + path;
}

bool readFile(const std::string& path, std::initializer_list<xml_parser::XMLHandler*> handlers)
{
    xml_parser::XMLReader reader;
    for (xml_parser::XMLHandler* handler : handlers)
        reader.registerHandler(handler);
    // The file test comes first, so a missing file or a directory gives false without reaching the
    // parser. The handlers are only borrowed for the call.
    return fs::is_regular_file(path) && reader.parse(path);
}

// The window's size at start.
constexpr unsigned windowWidth = 1024;
constexpr unsigned windowHeight = 768;

// Whether Qt can reach a window system: the X platform (Qt's default here) needs a display.
bool haveDisplay()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const char* display = std::getenv("DISPLAY");
    // rfind with position 0 is a prefix test. An unset variable counts as X, while "offscreen",
    // for example, needs no DISPLAY at all. A DISPLAY that is set but empty counts as none.
    const bool x11 = !platform || std::string(platform).rfind("xcb", 0) == 0;
    return !x11 || (display && *display);
}

// Gives the terrain the sun's colours on every update traversal, with or without a window: its shaders
// light by them, and they start black there.
class SunColoursToTerrain : public osg::NodeCallback
{
public:
    explicit SunColoursToTerrain(application::SunSource* sun) : sun(sun) {}
    void operator()(osg::Node* node, osg::NodeVisitor* visitor) override
    {
        osg::ref_ptr<application::SunSource> source;
        // The observer pointer does not keep the sun alive. Locking it yields a reference for the
        // length of this call, or fails once the sun is gone, and then the uniforms keep their
        // last colours. The cast below holds only on a TerrainManager, so this callback must not
        // be attached to another kind of node.
        if (sun.lock(source))
            static_cast<terrain::TerrainManager*>(node)->updateSunUniforms(
                source->getAmbient(), source->getDiffuse(), source->getSpecular());
        // An OSG node callback has to continue the traversal itself; without this the nodes below
        // the terrain would get no update.
        traverse(node, visitor);
    }

private:
    osg::observer_ptr<application::SunSource> sun;
};

// The shell goes before the core it draws.
void shutDown(std::unique_ptr<QCoreApplication>& qt)
{
    qt.reset();
    agent::VisualModelComponent::setModelLoader(nullptr);
    application::Application::kill();
    dis::DISInterface::kill();
    sound::SoundManager::kill();
}

// The core's dig update callback, exporting changed pages, with the configured dig tool, and the pick handler
// on the 3D view with the configured action. No vehicle: the demo's excavator digs through its own
// components.
terrain::DigUpdateCallback* setUpDigging(application::Application& core, const HostSettings& settings)
{
    // The reference pointer holds the exporter until the core's callback has been created with it.
    // The dig callback is then fetched from the core, and the raw pointer returned from here is
    // what DecalRuns and DigActionSwitches refer to later.
    const osg::ref_ptr<PageExportCallback> exporting = new PageExportCallback(
        core.getViewer(), terrain::TerrainManager::instance(), core.getSceneData().get());
    core.createDigUpdateCallback(exporting.get());
    terrain::DigUpdateCallback* digging = core.getDigUpdateCallback();
    // Without a configured interval (0) the callback's own 0.2 s stays: 0 would export every frame.
    const float exportInterval = dis::DISInterface::instance()->getGridExportInterval();
    if (exportInterval > 0.0f)
        digging->setExportGridInterval(exportInterval);
    const std::array<double, 3>& half = settings.digModifierHalfExtents;
    digging->setDigTerrainModifier(
        dt::TerrainModifier::makeBox(gmtl::Vec3d(0.0, 0.0, 0.0), half[0], half[1], half[2]));
    int action = settings.digAction;
    // Checked as an int before the cast, because the cast to the enum would accept a value such as
    // 7 without complaint. A bad value costs a warning and means no digging, but does not stop the
    // start.
    if (action < terrain::DigUpdateCallback::NONE || action > terrain::DigUpdateCallback::POUR)
    {
        QUORVIS_LOG(hostLog, LEVEL_WARN, "digAction " << action << " is not 0 to 3: 0 used");
        action = terrain::DigUpdateCallback::NONE;
    }
    osg::ref_ptr<terrain::PickHandler> picking = new terrain::PickHandler(digging);
    picking->enableAction(terrain::DigUpdateCallback::ACTION(action));
    core.getViewer()->addEventHandler(picking.get());
    return digging;
}

} // namespace

int run(int argc, char* argv[])
{
    HostOptions options;
    std::string error;
    if (!parseOptions(argc, argv, options, error))
    {
        std::cerr << "quorvis_host: " << error << "\n" << usage();
        return 2;
    }
    if (options.help)
    {
        std::cout << usage();
        return 0;
    }
    // Tested before Qt is created, since Qt ends the process itself when its platform plug-in
    // cannot connect to a display, and no message or exit status of ours would follow.
    if (!options.noWindow && !haveDisplay())
        return fail("no display to open the window on (set DISPLAY, or run with --no-window)");

    const std::string root = enterRoot(options, error);
    if (root.empty())
        return fail(error);
    const std::string configFile = underRoot(root, options.configFile);
    utility::CoreConfiguration::setRootPath(root);
    utility::CoreConfiguration::setConfigFileName(configFile);
    // Put at the front, so the application's own data is found before files of the same name
    // elsewhere on OSG's path.
    osgDB::Registry::instance()->getDataFilePathList().push_front(root + "assets/data/");

    // The host's own section first: it says how to log.
    HostSettings settings;
    HostXMLHandler hostReader(settings);
    if (!readFile(configFile, {&hostReader}))
        return fail("cannot read the configuration file " + configFile + " (missing or not well-formed XML)");
    if (!settings.logProperties.empty())
        logging::Logger::instance()->setPropertyFile(underRoot(root, settings.logProperties));
    if (!settings.logFile.empty())
        logging::Logger::instance()->setOutputFile(underRoot(root, settings.logFile));

    std::unique_ptr<QCoreApplication> qt;
    // A second pointer to the object that qt owns, null without a window. It also decides below
    // which loop runs, and it dangles once shutDown has reset qt.
    qtapplication::QtApplication* shell = nullptr;
    // Qt keeps a reference to argc for as long as the application object lives; run()'s own
    // parameter satisfies that.
    if (options.noWindow)
        qt = std::make_unique<QCoreApplication>(argc, argv);
    else
        qt.reset(shell = new qtapplication::QtApplication(argc, argv));
    application::Application* core = application::Application::instance();
    // Visual models of agent XML (the start-up file, scenarios) are read with OSG's readers.
    static agent::VisualModelComponentModelLoader modelLoader;
    agent::VisualModelComponent::setModelLoader(&modelLoader);
    dis::DISInterface* dis = dis::DISInterface::instance();
    osg::ref_ptr<terrain::TerrainManager> terrain = terrain::TerrainManager::instance();
    // The same file is parsed a second time for the other sections. The host section goes into a
    // throwaway object, so the settings already in use stay as first read.
    HostSettings ignored;
    HostXMLHandler again(ignored);
    if (!readFile(configFile,
                  {&again, &core->getXMLHandler(), &dis->getXMLHandler(), &terrain->getXMLHandler()}))
    {
        shutDown(qt);
        return fail("cannot read the configuration file " + configFile);
    }
    // The DIS section decides who keeps the authoritative soil.
    dt::DynamicTerrainManager::instance()->setSimManager(dis->isSoilServerMode());
    terrain->loadTerrains();
    terrain->loadStartDatabase();
    core->getSceneData()->addChild(terrain.get());
    // The terrain marks changed ground in the stencil buffer: every frame starts from a clear one.
    osg::Camera* camera = core->getViewer()->getCamera();
    camera->setClearMask(camera->getClearMask() | GL_STENCIL_BUFFER_BIT);
    terrain->addUpdateCallback(new SunColoursToTerrain(core->getSunSource()));
    terrain::DigUpdateCallback* digging = setUpDigging(*core, settings);
    // Clumps are bodies of the world the start location made: all of them now, none while digging.
    if (dynamics::DynamicsWorld* world = terrain->getDynamicsWorld())
    {
        const terrain::TerrainDynamicsSettings& clumps =
            terrain->getHeightMapManager()->getTerrainDynamicsSettings();
        terrain::ClumpPool::instance()->reserve(world, terrain.get(), clumps.getClumpRadius(),
                                                clumps.getClumpRestitution(), clumps.getClumpFriction(), 1);
    }

    if (!options.joystickScript.empty())
    {
        auto script = std::make_unique<application::ScriptedJoystickSource>();
        if (!script->load(underRoot(root, options.joystickScript), error))
        {
            shutDown(qt);
            return fail("joystick script: " + error);
        }
        core->getJoysticks().setSource(std::move(script));
    }

    // The components the plug-ins and agent files name register when their library loads.
    if (!utility::SharedLibrary::loadLibrary("quorvis_components"))
        QUORVIS_LOG(hostLog, LEVEL_WARN,
                    "Cannot load quorvis_components: agents naming its components lack them");

    application::PluginRoles roles(*core);
    std::vector<std::string> pluginFiles;
    for (const std::string& file : settings.plugins)
        pluginFiles.push_back(fs::path(file).is_absolute() ? file : "plugins/" + file);
    roles.load(pluginFiles);
    for (application::plugin::JoystickHandlerPlugin* handler : roles.getJoystickHandlers())
    {
        // Without a controls file the handlers keep their own defaults. With one, each handler
        // gets the whole file parsed for itself and then its postXMLParse, which must follow a
        // successful read.
        if (settings.vehicleControls.empty())
            break;
        const std::string controls = underRoot(root, settings.vehicleControls);
        if (!readFile(controls, {handler->getXMLHandler()}))
        {
            shutDown(qt);
            return fail("cannot read the vehicle controls file " + controls);
        }
        handler->postXMLParse();
    }

    if (!settings.startupAgents.empty())
    {
        const std::string agents = underRoot(root, settings.startupAgents);
        std::ifstream in(agents);
        if (!in)
        {
            shutDown(qt);
            return fail("cannot read the start-up agent file " + agents);
        }
        core->getAgentNode()->modifyWithXml(in);
    }

    // Decals are written between frames while nothing digs.
    auto decals = std::make_unique<DecalRuns>(*digging, std::max(0, dis->getHeightMapDecalWriteTimeout()));
    core->addFrameUpdatePlugin(decals.get());
    // Registered by address and not owned by the core. It stays on the stack until run() returns,
    // so it outlasts the frames that call it.
    DigActionSwitches digSwitches(*digging, options.digSwitches);
    core->addFrameUpdatePlugin(&digSwitches);

    // Received pages are queued only for a registered handler, which must be there before the receive
    // thread starts; the drain takes them each frame.
    PageDrain pageDrain;
    std::unique_ptr<DisRecording> recording;
    if (dis->isEnabled())
    {
        dis->registerPduHandler(&pageDrain);
        core->addFrameUpdatePlugin(&pageDrain);
        if (dis->getDISLogger())
            recording = std::make_unique<DisRecording>(*dis->getDISLogger());
    }
    const bool recordingAsked = !options.recordFile.empty() || !options.playbackFile.empty();
    // recording is null when DIS is off or has no logger. That is an error only if the options
    // asked for recording or playback; otherwise the station runs without it.
    if (recordingAsked && !recording)
    {
        decals.reset();
        shutDown(qt);
        return fail("--record and --playback need DIS enabled in the configuration");
    }
    if (!options.recordFile.empty())
        recording->startRecording(underRoot(root, options.recordFile));
    if (!options.playbackFile.empty() &&
        !recording->startPlayback(underRoot(root, options.playbackFile), options.playbackFactor, error))
    {
        // Recording may already have begun, as both options can be given together. Destroying the
        // object here saves that file while the DIS interface that owns the logger still exists.
        recording.reset();
        decals.reset();
        shutDown(qt);
        return fail(error);
    }
    if (recording)
        core->addFrameUpdatePlugin(recording.get());

    QUORVIS_LOG(hostLog, LEVEL_INFO, "Running in " << root);
    if (shell)
    {
        if (!shell->initialize(argc, argv, windowWidth, windowHeight))
        {
            recording.reset();
            decals.reset();
            shutDown(qt);
            return fail("the window has no usable OpenGL context (no display or no GLX)");
        }
        if (!options.scenario.empty() && !shell->openScenario(options.scenario))
        {
            decals.reset();
            shutDown(qt);
            return fail("cannot open the scenario " + options.scenario + " of " +
                        utility::CoreConfiguration::getScenarioPath());
        }
        // The shell joins the exercise and runs until the application quits.
        shell->start();
    }
    else
    {
        // The receive thread the shell would run.
        dis::DISThread receiver;
        if (dis->isEnabled())
        {
            receiver.start();
            // Only a station that is not the soil server joins from here.
            if (!dis->isSoilServerMode())
                core->joinSimulation();
        }
        const auto first = std::chrono::steady_clock::now();
        long frame = 0;
        // A limit of 0 means no limit. frame counts completed frames: with a limit of 100 the loop
        // runs 0 to 99 and 100 is logged, and fewer if the core is done earlier.
        for (; !core->isDone() && (options.frames == 0 || frame < options.frames); ++frame)
            core->runHeadlessFrame();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - first;
        QUORVIS_LOG(hostLog, LEVEL_INFO, "Ran " << frame << " frames in " << took.count() << " s");
        if (dis->isEnabled())
        {
            // Stop comes first, as join alone would wait for a thread that is still receiving.
            // Both precede the reading of the page totals and the end of the DIS interface.
            receiver.stop();
            receiver.join();
        }
    }

    if (dis->isEnabled())
        QUORVIS_LOG(hostLog, LEVEL_INFO,
                    "Received " << pageDrain.getTotals().heightPages << " height and "
                                << pageDrain.getTotals().soilPages << " soil pages");
    // These go before the singletons: the recording's destructor still calls the DIS logger, and
    // the decal runs may have a thread reading height-map pages that has to be joined first.
    recording.reset();
    decals.reset();
    shutDown(qt);
    return 0;
}

} // namespace host
} // namespace quorvis
