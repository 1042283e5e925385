// A fixture that installs a fake physics world and a model loader serving prepared nodes, so visual
// models can be read without files.
#pragma once

#include "agent/AgentNode.h"
#include "agent/VisualModelComponent.h"
#include "agent/VisualModelComponentModelLoader.h"
#include "dynamics/testing/FakeDynamicsWorld.h"

#include <gtest/gtest.h>

#include <osg/Node>
#include <osg/ref_ptr>

#include <map>
#include <string>
#include <vector>

namespace quorvis
{
namespace agent
{
namespace test
{

// Serves the node prepared for a path (null for any other) and records every path asked for.
class ServedModelLoader : public VisualModelComponentModelLoader
{
public:
    osg::ref_ptr<osg::Node> loadModel(const std::string& filePath) override
    {
        requested.push_back(filePath);
        const auto found = models.find(filePath);
        return found == models.end() ? nullptr : found->second;
    }
    std::map<std::string, osg::ref_ptr<osg::Node>> models;
    std::vector<std::string> requested;
};

class ModelWorldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AgentNode::dynamicsWorld = &world;
        VisualModelComponent::setModelLoader(&loader);
    }
    void TearDown() override
    {
        AgentNode::dynamicsWorld = nullptr;
        VisualModelComponent::setModelLoader(nullptr);
    }

    dynamics::testing::FakeDynamicsWorld world;
    ServedModelLoader loader;
};

} // namespace test
} // namespace agent
} // namespace quorvis
