// Dropped files: picking the drop point, loading the model once and placing its grid of copies.
#include "agent/AgentNode.h"
#include "agent/GeometryComponent.h"
#include "agent/JointComponent.h"
#include "agent/RigidBodyComponent.h"
#include "agent/SceneGraphModifierComponent.h"
#include "dynamics/DynamicsBody.h"
#include "dynamics/DynamicsBodyFunctor.h"
#include "dynamics/DynamicsJoint.h"
#include "dynamics/DynamicsWorld.h"
#include "logging/Logger.h"
#include "platform/application/Application.h"
#include "platform/dynamics_utils/ColladaMutex.h"
#include "platform/gmtl/OsgConvert.h"
#include "platform/pelm/PELMModelLoader.h"
#include "plugin/dynamics_scene/BoneUtility.h"
#include "plugin/dynamics_scene/DynamicsScenePlugin.h"
#include "sceneutils/CalculateBoundingBox.h"
#include "sceneutils/FindNodeVisitor.h"
#include "terrain/TerrainManager.h"

#include <osg/MatrixTransform>
#include <osgAnimation/BasicAnimationManager>
#include <osgDB/FileNameUtils>
#include <osgUtil/LineSegmentIntersector>

namespace quorvis
{
namespace plugin
{
namespace dynamics_scene
{

QUORVIS_LOG_CATEGORY(dropLog, "dynamics_scene_plugin");

namespace
{

// Holds the Collada loading lock for a scope.
class ColladaLock
{
public:
    // Taking the lock in a constructor lets each early return in loadDroppedFile() release it.
    ColladaLock() { dynamics_utils::ColladaMutex::lock(); }
    ~ColladaLock() { dynamics_utils::ColladaMutex::unlock(); }
    // A copy would unlock a second time.
    ColladaLock(const ColladaLock&) = delete;
    ColladaLock& operator=(const ColladaLock&) = delete;
};

// The animation manager on the model, its first child or that child's first child.
osgAnimation::BasicAnimationManager* findAnimationManager(osg::Node* model)
{
    osg::Node* node = model;
    // Looks at no more than three levels and follows first children only; a leaf or an empty group
    // ends the search.
    for (int depth = 0; node != nullptr && depth < 3; ++depth)
    {
        if (auto* manager = dynamic_cast<osgAnimation::BasicAnimationManager*>(node->getUpdateCallback()))
            return manager;
        osg::Group* group = node->asGroup();
        node = group && group->getNumChildren() > 0 ? group->getChild(0) : nullptr;
    }
    return nullptr;
}

} // namespace

// Turns each body of a loaded Collada model into a child agent of the model agent.
class DynamicsScenePlugin::ComponentMaker : public dynamics::DynamicsBodyFunctor
{
public:
    ComponentMaker(DynamicsScenePlugin& plugin, agent::AgentNode* modelAgent, osg::ref_ptr<osg::Node> model,
                   const osg::Vec3f& velocity)
        : plugin(plugin), modelAgent(modelAgent), model(std::move(model)), velocity(velocity)
    {
    }

    // Leaves found unset, so a model that has joints but no matched body is still placed as plain
    // geometry.
    void handleJoint(dynamics::DynamicsJoint* joint) override
    {
        auto* component = new agent::JointComponent;
        component->setJoint(joint);
        modelAgent->addComponent(component);
        component->setName(joint->name);
    }

    // Sets velocity and damping before looking for the node, so a body without a match moves and
    // is damped like the others. A matched body gets its own child agent that holds both the node
    // and the body.
    void handleBody(dynamics::DynamicsBody* body) override
    {
        body->setVelocity(gmtl::fromOsg(velocity));
        plugin.placedBodies.push_back(body);
        body->setDamping(plugin.linearDamping, plugin.angularDamping);
        sceneutils::FindNodeVisitor finder(body->getTargetName());
        model->accept(finder);
        osg::Node* node = finder.getFirst();
        if (node == nullptr)
        {
            plugin.orphanBodies.push_back(body);
            return;
        }
        agent::AgentNode* child = modelAgent->addChild(new agent::AgentNode(""));
        for (const char* className : {"EditComponent", "BuryComponent", "EnsureHeightFieldAroundRigidBody"})
            child->addComponent(className);
        child->setName(body->getTargetName());
        // The node now hangs below the child agent, and its own matrix would be applied on top of
        // the agent's. The model is shared by all copies, so later copies find the identity
        // already set.
        if (auto* transform = dynamic_cast<osg::MatrixTransform*>(node))
            transform->setMatrix(osg::Matrixd::identity());
        auto* geometry = new agent::GeometryComponent(node);
        geometry->setName("GeometryComponent");
        child->addComponent(geometry);
        // addComponent() is given a class name, so the cast relies on that name standing for
        // RigidBodyComponent.
        auto* rigidBody = static_cast<agent::RigidBodyComponent*>(child->addComponent("RigidBodyComponent"));
        rigidBody->setBody(body);
        found = true;
    }

