// A fresh application core per test, frames with pressed keys, and what holds the view.
#pragma once

#include "agent/AgentNode.h"
#include "agent/Input.h"
#include "components/CameraComponent.h"
#include "components/CameraFollowComponent.h"
#include "platform/application/Application.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvis::components::test
{

// Records what listeners are told, as "+name" (took the view) and "-name" (gave it back).
class RecordingListener : public IAttachCameraEventListener
{
public:
    void cameraEnabled(CameraComponent* camera) override { told.push_back("+" + camera->getName()); }
    void cameraDisabled(CameraComponent* camera) override { told.push_back("-" + camera->getName()); }
    std::vector<std::string> told;
};

class CameraTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app = application::Application::instance();
        agent::Input::instance()->setEnabled(true);
    }
    void TearDown() override
    {
        if (application::Application::existing())
            application::Application::kill();
    }

    // A camera named `name` on a new agent of that name, attached and initialised as agent XML does; the
    // agent goes under the core's root unless `underRoot` is false (then the caller adds it).
    CameraComponent* addCamera(const std::string& name, bool underRoot = true)
    {
        auto* agent = new agent::AgentNode(name);
        auto* camera = new CameraComponent;
        camera->setName(name);
        agent->addComponent(camera);
        camera->initialize();
        if (underRoot)
            app->getAgentNode()->addChild(agent);
        return camera;
    }
    CameraFollowComponent* addFollower(const std::string& name)
    {
        auto* follower = new CameraFollowComponent;
        follower->setName(name);
        app->getAgentNode()->addChild(name)->addComponent(follower);
        return follower;
    }

    // One frame without drawing; the key (when given) goes down at its start and up after it.
    void frame(const std::string& key = "")
    {
        if (!key.empty())
            agent::Input::instance()->pressButton(key);
        app->runHeadlessFrame();
        if (!key.empty())
            agent::Input::instance()->releaseButton(key);
    }

    osgGA::CameraManipulator* inView() { return app->getViewer()->getCameraManipulator(); }
    bool applicationHasView(unsigned int camera = 0)
    {
        return inView() == app->getCameraManipulator() &&
               app->getCameraManipulator()->getCurrentCameraIndex() == camera;
    }

    application::Application* app = nullptr;
};

} // namespace quorvis::components::test
