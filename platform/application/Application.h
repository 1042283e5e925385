// The application core: viewer, scene, root agent, cameras, HUD labels, plug-in lists and the frame.
#pragma once

#include "platform/application/ApplicationSettings.h"
#include "platform/application/CameraManipulators.h"
#include "platform/application/EnumStateLabel.h"
#include "platform/application/Joysticks.h"
#include "platform/application/ScenarioSettings.h"
#include "platform/application/SunSource.h"

#include <osg/Group>
#include <osg/ref_ptr>
#include <osgViewer/GraphicsWindow>
#include <osgViewer/Viewer>
#include <osgViewer/ViewerEventHandlers>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quorvis
{
namespace agent
{
class AgentNode;
class AgentNodeEventHandler;
} // namespace agent
namespace terrain
{
class DigUpdateCallback;
}

namespace application
{
class DropFileHandler;
class ApplicationViewer;
namespace plugin
{
class FrameUpdatePlugin;
class MouseHandlerPlugin;
} // namespace plugin

// Created by the host before any plug-in runs; everything but stop and dropFile is main-thread only.
//
// Each frame (the viewer's update traversal, whether drawn by the shell's frame() or run without a window
// by runHeadlessFrame): (1) the frame timer ticks and the joysticks are polled; (2) every frame-update
// plug-in's frameUpdate; (3) the root agent gets PRE_PHYSICS_UPDATE, POST_PHYSICS_UPDATE, UPDATE and
// POST_UPDATE; (4) the scene's update traversal (cameras follow); (5) every postFrameUpdate; then the
// sound listener moves to the camera. agent::Input::update() ends the frame outside the core.
class Application
{
public:
    // Created on first use with a window of 1024 x 768.
    static Application* instance();
    // Tears the core down (the root agent and its tree too); a later instance() builds a new one.
    static void kill();
    // The core if it exists, without creating one.
    static Application* existing() { return _instance; }

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    virtual ~Application();

    // Scene.
    osgViewer::Viewer* getViewer();
    osgViewer::GraphicsWindowEmbedded* getGraphicsWindow() { return window.get(); }
    osg::ref_ptr<osg::Group> getSceneData() { return sceneRoot; }
    // The root agent "root", also agent::AgentFactory's root; its transform hangs under the scene root.
    agent::AgentNode* getAgentNode() { return rootAgent.get(); }
    agent::AgentNodeEventHandler* getAgentNodeEventHandler() { return agentEvents.get(); }
    osgViewer::StatsHandler* getStatsHandler() { return stats.get(); }

    // Cameras.
    StateLabelSwitchCameraManipulator* getCameraManipulator() { return cameras.get(); }
    // The terrain's start location (terrain-local, on the ground).
    virtual osg::Vec3d getStartPosition();
    // Moves the normal camera's eye there (terrain-local), keeping the view direction, and selects it.
    virtual void warpCamera(const osg::Vec3d& position);
    // The normal camera back at its start view: START_EYE_HEIGHT over the start position, looking north and
    // slightly down.
    virtual void resetCamera();
    static constexpr double START_EYE_HEIGHT = 10.0;
    // The scene point under the pointer; the camera's eye when nothing is there.
    virtual osg::Vec3d getMouseTerrainPosition();

    // Digging: the scene root's dig update callback, made once the configuration (DIS, terrain) is read;
    // null before. The host may hand in its own (made with this viewer and the scene root); else a plain one
    // is made. Nothing changes once one exists.
    void createDigUpdateCallback();
    // Takes a reference to `callback`.
    void createDigUpdateCallback(terrain::DigUpdateCallback* callback);
    terrain::DigUpdateCallback* getDigUpdateCallback() { return digUpdateCallback.get(); }
    bool getUseHMD() const { return settings.useHMD; }
    // Multiplies the camera's level-of-detail scale.
    void lodScaleFactor(double factor);
    // Zooms by the factor: the vertical field of view is divided by it.
    void zoomFactor(double factor);
    // Multiplies the normal camera's speed; the shell scales it by 10.
    double& getBracketFactor() { return bracketFactor; }
    void setFirstPersonMode(bool on) { firstPersonMode = on; }
    bool isFirstPersonMode() const { return firstPersonMode; }
    // Reads the generated shader programs back from their files.
    void loadShaders();

    // HUD labels and the sun.
    EnumStateLabel* getModeLabelM() { return &modeLabelM; }
    EnumStateLabel* getModeLabelN() { return &modeLabelN; }
    EnumStateLabel* getModeLabelCtrlL() { return &modeLabelCtrlL; }
    EnumStateLabel* getDigActionLabel() { return &digActionLabel; }
    EnumStateLabel* getTemperatureLabel() { return &temperatureLabel; }
    EnumStateLabel* getTimeLabel() { return &timeLabel; }
    SunSource* getSunSource() { return sun.get(); }
    bool isWatermarkShown() const { return settings.showWatermark; }
    int getWatermarkWidth() const { return settings.watermarkWidth; }

    // Run state. quit asks the core to end (the done flag follows at once); stop may come from any thread.
    void quit();
    void stop();
    bool isDone() const { return done || stopRequested; }
    bool isQuitRequested() const { return quitRequested; }
    // Tells the DIS exercise of this station: one Entity State PDU.
    void joinSimulation();
    bool isGuiInputActive() const { return guiInputActive; }
    void setGuiInputActive(bool active) { guiInputActive = active; }

    // Settings (configuration section "/config/application", which the host registers).
    ApplicationSettings& getSettings() { return settings; }
    xml_parser::XMLHandler& getXMLHandler() { return settingsReader; }
    bool isScenarioGenMode() const { return settings.scenarioGenMode; }
    bool isFullScreen() const { return settings.fullScreen; }
    const std::string& getGuiLayoutFile() const { return settings.guiLayoutFile; }
    const std::string& getWidgetPluginPath() const { return settings.widgetPluginPath; }

    // Plug-in lists, in the order added; adding one twice keeps it once.
    void addFrameUpdatePlugin(plugin::FrameUpdatePlugin* plugin);
    const std::vector<plugin::FrameUpdatePlugin*>& getFrameUpdatePlugins() const
    {
        return frameUpdatePlugins;
    }
    void addMouseHandlerPlugin(plugin::MouseHandlerPlugin* plugin);
    const std::vector<plugin::MouseHandlerPlugin*>& getMouseHandlerPlugins() const
    {
        return mouseHandlerPlugins;
    }
    // Any thread. Handlers are not owned.
    void addDropFileHandler(DropFileHandler* handler);
    // Any thread: tells every registered handler once (x, y window pixels, y from the bottom).
    void dropFile(const std::string& path, int x, int y);

    // Joysticks: the count is what the vehicle-controls files declared (0 until set).
    Joysticks& getJoysticks() { return joysticks; }
    int getNumJoysticks() const { return joysticks.getNumJoysticks(); }
    void setNumJoysticks(int count) { joysticks.setNumJoysticks(count); }
    void resetJoystickMapping() { joysticks.resetJoystickMapping(); }
    void setJoystickRemapping(int device, int number) { joysticks.setJoystickRemapping(device, number); }

    // Scenarios: a named folder under the scenario path; an empty name means none.
    const std::string& getScenarioName() const { return scenarioName; }
    void setScenarioName(const std::string& name) { scenarioName = name; }
    bool hasScenario() const { return !scenarioName.empty(); }
    // Reads the current scenario's "scenario.xml" for applyScenario. False, with an ERROR naming the file,
    // when it is missing or no scenario; nothing is then pending.
    bool parseScenarioXML();
    // The parsed scenario: its terrain loaded afresh, the soil profile and the weather set, then the
    // scenario's recorded terrain state applied. Nothing without a parsed scenario.
    void applyScenario();
    // Before the shell writes the scenario's files: the terrain state into the scenario's folder.
    void prepareScenarioSave();
    // The terrain of that name loaded afresh: every deformation is gone.
    void resetAndLoadTerrain(const std::string& terrainName);

    // One frame without drawing, for runs without a window: advance, event and update traversals, then
    // agent::Input::update().
    void runHeadlessFrame();

    // The frame driver; the viewer's update traversal calls it.
    void updateFrame();

protected:
    Application();

private:
    // Puts the window's rectangle into the view's event state and both event queues (y counted upwards in
    // the view), so that picking at window positions works from the first frame and after each resize.
    void windowResized(int x, int y, int width, int height);
    void moveSoundListener();
    void applySettings();
    void buildLabels();

    friend class ApplicationWindow;
    friend class ApplicationViewer;

    ApplicationSettings settings;
    ApplicationXMLHandler settingsReader;
    osg::ref_ptr<ApplicationViewer> viewer;
    osg::ref_ptr<osgViewer::GraphicsWindowEmbedded> window;
    osg::ref_ptr<osg::Group> sceneRoot;
    std::unique_ptr<agent::AgentNode> rootAgent;
    osg::ref_ptr<agent::AgentNodeEventHandler> agentEvents;
    osg::ref_ptr<osgViewer::StatsHandler> stats;
    osg::ref_ptr<StateLabelSwitchCameraManipulator> cameras;
    osg::ref_ptr<SunSource> sun;
    osg::ref_ptr<terrain::DigUpdateCallback> digUpdateCallback;
    double bracketFactor = 1.0;
    bool firstPersonMode = false;

    EnumStateLabel modeLabelM;
    EnumStateLabel modeLabelN;
    EnumStateLabel modeLabelCtrlL;
    EnumStateLabel digActionLabel;
    EnumStateLabel temperatureLabel;
    EnumStateLabel timeLabel;

    std::atomic<bool> done{false};
    std::atomic<bool> quitRequested{false};
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> guiInputActive{false};

    std::vector<plugin::FrameUpdatePlugin*> frameUpdatePlugins;
    std::vector<plugin::MouseHandlerPlugin*> mouseHandlerPlugins;
    std::mutex dropHandlersMutex;
    std::vector<DropFileHandler*> dropHandlers;

    Joysticks joysticks;

    std::string scenarioName;
    std::unique_ptr<ScenarioSettings> parsedScenario;

    static Application* _instance;
};

} // namespace application
} // namespace quorvis
