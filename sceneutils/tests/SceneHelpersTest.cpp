/*
 * Checks small scene-graph helpers against exact values: transform tracking, generated geometry,
 * node search and export, shader loading and styling. The tests call a helper on a tiny graph or
 * state set and inspect the nodes, arrays and attributes it leaves, asserting a pointer or size
 * before relying on it. Those that write files work in a ScratchDirectory. The shader test also
 * changes osgDB's process-wide data path list, so it has to take its entry out again at the end.
 */
#include "sceneutils/SceneHelpers.h"
#include "logging/testing/LogCapture.h"
#include "sceneutils/GetDirt.h"
#include "sceneutils/TransformAccumulator.h"
#include "sceneutils/tests/SceneFixtures.h"
#include "sceneutils/tests/ScratchDirectory.h"

#include <osg/Geode>
#include <osg/LineWidth>
#include <osg/Material>
#include <osg/MatrixTransform>
#include <osg/PolygonMode>
#include <osg/PolygonOffset>
#include <osg/TexEnv>
#include <osg/Texture2D>
#include <osgDB/ReadFile>
#include <osgDB/Registry>
#include <osgUtil/UpdateVisitor>

#include <gtest/gtest.h>

#include <fstream>

using namespace quorvis::sceneutils;
using quorvis::logging::testing::LogCapture;
using quorvis::sceneutils::test::ScratchDirectory;

TEST(TransformAccumulator, TracksWorldToLocalAndMovesBetweenGroups)
{
    osg::ref_ptr<osg::MatrixTransform> a = new osg::MatrixTransform(osg::Matrix::translate(10, 0, 0));
    osg::ref_ptr<osg::Group> b = new osg::Group;
    TransformAccumulator accumulator;
    EXPECT_TRUE(accumulator.getMatrix().isIdentity());

    // Records the matrix at the moment the child is updated. If the accumulator refreshed only
    // after visiting its children, this would still hold the old identity with translation 0.
    struct ChildSeesMatrix : osg::NodeCallback
    {
        // Not owned; it has to be set before the first update traversal calls the operator below.
        TransformAccumulator* owner;
        osg::Vec3d seen;
        void operator()(osg::Node* node, osg::NodeVisitor* nv) override
        {
            seen = owner->getMatrix().getTrans();
            traverse(node, nv);
        }
    };
    osg::ref_ptr<ChildSeesMatrix> childCallback = new ChildSeesMatrix;
    childCallback->owner = &accumulator;
    accumulator.addUpdateCallbackToChild(childCallback);

    ASSERT_TRUE(accumulator.attachToGroup(a.get()));
    osgUtil::UpdateVisitor update;
    // The traversal starts at a so that its transform is on the node path. Local to world is a
    // shift by +10 in x, so world to local must come out as -10.
    a->accept(update);
    EXPECT_EQ(accumulator.getMatrix().getTrans(), osg::Vec3d(-10, 0, 0));
    EXPECT_EQ(childCallback->seen, osg::Vec3d(-10, 0, 0)); // refreshed before the child ran

    // Attaching elsewhere moves the node: it leaves a before it appears under b, so it is never
    // updated under two parents.
    ASSERT_TRUE(accumulator.attachToGroup(b.get()));
    EXPECT_EQ(a->getNumChildren(), 0u);
    EXPECT_EQ(b->getChild(0), accumulator.node.get());

    // Detached behind its back, it can still be attached again.
    b->removeChildren(0, b->getNumChildren());
    // b has already dropped the node here, so attaching must not depend on still finding it in the
    // previous group.
    EXPECT_TRUE(accumulator.attachToGroup(a.get()));
    EXPECT_EQ(a->getChild(0), accumulator.node.get());
}

