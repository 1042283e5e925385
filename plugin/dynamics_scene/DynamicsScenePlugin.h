// The physics-scene plug-in: routes contacts and substeps to agents, holds the settings of the physics-scene
// form, draws the physics debug view and turns dropped model files into placed agents.
#pragma once

#include "dynamics/CollisionHandler.h"
#include "dynamics/DynamicsUpdateHandler.h"
#include "platform/application/DropFileHandler.h"
#include "platform/application/FrameUpdatePlugin.h"
#include "platform/application/ScenePlugin.h"
#include "platform/dynamics_utils/DynamicsSceneInterface.h"

#include <QObject>

#include <osg/Group>
#include <osg/Matrixd>
#include <osg/Transform>
#include <osg/Vec3f>
#include <osg/observer_ptr>
#include <osg/ref_ptr>

#include <list>
#include <mutex>
#include <string>
#include <vector>

Q_DECLARE_INTERFACE(quorvis::dynamics::CollisionHandler, "quorvis::dynamics::CollisionHandler")
Q_DECLARE_INTERFACE(quorvis::dynamics::DynamicsUpdateHandler, "quorvis::dynamics::DynamicsUpdateHandler")

namespace quorvis
{
namespace agent
{
class AgentNode;
class SceneGraphModifierComponent;
} // namespace agent
namespace dynamics
{
class DynamicsBody;
class DynamicsWorld;
} // namespace dynamics

namespace plugin
{
namespace dynamics_scene
{

class DynamicsDebugNode;

// Main thread only, except queueDroppedFile, which any thread may call. The scene root, which owns the debug
// node, is only watched: a plug-in instance that outlives the application core (Qt deletes it when its
// library is unloaded at exit) has no scene left to release. It deletes the bodies of dropped models that no
// agent took.
class DynamicsScenePlugin : public QObject,
                            public application::plugin::FrameUpdatePlugin,
                            public application::plugin::ScenePlugin,
                            public dynamics_utils::DynamicsSceneInterface,
                            public application::DropFileHandler,
                            public dynamics::CollisionHandler,
                            public dynamics::DynamicsUpdateHandler
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "quorvis::application::plugin::FrameUpdatePlugin")
    Q_INTERFACES(quorvis::application::plugin::FrameUpdatePlugin quorvis::application::plugin::ScenePlugin
                     quorvis::dynamics_utils::DynamicsSceneInterface quorvis::application::DropFileHandler
                         quorvis::dynamics::CollisionHandler quorvis::dynamics::DynamicsUpdateHandler)

public:
    DynamicsScenePlugin();
    ~DynamicsScenePlugin() override;

    // FrameUpdatePlugin: debug node to the world's origin, the bone step and damping changes; then, after
    // the update traversal, the queued drops are loaded.
    void frameUpdate() override;
    void postFrameUpdate() override;

    // ScenePlugin: takes the terrain manager's physics world (a WARN when there is none yet: no physics
    // callbacks, debug drawing or placing then), registers for drops.
    void setScene(osg::ref_ptr<osg::Group> root) override;

    // DynamicsSceneInterface.
    void setDebugDrawMode(int bits, int on) override;
    QObject* getQObject() override { return this; }

    // DropFileHandler: x and y are window pixels, y counted from the bottom.
    void queueDroppedFile(const std::string& path, int x, int y) override;

    // CollisionHandler: every pair is accepted; each manifold goes to the agents of both bodies.
    bool acceptsCollision(dynamics::DynamicsBody* a, dynamics::DynamicsBody* b) override;
    void handleCollision(dynamics::DynamicsBody* a, dynamics::DynamicsBody* b,
                         dynamics::DynamicsCollisionData& data) override;

    // DynamicsUpdateHandler: PRE_PHYSICS_TICK and POST_PHYSICS_TICK on the root agent.
    void preTick(float timeStep) override;
    void postTick(float timeStep) override;

    // Loads one dropped file under the Collada lock and places its copies at the scene point under the
    // window position.
    void loadDroppedFile(const std::string& path, int x, int y);

    int getDebugDrawMode() const { return debugDrawMode; }
    DynamicsDebugNode* getDebugNode() const;
    // Bodies made for dropped models that are still in the world, in creation order.
    const std::vector<dynamics::DynamicsBody*>& getPlacedBodies() const { return placedBodies; }

public Q_SLOTS:
    void on_objectCountX_valueChanged(int count) override;
    void on_objectCountY_valueChanged(int count) override;
    void on_objectCountZ_valueChanged(int count) override;
    void on_clampModelCheckBox_stateChanged(int state) override;
    void on_linearDamping_valueChanged(double damping) override;
    void on_angularDamping_valueChanged(double damping) override;
    void on_throwSpeedInput_valueChanged(int speed) override;

private:
    struct DroppedFile
    {
        std::string path;
        int x;
        int y;
    };
    class ComponentMaker;

    // One placed copy of the loaded model at the placement, starting with the velocity.
    void addObject(const std::string& path, osg::ref_ptr<osg::Node> model, const osg::Matrixd& matrix,
                   const osg::Vec3f& velocity);
    // "PlacedModels" under the root, else the one queued and not yet added, else a new one queued.
    agent::AgentNode* placedModelsAgent();
    // Forgets the placed bodies that left the world (their agents were destroyed).
    void prunePlacedBodies();
    void applyDamping();

    osg::observer_ptr<osg::Group> sceneRoot;
    int debugDrawMode = 0;
    float throwSpeed = 10.0f;
    bool clampModels = true;
    int objectCountX = 1;
    int objectCountY = 1;
    int objectCountZ = 1;
    bool dampingChanged = false;
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    std::vector<dynamics::DynamicsBody*> placedBodies;
    // Bodies of dropped models whose names matched no node: nobody else owns them.
    std::vector<dynamics::DynamicsBody*> orphanBodies;
    agent::SceneGraphModifierComponent* sceneGraphModifier = nullptr;
    // The transform of the "PlacedModels" agent addObject made and queued under the root; the agent is
    // reused while it lives and waits for its addition.
    osg::observer_ptr<osg::Transform> pendingPlacedModels;
    dynamics::DynamicsWorld* dynamicsWorld = nullptr;
    osg::observer_ptr<DynamicsDebugNode> debugNode;
    std::mutex dropQueueMutex;
    std::list<DroppedFile> dropQueue;
};

} // namespace dynamics_scene
} // namespace plugin
} // namespace quorvis
