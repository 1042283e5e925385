// Loads the model named by its field "filePath"; a Collada model also yields bodies and joints.
#pragma once

#include "agent/Component.h"
#include "agent/ComponentFields.h"

#include <osg/Node>
#include <osg/ref_ptr>

#include <string>

namespace quorvis
{
namespace agent
{

class VisualModelComponentModelLoader;

// Does not hang its model itself: agent XML hands parts of it to geometry components. Receives no events.
class VisualModelComponent : public Component
{
public:
    VisualModelComponent();
    ~VisualModelComponent() override;

    const char* getClassName() override { return "VisualModelComponent"; }
    bool getSupportedEvents(std::list<AgentEvent>& events) override;
    // For a ".dae" path (any case) the physics world reads the model's bodies, which become child agents
    // with rigid-body components, and its joints, which become joint components of this agent; then the
    // model loader reads the model. Without a world, an agent or a loader that step is logged and skipped.
    Component* initialize() override;
    QUORVIS_COMPONENT_FIELDS(VisualModelComponent);

    // Stores the path; loads nothing.
    void setFilePath(std::string path);
    // Null before initialize or when the model could not be read.
    osg::ref_ptr<osg::Node> getModel() { return model; }

    // Installed by the host; not owned, the previous one is not deleted.
    static void setModelLoader(VisualModelComponentModelLoader* loader);

protected:
    static VisualModelComponentModelLoader* modelLoader;

private:
    void loadPhysics();

    std::string filePath;
    osg::ref_ptr<osg::Node> model;
};

} // namespace agent
} // namespace quorvis