    // True once a body has matched a node; addObject() then leaves out the geometry of the whole
    // model.
    bool found = false;

private:
    // The maker is a local of one addObject() call, so it can refer to the plug-in and the agent
    // without owning them.
    DynamicsScenePlugin& plugin;
    agent::AgentNode* modelAgent;
    osg::ref_ptr<osg::Node> model;
    osg::Vec3f velocity;
};

// Picks the scene point first and loads afterwards, so a drop that hits nothing, such as one on
// empty sky, costs no loading. The model is loaded once and each copy shares its node. The copies
// form a grid around the point, with spacing taken from the model's bounding box.
void DynamicsScenePlugin::loadDroppedFile(const std::string& path, int x, int y)
{
    ColladaLock lock;
    osgViewer::Viewer* viewer = application::Application::instance()->getViewer();
    osgUtil::LineSegmentIntersector::Intersections hits;
    if (!viewer->computeIntersections(float(x), float(y), hits, 0xffffffffu))
        return;
    // The intersections are sorted by distance along the ray, so the first is the closest to the
    // eye.
    const osgUtil::LineSegmentIntersector::Intersection& nearest = *hits.begin();
    // The hit is in the local coordinates of the node that was hit; the matrix takes it to world
    // coordinates. Without a matrix the two are the same.
    osg::Vec3d point = nearest.matrix.valid() ? nearest.localIntersectionPoint * (*nearest.matrix)
                                              : nearest.localIntersectionPoint;

    osg::Vec3d eye, center, up;
    viewer->getCamera()->getViewMatrixAsLookAt(eye, center, up, 1.0);
    osg::Vec3f velocity;
    if (!clampModels)
    {
        // The throw follows the camera's view direction, not the line to the drop point. With a
        // throw speed of 10 the velocity has length 10; a clamped drop keeps the zero vector.
        osg::Vec3f direction = center - eye;
        direction.normalize();
        velocity = direction * throwSpeed;
    }

    pelm::PELMModelLoader loader;
    osg::ref_ptr<osg::Node> model = loader.loadModel(path, true, false, nullptr, true, false);
    if (!model)
    {
        QUORVIS_LOG(dropLog, LEVEL_WARN, "Couldn't load file: " << path);
        return;
    }

    const osg::BoundingBox box = sceneutils::CalculateBoundingBox::process(*model);
    osg::Vec3f half(5.0f, 5.0f, 5.0f);
    float bottom = 0.0f;
    // A model without geometry gives an empty box whose minimum lies above its maximum. The
    // defaults then stand: half sizes of 5, so copies are 10 apart, and a bottom of 0.
    if (box.xMin() <= box.xMax() && box.yMin() <= box.yMax() && box.zMin() <= box.zMax())
    {
        half = (box._max - box._min) * 0.5f;
        bottom = box.zMin();
    }
    QUORVIS_LOG(dropLog, LEVEL_INFO, "bottom.z = " << bottom);

    // Offsets count in half sizes and are centred on the point: 3 copies give -2, 0 and 2, 2
    // copies give -1 and 1. Neighbours are thus one full box size apart.
    const float fx0 = float(1 - objectCountX), fy0 = float(1 - objectCountY);
    float fz0 = float(1 - objectCountZ);
    if (clampModels)
    {
        gmtl::Vec3d ground = gmtl::fromOsg(point);
        terrain::TerrainManager::instance()->groundClamp(ground, false, nullptr, true, false);
        point.z() = ground[2];
        QUORVIS_LOG(dropLog, LEVEL_INFO, "Ground = " << point.z());
        // Lifts the model's origin so that its lowest point meets the ground: ground 100 and
        // bottom -1.5 give 101.5.
        point.z() -= bottom;
        QUORVIS_LOG(dropLog, LEVEL_INFO, "Place at " << point.z());
        // Layers now build upward from the ground instead of being centred. The first sits 0.02
        // half heights up, which leaves a small gap below it; the next is at 2.02.
        fz0 = 0.02f;
    }

    for (int i = 0; i < objectCountX; ++i)
        for (int j = 0; j < objectCountY; ++j)
            for (int k = 0; k < objectCountZ; ++k)
            {
                const double fx = fx0 + 2.0 * i, fy = fy0 + 2.0 * j, fz = fz0 + 2.0 * k;
                // Every second layer moves half a box along x, so the copies stack like bricks:
                // layers 0 and 2 are in line, layer 1 is offset.
                const double shift = k % 2 == 1 ? half.x() : 0.0;
                const osg::Vec3f position(float(point.x() + fx * half.x() + shift),
                                          float(point.y() + fy * half.y()), float(point.z() + fz * half.z()));
                addObject(path, model, osg::Matrixd::translate(position), velocity);
            }
}

// Builds the agent for one copy, then queues it. A Collada file is tried as a physics model first;
// if no body matches a node, the whole model becomes the agent's geometry instead.
void DynamicsScenePlugin::addObject(const std::string& path, osg::ref_ptr<osg::Node> model,
                                    const osg::Matrixd& matrix, const osg::Vec3f& velocity)
{
    if (!dynamicsWorld)
        return;
    auto* agent = new agent::AgentNode("");
    agent->addComponent("VisualModelComponent")->setValue("filePath", path.c_str());
    const gmtl::Matrix44d placement = gmtl::fromOsg(matrix);
    agent->setMatrix(placement);
    agent->setName(path);

    bool found = false;
    // The extension is compared in lower case, so "DAE" counts too. Other formats go straight to
    // the geometry branch.
    if (osgDB::getLowerCaseFileExtension(path) == "dae")
    {
        ComponentMaker maker(*this, agent, model, velocity);
        // The bodies were loaded with the placement already, so the parent agent goes back to the
        // identity; otherwise the placement would count twice.
        if (dynamicsWorld->loadModel(path, placement, &maker) == dynamics::DynamicsWorld::MODEL_LOADED)
            agent->setMatrix(gmtl::Matrix44d());
        found = maker.found;
    }
    if (!found)
    {
        QUORVIS_LOG(dropLog, LEVEL_INFO, "Added model does not contain physics rigid bodies");
        // Needed when the file loaded but no body matched, because the matrix was reset above.
        agent->setMatrix(placement);
        agent->addComponent("EditComponent");
        static_cast<agent::GeometryComponent*>(agent->addComponent("GeometryComponent"))->setOsgNode(model);
    }

    if (osgAnimation::BasicAnimationManager* manager = findAnimationManager(model.get()))
    {
        // Done even when there is no animation to play, so the head turn applies to such a model
        // as well.
        BoneUtility::setCurrent(new BoneUtility(model.get()));
        if (!manager->getAnimationList().empty())
        {
            manager->playAnimation(manager->getAnimationList().front().get(), 0, 1.0);
            // Here the matched nodes went to child agents instead of the model as a whole, so the
            // manager is hung on the agent's own transform, where the update traversal reaches it.
            if (found)
                agent->getOsgTransform()->setUpdateCallback(manager);
        }
    }

    // The argument is evaluated before the call, so a new "PlacedModels" agent is queued ahead of
    // its first child.
    sceneGraphModifier->scheduleAddChild(placedModelsAgent(), agent);
}

agent::AgentNode* DynamicsScenePlugin::placedModelsAgent()
{
    agent::AgentNode* root = application::Application::instance()->getAgentNode();
    if (agent::AgentNode* placed = root->getChild("PlacedModels"))
        return placed;
    osg::ref_ptr<osg::Transform> transform;
    // Additions are deferred, so the root doesn't show the agent yet while a grid is being placed.
    // Without this step, a drop of 2 copies would queue two "PlacedModels" agents. A queued agent
    // is recognised by having no parent.
    if (pendingPlacedModels.lock(transform))
        if (agent::AgentNode* queued = agent::AgentNode::getAgentNode(transform.get()))
            if (queued->getParent() == nullptr)
                return queued;
    auto* placed = new agent::AgentNode("PlacedModels");
    // Watched without ownership, so an agent destroyed before its addition is noticed and replaced
    // by a new one.
    pendingPlacedModels = placed->getOsgTransform().get();
    sceneGraphModifier->scheduleAddChild(root, placed);
    return placed;
}

} // namespace dynamics_scene
} // namespace plugin
} // namespace quorvis