TEST(GetDirt, MoundShapeFollowsTheAmount)
{
    // Expected positions of two vertices for one amount. From 0.1 to 0.25 vertex 0 moves outward
    // in x from 60 to 63 and rises from 12.8 to 17; vertex 14 keeps its x and y and stays one unit
    // higher than vertex 0.
    struct Case
    {
        double amount;
        osg::Vec3 vertex0, vertex14;
    };
    for (const Case& c :
         {Case{0.1, {60, 29, 12.8f}, {45, 15, 13.8f}}, Case{0.25, {63, 29, 17}, {45, 15, 18}}})
    {
        // Empty textures are enough, since they are only compared by address.
        osg::ref_ptr<osg::Texture2D> clay = new osg::Texture2D, silt = new osg::Texture2D,
                                     sand = new osg::Texture2D;
        osg::ref_ptr<osg::Program> program = new osg::Program;
        // The five numbers all differ, so a mix-up among them would show: the fourth, 0.4, has to
        // arrive in waterVolumePercentage.
        osg::ref_ptr<osg::Node> dirt =
            GetDirt(c.amount, clay, silt, sand, program, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f);
        osg::Geode* geode = dirt->asGeode();
        ASSERT_NE(geode, nullptr);
        const osg::Geometry* geometry = geode->getDrawable(0)->asGeometry();
        const auto& v = *static_cast<const osg::Vec3Array*>(geometry->getVertexArray());
        ASSERT_EQ(v.size(), 17u);
        EXPECT_NEAR((v[0] - c.vertex0).length(), 0.0f, 1e-5f) << c.amount;
        // Vertex 3 follows vertex 0 in x and z; its y of 1.5 does not depend on the amount.
        EXPECT_NEAR((v[3] - osg::Vec3(c.vertex0.x(), 1.5f, c.vertex0.z())).length(), 0.0f, 1e-5f);
        EXPECT_NEAR((v[14] - c.vertex14).length(), 0.0f, 1e-5f);
        const auto& t = *static_cast<const osg::Vec2Array*>(geometry->getTexCoordArray(0));
        // Texture coordinates are the position shifted by 29 in x and 1 in y, then divided by 30.
        // For vertex 2 that gives 1 / 30, about 0.033, and 0.5 / 30, about 0.017.
        EXPECT_NEAR(t[2].x(), (30.0f - 29.0f) / 30.0f, 1e-6f);
        EXPECT_NEAR(t[2].y(), (1.5f - 1.0f) / 30.0f, 1e-6f);
        ASSERT_EQ(geometry->getNumPrimitiveSets(), 10u);
        const auto* fifth = dynamic_cast<const osg::DrawElementsUInt*>(geometry->getPrimitiveSet(4));
        ASSERT_NE(fifth, nullptr);
        EXPECT_EQ(fifth->getMode(), GL_POLYGON);
        // The order of the indices is compared too, because it decides which way the polygon
        // faces.
        EXPECT_EQ(std::vector<unsigned int>(fifth->begin(), fifth->end()),
                  (std::vector<unsigned int>{8, 4, 13, 12, 6}));

        const osg::StateSet* state = geode->getStateSet();
        EXPECT_EQ(state->getTextureAttribute(1, osg::StateAttribute::TEXTURE), silt.get());
        EXPECT_EQ(state->getAttribute(osg::StateAttribute::PROGRAM), program.get());
        // PROTECTED keeps an OVERRIDE higher in the graph, such as the wireframe style's, from
        // switching lighting back on.
        EXPECT_EQ(state->getMode(GL_LIGHTING), osg::StateAttribute::OFF | osg::StateAttribute::PROTECTED);
        const auto* env =
            dynamic_cast<const osg::TexEnv*>(state->getTextureAttribute(2, osg::StateAttribute::TEXENV));
        ASSERT_NE(env, nullptr);
        EXPECT_EQ(env->getMode(), osg::TexEnv::DECAL);
        float water = 0;
        // Starts at a value that cannot pass, so a uniform that fails to deliver one is noticed.
        // The sampler must name unit 2, the one after silt's unit 1.
        int sandUnit = -1;
        state->getUniform("waterVolumePercentage")->get(water);
        state->getUniform("SandTex")->get(sandUnit);
        EXPECT_FLOAT_EQ(water, 0.4f);
        EXPECT_EQ(sandUnit, 2);
    }
    // With nothing to show, the result is a bare node without children or state, and the null
    // textures and program are accepted.
    for (double none : {0.0, -1.0})
    {
        osg::ref_ptr<osg::Node> bare = GetDirt(none, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, 0);
        EXPECT_EQ(bare->asGroup(), nullptr);
        EXPECT_EQ(bare->getStateSet(), nullptr);
    }
}

