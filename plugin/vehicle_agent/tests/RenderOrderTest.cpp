// The built excavator drawn in a real window beside the same build with the shader generator run once more
// after the batch optimisation, whose name stripping removes the programs of nodes whose names it does not
// keep: the two pictures tell whether the build's order loses generated programs.
#include "agent/AgentNode.h"
#include "dynamics/testing/FakeDynamicsWorld.h"
#include "plugin/vehicle_agent/VehicleBuilder.h"
#include "sceneutils/ShaderGenerator.h"
#include "sceneutils/testing/FrameRenderer.h"

#include <osg/LightSource>
#include <osg/MatrixTransform>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace quorvis
{
namespace plugin
{
namespace vehicle_agent
{
namespace
{

namespace fs = std::filesystem;
using sceneutils::testing::FrameRenderer;

// A root holding only the demo excavator's model, without its agent file: the drawing alone.
void enterRenderRoot()
{
    const fs::path folder = fs::current_path() / "render_root" / VehicleBuilder::modelsFolder / "Excavator";
    fs::create_directories(folder);
    if (!fs::exists(folder / "Excavator.dae"))
        fs::create_symlink(std::string(QUORVIS_RUN_ROOT) + "/" + VehicleBuilder::modelsFolder +
                               "Excavator/Excavator.dae",
                           folder / "Excavator.dae");
    ASSERT_EQ(::chdir((fs::current_path() / "render_root").c_str()), 0);
}

// The excavator seen from its front left and above, lit by a sun behind the viewer.
osg::ref_ptr<osg::Group> view(osg::Node* vehicle)
{
    osg::ref_ptr<osg::Group> scene = new osg::Group;
    osg::ref_ptr<osg::LightSource> sun = new osg::LightSource;
    sun->getLight()->setLightNum(0);
    sun->getLight()->setPosition(osg::Vec4(0.3f, 0.5f, 1.0f, 0.0f));
    sun->getLight()->setAmbient(osg::Vec4(0.3f, 0.3f, 0.3f, 1.0f));
    sun->getLight()->setDiffuse(osg::Vec4(0.8f, 0.8f, 0.8f, 1.0f));
    scene->addChild(sun.get());
    sun->setStateSetModes(*scene->getOrCreateStateSet(), osg::StateAttribute::ON);
    osg::ref_ptr<osg::MatrixTransform> camera = new osg::MatrixTransform(osg::Matrixd::lookAt(
        osg::Vec3d(-9.0, 10.0, 6.0), osg::Vec3d(0.0, 1.0, 1.0), osg::Vec3d(0.0, 0.0, 1.0)));
    camera->addChild(vehicle);
    scene->addChild(camera.get());
    return scene;
}

// The drawables of a subgraph that have state of their own, and those of them that carry a program.
class DrawableProgramCounter : public osg::NodeVisitor
{
public:
    DrawableProgramCounter() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
    void apply(osg::Drawable& drawable) override
    {
        if (const osg::StateSet* state = drawable.getStateSet())
        {
            ++withState;
            withProgram += state->getAttribute(osg::StateAttribute::PROGRAM) != nullptr;
        }
    }
    int withState = 0;
    int withProgram = 0;
};

struct Built
{
    std::unique_ptr<dynamics::testing::FakeDynamicsWorld> world =
        std::make_unique<dynamics::testing::FakeDynamicsWorld>();
    std::unique_ptr<agent::AgentNode> root = std::make_unique<agent::AgentNode>("root");
    agent::AgentNode* vehicle = nullptr;
};

std::unique_ptr<Built> build()
{
    auto built = std::make_unique<Built>();
    built->world->models[VehicleBuilder::modelsFolder + "Excavator/Excavator.dae"] = {
        {}, {"hull", "cab", "arm1", "arm2", "bucket"}};
    VehicleBuilder builder(*built->world, *built->root);
    built->vehicle = builder.buildVehicle("Excavator", gmtl::Matrix44d());
    return built;
}

TEST(RenderOrder, TheBuildDrawsAsWithTheShaderGeneratorRunAfterTheBatchOptimisation)
{
    enterRenderRoot();
    std::unique_ptr<Built> asBuilt = build();
    std::unique_ptr<Built> regenerated = build();
    ASSERT_TRUE(asBuilt->vehicle && regenerated->vehicle);
    // The stripping takes the program of the unnamed top transform; the drawables keep theirs.
    DrawableProgramCounter drawables;
    asBuilt->vehicle->getOsgTransform()->accept(drawables);
    EXPECT_GT(drawables.withState, 0);
    EXPECT_EQ(drawables.withProgram, drawables.withState);
    sceneutils::ShaderGenerator::instance()->process(regenerated->vehicle->getOsgTransform().get(), false,
                                                     true, true, true);

    FrameRenderer& renderer = FrameRenderer::shared();
    renderer.setProjection(osg::Matrixd::perspective(40.0, 1.0, 0.5, 100.0));
    osg::ref_ptr<osg::Image> built = renderer.draw(view(asBuilt->vehicle->getOsgTransform().get()).get());
    osg::ref_ptr<osg::Image> again = renderer.draw(view(regenerated->vehicle->getOsgTransform().get()).get());
    FrameRenderer::keep(*built, "vehicle_as_built");
    FrameRenderer::keep(*again, "vehicle_generator_after_optimisation");

    int drawn = 0, differing = 0;
    for (int y = 0; y < built->t(); ++y)
        for (int x = 0; x < built->s(); ++x)
        {
            int difference = 0;
            for (int c = 0; c < 3; ++c)
                difference = std::max(difference, std::abs(FrameRenderer::channel(*built, x, y, c) -
                                                           FrameRenderer::channel(*again, x, y, c)));
            drawn += FrameRenderer::channel(*built, x, y, 0) + FrameRenderer::channel(*built, x, y, 1) > 0;
            differing += difference > 2;
        }
    EXPECT_GT(drawn, built->s() * built->t() / 10) << "the excavator fills the view";
    EXPECT_EQ(differing, 0);
}

} // namespace
} // namespace vehicle_agent
} // namespace plugin
} // namespace quorvis