TEST(SceneHelpers, FindNamedPATTakesOnlyTheFirstMatch)
{
    osg::ref_ptr<osg::Group> root = new osg::Group;
    osg::ref_ptr<osg::Group> plain = new osg::Group;
    plain->setName("boom");
    osg::ref_ptr<osg::PositionAttitudeTransform> pat = new osg::PositionAttitudeTransform;
    pat->setName("boom");
    root->addChild(plain);
    root->addChild(pat);
    // The search stops at the first node with the name, whatever its type. The plain group comes
    // first, so the result is null even though a matching transform follows; once the group is
    // renamed, the transform is found.
    EXPECT_EQ(findNamedPAT(root.get(), "boom"), nullptr);
    plain->setName("other");
    EXPECT_EQ(findNamedPAT(root.get(), "boom"), pat.get());
    EXPECT_EQ(findNamedPAT(nullptr, "boom"), nullptr);
}

TEST(SceneHelpers, ExportNodeWritesTheNamedNodeOrTheGroup)
{
    ScratchDirectory scratch;
    osg::ref_ptr<osg::Group> root = new osg::Group;
    root->setName("root");
    osg::ref_ptr<osg::Geode> wheel = test::makeQuadGeode(osg::Vec3());
    wheel->setName("wheel");
    root->addChild(wheel);

    // The output names carry no extension; the files read back below show that .osg is added. A
    // node name that is not found writes no file.
    exportNode(root.get(), "", "whole");
    exportNode(root.get(), "wheel", "part");
    exportNode(root.get(), "missing", "nothing");
    osg::ref_ptr<osg::Node> whole = osgDB::readRefNodeFile("whole.osg");
    osg::ref_ptr<osg::Node> part = osgDB::readRefNodeFile("part.osg");
    ASSERT_TRUE(whole && part);
    EXPECT_EQ(whole->getName(), "root");
    EXPECT_EQ(part->getName(), "wheel");
    EXPECT_FALSE(std::filesystem::exists("nothing.osg"));
}

TEST(SceneHelpers, ReloadShaderReplacesEveryShaderOrWarnsAndKeepsThem)
{
    ScratchDirectory scratch;
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the shader is loaded.
    std::ofstream("dirt.frag") << "void main() { gl_FragColor = vec4(1.0); }\n";
    // Put in front so that this directory is searched before the list's other entries.
    osgDB::Registry::instance()->getDataFilePathList().push_front(scratch.path().string());

    osg::ref_ptr<osg::Program> program = new osg::Program;
    program->addShader(new osg::Shader(osg::Shader::VERTEX, "void main() {}"));
    program->addShader(new osg::Shader(osg::Shader::FRAGMENT, "void main() {}"));
    // Both old shaders go, the vertex shader included, although only a fragment shader is loaded:
    // two become one.
    reloadShader("dirt.frag", osg::Shader::FRAGMENT, program);
    ASSERT_EQ(program->getNumShaders(), 1u);
    EXPECT_EQ(program->getShader(0)->getType(), osg::Shader::FRAGMENT);
    EXPECT_EQ(program->getShader(0)->getShaderSource(), "void main() { gl_FragColor = vec4(1.0); }\n");

    LogCapture log({"sceneutils"});
    // The file is looked up before anything is removed, so a failed reload leaves the working
    // shader in place.
    reloadShader("missing.vert", osg::Shader::VERTEX, program);
    EXPECT_EQ(program->getNumShaders(), 1u);
    const auto warnings = log.messages("sceneutils", quorvis::logging::LEVEL_WARN);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "Failed to load fragment shader: missing.vert");

    // A missing file still yields a program, only without shaders, so the result can be used
    // without a null check.
    EXPECT_EQ(loadShader("missing.vert", osg::Shader::VERTEX)->getNumShaders(), 0u);
    EXPECT_EQ(loadShader("dirt.frag", osg::Shader::FRAGMENT)->getNumShaders(), 1u);
    osgDB::Registry::instance()->getDataFilePathList().pop_front();
}

TEST(SceneHelpers, MakeWireframeOverridesStyle)
{
    osg::ref_ptr<osg::StateSet> state = new osg::StateSet;
    const osg::Vec4f colour(0.2f, 0.4f, 0.6f, 1.0f);
    // The 3.0 goes into both factor and units of the polygon offset; the line width is 2
    // regardless.
    makeWireframe(state.get(), colour, 3.0f);
    const auto onOverride = osg::StateAttribute::ON | osg::StateAttribute::OVERRIDE;

    const auto* offset =
        dynamic_cast<const osg::PolygonOffset*>(state->getAttribute(osg::StateAttribute::POLYGONOFFSET));
    ASSERT_NE(offset, nullptr);
    EXPECT_FLOAT_EQ(offset->getFactor(), 3.0f);
    EXPECT_FLOAT_EQ(offset->getUnits(), 3.0f);
    EXPECT_EQ(state->getMode(GL_POLYGON_OFFSET_FILL), onOverride);
    const auto* material =
        dynamic_cast<const osg::Material*>(state->getAttribute(osg::StateAttribute::MATERIAL));
    ASSERT_NE(material, nullptr);
    // The colour is emissive and the diffuse part black, so lines look the same under any light.
    // That needs lighting on, and colour mode OFF so that vertex colours do not replace the
    // material.
    EXPECT_EQ(material->getEmission(osg::Material::BACK), colour);
    EXPECT_EQ(material->getDiffuse(osg::Material::FRONT), osg::Vec4(0, 0, 0, 1));
    EXPECT_EQ(material->getColorMode(), osg::Material::OFF);
    const auto* width =
        dynamic_cast<const osg::LineWidth*>(state->getAttribute(osg::StateAttribute::LINEWIDTH));
    ASSERT_NE(width, nullptr);
    EXPECT_FLOAT_EQ(width->getWidth(), 2.0f);
    EXPECT_EQ(state->getMode(GL_LIGHTING), onOverride);
    EXPECT_EQ(state->getTextureMode(0, GL_TEXTURE_2D),
              osg::StateAttribute::OFF | osg::StateAttribute::OVERRIDE);
    const auto* mode =
        dynamic_cast<const osg::PolygonMode*>(state->getAttribute(osg::StateAttribute::POLYGONMODE));
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->getMode(osg::PolygonMode::FRONT), osg::PolygonMode::LINE);
    // The attribute alone does not tell how it was set; the pair also holds the override flag,
    // which lets the style win over state further down the graph.
    EXPECT_TRUE(state->getAttributePair(osg::StateAttribute::POLYGONMODE)->second &
                osg::StateAttribute::OVERRIDE);
}

TEST(SceneHelpers, CoordinateAxesAreThreeColouredLinesWithFogPrograms)
{
    osg::ref_ptr<osg::Group> axes = createCoordinateSystemGeometry(2.0f);
    const osg::Geode* geode = axes->getChild(0)->asGeode();
    ASSERT_NE(geode, nullptr);
    ASSERT_EQ(geode->getNumDrawables(), 1u);
    const osg::Geometry* lines = geode->getDrawable(0)->asGeometry();
    const auto& v = *static_cast<const osg::Vec3Array*>(lines->getVertexArray());
    const auto& c = *static_cast<const osg::Vec4Array*>(lines->getColorArray());
    // Two vertices per axis, the tip first and the origin second: 0 and 1 for x, 2 and 3 for y, 4
    // and 5 for z. Colours follow the same indices, so 2 is green and 5 is blue.
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0], osg::Vec3(2, 0, 0));
    EXPECT_EQ(v[1], osg::Vec3(0, 0, 0));
    EXPECT_EQ(v[4], osg::Vec3(0, 0, 2));
    EXPECT_EQ(c[2], osg::Vec4(0, 1, 0, 1));
    EXPECT_EQ(c[5], osg::Vec4(0, 0, 1, 1));
    // The program sits on the drawable's own state set, not on the geode's.
    const auto* program =
        dynamic_cast<const osg::Program*>(lines->getStateSet()->getAttribute(osg::StateAttribute::PROGRAM));
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->getName(), "shader_t_fog");
}

TEST(SceneHelpers, RockIsPlacedEvenWithoutItsModel)
{
    osg::ref_ptr<osg::PositionAttitudeTransform> rock = addRock();
    // The position is set whether or not the model loads.
    EXPECT_EQ(rock->getPosition(), osg::Vec3d(46.406150817871094, 15, 6));
    EXPECT_EQ(rock->getNumChildren(), 0u); // no "rock.osg" on the data path here
}
