/*
 * Runs small scenes through the process-wide ShaderGenerator and examines the state sets it leaves
 * behind, without drawing anything. The name of the attached program is its key, so comparing
 * names checks which features were recognised, while comparing pointers checks that equal keys
 * share a program. Sampler uniforms show which texture units the program was told to read. The
 * generator outlives the single test, so tests that configure a shadow unit set it back to -1
 * afterwards.
 */
#include "sceneutils/ShaderGenerator.h"
#include "logging/testing/LogCapture.h"

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Group>
#include <osg/Material>
#include <osg/PointSprite>
#include <osg/Texture2D>
#include <osg/Uniform>
#include <osgText/Text>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

using quorvis::logging::testing::LogCapture;
using quorvis::sceneutils::ShaderGenerator;

namespace
{

ShaderGenerator& generator()
{
    return *ShaderGenerator::instance();
}

// Gives a readable placeholder when the state set or the program is absent, so a failed comparison
// says which of the two was missing instead of crashing.
std::string programName(const osg::StateSet* stateSet)
{
    if (!stateSet)
        return "<no state set>";
    auto* program = dynamic_cast<const osg::Program*>(stateSet->getAttribute(osg::StateAttribute::PROGRAM));
    return program ? program->getName() : "<no program>";
}

// Needs a state set that is not null, unlike programName. The pointer it returns is compared to
// tell a shared program from an equal one built twice.
const osg::Program* programOf(const osg::StateSet* stateSet)
{
    return dynamic_cast<const osg::Program*>(stateSet->getAttribute(osg::StateAttribute::PROGRAM));
}

// Returns -100 when the uniform is absent or can't be read as an integer. No texture unit has that
// number, so a missing sampler can't pass for unit 0.
int uniformValue(const osg::StateSet* stateSet, const std::string& name)
{
    const osg::Uniform* uniform = stateSet->getUniform(name);
    int value = -100;
    if (uniform)
        uniform->get(value);
    return value;
}

// Each unit gets a texture object of its own. The images stay empty, because the tests look at
// which units are occupied and not at any texels.
void addTextures(osg::StateSet* stateSet, std::initializer_list<unsigned int> units)
{
    for (unsigned int unit : units)
        stateSet->setTextureAttributeAndModes(unit, new osg::Texture2D);
}

// group -> geode -> geometry with its own state set; the drawable's state set is the one examined.
struct Scene
{
    osg::ref_ptr<osg::Group> root = new osg::Group;
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    // Neither the group, the geode nor the geometry has a state set at this point. Where a test
    // puts state decides which nodes are candidates for a program.
    Scene()
    {
        root->addChild(geode);
        geode->addDrawable(geometry);
    }
    // Creates the state set on first use. Calling it for that effect alone gives the geometry an
    // empty state set, which is enough for it to receive a program of its own.
    osg::StateSet* drawableState() { return geometry->getOrCreateStateSet(); }
};

// One row of the key table: how to build the scene, the feature flags for the run, and what must
// come out. baseUnits lists the units that get a BaseTexture sampler, which can be fewer than the
// units that hold textures.
struct KeyCase
{
    const char* name;
    std::function<void(Scene&)> build;
    bool shadows, lighting, normalMapping, fog;
    const char* expectedKey;
    std::vector<int> baseUnits;
};

class ShaderKeyTest : public ::testing::TestWithParam<KeyCase>
{
};

} // namespace

TEST_P(ShaderKeyTest, DrawableStateGetsKeyedProgramAndSamplers)
{
    const KeyCase& c = GetParam();
    Scene scene;
    c.build(scene);
    // Unit 7 is configured for every row, also those that run without shadows. Their expected keys
    // then prove that the configured unit is ignored while the flag is off.
    generator().setShadowTex(7);
    generator().process(scene.root.get(), c.shadows, c.lighting, c.normalMapping, c.fog);
    // Restored at once, before any expectation, because the setting lives in the shared generator
    // and would carry over into later tests.
    generator().setShadowTex(-1);

    osg::StateSet* stateSet = scene.geometry->getStateSet();
    EXPECT_EQ(programName(stateSet), c.expectedKey);
    for (int unit : c.baseUnits)
        EXPECT_EQ(uniformValue(stateSet, "BaseTexture" + std::to_string(unit)), unit) << unit;
    // The opposite check: units outside baseUnits must have no BaseTexture sampler. The range
    // includes unit 7, so a shadow texture mistaken for a base texture is caught too.
    for (int unit = 0; unit < 8; ++unit)
    {
        if (std::find(c.baseUnits.begin(), c.baseUnits.end(), unit) == c.baseUnits.end())
        {
            EXPECT_EQ(stateSet->getUniform("BaseTexture" + std::to_string(unit)), nullptr) << unit;
        }
    }
    EXPECT_EQ(stateSet->getUniform("ShadowMapTex") != nullptr, c.shadows);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ShaderKeyTest,
    ::testing::Values(
        KeyCase{"units01LightingFog",
                [](Scene& s) {
                    addTextures(s.drawableState(), {0, 1});
                },
                false,
                true,
                false,
                true,
                "shader_t01_lighting_fog",
                {0, 1}},
        KeyCase{"inheritedUnitFromGeode",
                [](Scene& s)
                {
                    // The texture sits on the geode and the drawable's own state set is empty, so
                    // the 2 in the key can come only from inherited state.
                    addTextures(s.geode->getOrCreateStateSet(), {2});
                    s.drawableState();
                },
                false,
                false,
                false,
                false,
                "shader_t2",
                {2}},
        KeyCase{"normalMapExcludedFromBaseUnits",
                [](Scene& s)
                {
                    // Both units hold textures, but the uniform claims unit 3 as the normal map.
                    // The key becomes t0 followed by nm3, and not t03.
                    addTextures(s.drawableState(), {0, 3});
                    s.drawableState()->addUniform(new osg::Uniform("NormalMapTex", 3));
                },
                false,
                true,
                true,
                false,
                "shader_t0_nm3_lighting",
                {0}},
        KeyCase{"normalMapExcludedEvenWithoutNormalMapping",
                [](Scene& s)
                {
                    addTextures(s.drawableState(), {0, 3});
                    // The same unit number given through a sampler-typed uniform instead of an int
                    // one. Unit 3 stays out of the base units even though normal mapping is off
                    // and the key has no nm part.
                    s.drawableState()->addUniform(new osg::Uniform(osg::Uniform::SAMPLER_2D, "NormalMapTex"));
                    s.drawableState()->getUniform("NormalMapTex")->set(3);
                },
                false,
                true,
                false,
                false,
                "shader_t0_lighting",
                {0}},
        KeyCase{"normalMapNamedOnParent",
                [](Scene& s)
                {
                    addTextures(s.geode->getOrCreateStateSet(), {0, 1});
                    s.geode->getStateSet()->addUniform(new osg::Uniform("NormalMapTex", 1));
                    // The material gives the drawable a state set without textures. Both units and
                    // the name of the normal map must then be found on the geode above it.
                    s.drawableState()->setAttribute(new osg::Material);
                },
                false,
                true,
                true,
                true,
                "shader_t0_nm1_lighting_fog",
                {0}},
        KeyCase{"specularShadowOverlay",
                [](Scene& s)
                {
                    // Of the four textures, 5 is claimed by SpecMapTex, 6 by OverlayTex on the
                    // root and 7 by the configured shadow unit, which leaves 0 as the only base
                    // unit. The expected key also fixes the order of the parts: sm, shadow,
                    // overlay, then lighting.
                    addTextures(s.drawableState(), {0, 5, 6, 7});
                    s.drawableState()->addUniform(new osg::Uniform("SpecMapTex", 5));
                    s.root->getOrCreateStateSet()->addUniform(new osg::Uniform("OverlayTex", 6));
                },
                true,
                true,
                false,
                false,
                "shader_t0_sm5_shadow7_overlay6_lighting",
                {0}},
        KeyCase{"shadowsOffIgnoresConfiguredUnit",
                [](Scene& s) { addTextures(s.drawableState(), {0}); },
                false,
                false,
                false,
                true,
                "shader_t0_fog",
                {0}},
        KeyCase{"sunUniformsOnlyCountWithLighting",
                [](Scene& s)
                {
                    addTextures(s.drawableState(), {0});
                    // The presence of the uniform is what counts: its value is all zeros, and the
                    // key still gains the sun part.
                    s.root->getOrCreateStateSet()->addUniform(new osg::Uniform("SunAmbient", osg::Vec4()));
                },
                false,
                true,
                false,
                false,
                "shader_t0_lighting_sun",
                {0}},
        KeyCase{"sunWithoutLighting",
                [](Scene& s)
                {
                    addTextures(s.drawableState(), {1});
                    s.root->getOrCreateStateSet()->addUniform(new osg::Uniform("SunAmbient", osg::Vec4()));
                },
                false,
                false,
                false,
                true,
                "shader_t1_fog",
                {1}},
        KeyCase{"pointSprite",
                [](Scene& s)
                {
                    addTextures(s.drawableState(), {0});
                    // A point sprite is a different attribute type from a texture, so both can sit
                    // on unit 0. The sprite adds the ps part, and unit 0 remains a base unit.
                    s.drawableState()->setTextureAttributeAndModes(0, new osg::PointSprite);
                },
                false,
                false,
                false,
                true,
                "shader_t0_fog_ps",
                {0}}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// No texture is put on any unit here, yet the key names unit 0 and the sampler points to it. Being
// a text drawable is enough for that.
TEST(ShaderGenerator, TextDrawableUsesUnitZeroAndVertexColour)
{
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    osg::ref_ptr<osgText::Text> text = new osgText::Text;
    text->setText("label");
    text->getOrCreateStateSet();
    geode->addDrawable(text);
    generator().process(geode.get(), false, false, false, true);
    EXPECT_EQ(programName(text->getStateSet()), "shader_t0_fog_text");
    EXPECT_EQ(uniformValue(text->getStateSet(), "BaseTexture0"), 0);
}

// Two texts that start with the same state set are processed with different flags. Writing into
// the shared set would let the second run overwrite the first text's program, so each text must
// end up with a state set of its own.
TEST(ShaderGenerator, TextsOfOneFontKeepTheirOwnFeatures)
{
    osg::ref_ptr<osgText::Font> font = osgText::Font::getDefaultFont();
    osg::ref_ptr<osg::Geode> foggy = new osg::Geode, clear = new osg::Geode;
    osg::ref_ptr<osgText::Text> foggyText = new osgText::Text, clearText = new osgText::Text;
    for (osgText::Text* text : {foggyText.get(), clearText.get()})
    {
        text->setFont(font);
        text->setText("label");
    }
    foggy->addDrawable(foggyText);
    clear->addDrawable(clearText);
    ASSERT_NE(foggyText->getStateSet(), nullptr);
    ASSERT_EQ(foggyText->getStateSet(), clearText->getStateSet()); // osgText shares one per font
    // Held by a counted reference, so that the font's set can still be examined after both texts
    // have moved to other state sets.
    const osg::ref_ptr<osg::StateSet> shared = foggyText->getStateSet();
    const std::string fontProgram = programName(shared.get()); // osgText's own

    generator().process(foggy.get(), false, false, false, true);
    // The second text has not been processed yet, so it must still show the font's program after
    // the run on the first one.
    EXPECT_EQ(programName(clearText->getStateSet()), fontProgram);
    generator().process(clear.get(), false, false, false, false);

    EXPECT_EQ(programName(foggyText->getStateSet()), "shader_t0_fog_text");
    EXPECT_EQ(programName(clearText->getStateSet()), "shader_t0_text");
    // The font's state set, and so a text made later from the font, stays as osgText made it.
    EXPECT_EQ(programName(shared.get()), fontProgram);
    EXPECT_EQ(shared->getUniform("BaseTexture0"), nullptr);
    // Created after both runs, this text takes its state from the font and shows whether anything
    // leaked into it.
    osg::ref_ptr<osgText::Text> later = new osgText::Text;
    later->setFont(font);
    later->setText("label");
    EXPECT_EQ(programName(later->getStateSet()), fontProgram);
}

// With no state set anywhere in the subgraph, the program goes on the top node and the children
// inherit it. The key has no digits after the t because no base texture exists, and the shadow
// unit still appears as shadow4.
TEST(ShaderGenerator, SubgraphWithoutStateGetsOneProgramOnTop)
{
    Scene scene;
    generator().setShadowTex(4);
    generator().process(scene.root.get(), true, false, false, true);
    generator().setShadowTex(-1);
    EXPECT_EQ(programName(scene.root->getStateSet()), "shader_t_shadow4_fog");
    EXPECT_EQ(uniformValue(scene.root->getStateSet(), "ShadowMapTex"), 4);
    EXPECT_EQ(scene.geode->getStateSet(), nullptr);
    EXPECT_EQ(scene.geometry->getStateSet(), nullptr);
}

// A run without shadows must not lose the configured unit. The first key is a bare shader_t, and
// the second run finds unit 6 again without another call to setShadowTex.
TEST(ShaderGenerator, ShadowUnitIsRestoredAfterARunWithoutShadows)
{
    Scene first;
    generator().setShadowTex(6);
    generator().process(first.root.get(), false, false, false, false);
    EXPECT_EQ(programName(first.root->getStateSet()), "shader_t");
    EXPECT_EQ(first.root->getStateSet()->getUniform("ShadowMapTex"), nullptr);
    Scene second;
    generator().process(second.root.get(), true, false, false, false);
    generator().setShadowTex(-1);
    EXPECT_EQ(programName(second.root->getStateSet()), "shader_t_shadow6");
}

// The same features are reached in two ways: a has the texture on the drawable itself, b inherits
// it from the geode. The drawables and b's geode must all point to one program.
TEST(ShaderGenerator, SameKeySharesOneProgramAndRerunChangesNothing)
{
    Scene a, b;
    addTextures(a.drawableState(), {0});
    addTextures(b.geode->getOrCreateStateSet(), {0});
    b.drawableState();
    generator().process(a.root.get(), false, true, true, true);
    generator().process(b.root.get(), false, true, true, true);
    ASSERT_NE(programOf(a.geometry->getStateSet()), nullptr);
    EXPECT_EQ(programOf(a.geometry->getStateSet()), programOf(b.geometry->getStateSet()));
    EXPECT_EQ(programOf(b.geode->getStateSet()), programOf(b.geometry->getStateSet()));

    // The pointer and the count are taken before the second run. An equal pointer afterwards shows
    // that the sampler was kept and not replaced by a new one of the same value.
    const osg::Uniform* sampler = a.geometry->getStateSet()->getUniform("BaseTexture0");
    const std::size_t uniformCount = a.geometry->getStateSet()->getUniformList().size();
    generator().process(a.root.get(), false, true, true, true);
    EXPECT_EQ(a.geometry->getStateSet()->getUniform("BaseTexture0"), sampler);
    EXPECT_EQ(a.geometry->getStateSet()->getUniformList().size(), uniformCount);
}

// State accumulates downwards: the geode has unit 0 and gets t0, while the drawable adds unit 1 to
// it and gets t01. The bare geometry must not be given a state set, since it already inherits the
// geode's program.
TEST(ShaderGenerator, GeodeAndEachDrawableStateGetTheirOwnPrograms)
{
    Scene scene;
    addTextures(scene.geode->getOrCreateStateSet(), {0});
    addTextures(scene.drawableState(), {1});
    osg::ref_ptr<osg::Geometry> bare = new osg::Geometry;
    scene.geode->addDrawable(bare);
    generator().process(scene.root.get(), false, false, false, false);
    EXPECT_EQ(programName(scene.geode->getStateSet()), "shader_t0");
    EXPECT_EQ(programName(scene.geometry->getStateSet()), "shader_t01");
    EXPECT_EQ(bare->getStateSet(), nullptr);
}

// Here the drawable is a direct child of a group, with no geode between them, and its state set
// must be visited all the same.
TEST(ShaderGenerator, DrawableDirectlyUnderGroupIsHandled)
{
    osg::ref_ptr<osg::Group> root = new osg::Group;
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    addTextures(geometry->getOrCreateStateSet(), {3});
    root->addChild(geometry);
    generator().process(root.get(), false, false, false, false);
    EXPECT_EQ(programName(geometry->getStateSet()), "shader_t3");
}

// The model is never added to attachPoint; passing that node is what supplies the state above the
// model. attachPoint itself has no state set, so the search has to continue up to sceneRoot. Unit
// 2 is claimed by the overlay there, so it gets no BaseTexture sampler.
TEST(ShaderGenerator, TopNodeKeyIncludesStateInheritedFromRootGroup)
{
    osg::ref_ptr<osg::Group> sceneRoot = new osg::Group;
    osg::ref_ptr<osg::Group> attachPoint = new osg::Group;
    sceneRoot->addChild(attachPoint);
    addTextures(sceneRoot->getOrCreateStateSet(), {0});
    sceneRoot->getStateSet()->addUniform(new osg::Uniform("OverlayTex", 2));
    addTextures(sceneRoot->getStateSet(), {2});

    Scene model; // no state sets of its own
    generator().process(model.root.get(), attachPoint.get(), false, false, false, true);
    EXPECT_EQ(programName(model.root->getStateSet()), "shader_t0_overlay2_fog");
    EXPECT_EQ(uniformValue(model.root->getStateSet(), "BaseTexture0"), 0);
    EXPECT_EQ(model.root->getStateSet()->getUniform("BaseTexture2"), nullptr);
}

// A colour replaced by the vertex colour says nothing about its counterpart, which may have been
// left black. In AMBIENT mode a black diffuse turns white, in DIFFUSE mode a black ambient does,
// and with OFF both do. The remaining two modes in the table leave the material as it was.
TEST(ShaderGenerator, MaterialFixUpWhitensOnlyOpaqueBlackCounterparts)
{
    const osg::Vec4 black(0, 0, 0, 1), halfBlack(0, 0, 0, 0.5f), white(1, 1, 1, 1), grey(0.5f, 0.5f, 0.5f, 1);
    struct Case
    {
        osg::Material::ColorMode mode;
        osg::Vec4 ambient, diffuse, expectedAmbient, expectedDiffuse;
    };
    // The halfBlack rows pin down the test for black: (0, 0, 0, 0.5) has alpha 0.5 and is left
    // alone, where (0, 0, 0, 1) in the same place becomes white. Grey is kept as well.
    const Case cases[] = {
        {osg::Material::AMBIENT, black, black, black, white},
        {osg::Material::AMBIENT, grey, halfBlack, grey, halfBlack},
        {osg::Material::DIFFUSE, black, black, white, black},
        {osg::Material::OFF, black, black, white, white},
        {osg::Material::OFF, grey, halfBlack, grey, halfBlack},
        {osg::Material::SPECULAR, black, black, black, black},
        {osg::Material::AMBIENT_AND_DIFFUSE, black, black, black, black},
    };
    for (const Case& c : cases)
    {
        Scene scene;
        // The generator changes the material in place, so every row needs a fresh one. The local
        // pointer sees the change because the state set refers to the same object.
        osg::ref_ptr<osg::Material> material = new osg::Material;
        material->setColorMode(c.mode);
        material->setAmbient(osg::Material::FRONT_AND_BACK, c.ambient);
        material->setDiffuse(osg::Material::FRONT_AND_BACK, c.diffuse);
        scene.geode->getOrCreateStateSet()->setAttribute(material);
        generator().process(scene.root.get(), false, true, false, false);
        EXPECT_EQ(material->getAmbient(osg::Material::FRONT), c.expectedAmbient) << c.mode;
        EXPECT_EQ(material->getDiffuse(osg::Material::FRONT), c.expectedDiffuse) << c.mode;
    }
}

// Unit numbers are joined without a separator, so units 0 and 12 would spell t012, the same key as
// units 0, 1 and 2. The scene with unit 12 must get no program, while the one with the low units
// still gets its own under that name.
TEST(ShaderGenerator, InexpressibleStatesGetNoProgramAndOneWarning)
{
    LogCapture log({"sceneutils"}, quorvis::logging::LEVEL_DEBUG);
    Scene highUnit;
    addTextures(highUnit.drawableState(), {0, 12});
    // Has the same units as the scene before it, so processing it must not add a second warning.
    Scene alsoHighUnit;
    addTextures(alsoHighUnit.drawableState(), {0, 12});
    Scene lowUnits;
    addTextures(lowUnits.drawableState(), {0, 1, 2});
    Scene spriteWithoutUnitZero;
    // A point sprite on unit 1 with nothing on unit 0 is the second kind of state that gets no
    // program.
    addTextures(spriteWithoutUnitZero.drawableState(), {1});
    spriteWithoutUnitZero.drawableState()->setTextureAttributeAndModes(1, new osg::PointSprite);
    for (Scene* s : {&highUnit, &alsoHighUnit, &lowUnits, &spriteWithoutUnitZero})
        generator().process(s->root.get(), false, false, false, false);

    EXPECT_EQ(programName(highUnit.geometry->getStateSet()), "<no program>");
    EXPECT_EQ(highUnit.geometry->getStateSet()->getUniform("BaseTexture0"), nullptr);
    EXPECT_EQ(programName(lowUnits.geometry->getStateSet()), "shader_t012");
    EXPECT_EQ(programName(spriteWithoutUnitZero.geometry->getStateSet()), "<no program>");
    // Four scenes lead to two warnings, in the order of processing: one for the pair with unit 12
    // and one for the sprite. The count has to be asserted before the elements are indexed.
    const auto warnings = log.messages("sceneutils", quorvis::logging::LEVEL_WARN);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("shader_t012"), std::string::npos);
    EXPECT_NE(warnings[0].find("unit 12"), std::string::npos);
    EXPECT_NE(warnings[1].find("point sprite"), std::string::npos);
}

// The call must return normally and leave exactly one warning in the log.
TEST(ShaderGenerator, NullNodeIsRefusedWithAWarning)
{
    LogCapture log({"sceneutils"}, quorvis::logging::LEVEL_DEBUG);
    generator().process(nullptr, false, false, false, false);
    EXPECT_EQ(log.messages("sceneutils", quorvis::logging::LEVEL_WARN).size(), 1u);
}

TEST(ShaderGenerator, NonIntegerUnitUniformIsReportedAndIgnored)
{
    Scene scene;
    addTextures(scene.drawableState(), {0, 1});
    // A float can't name a texture unit, so the uniform is disregarded. Unit 1 then counts as an
    // ordinary base texture, and the key becomes t01 without an nm part although normal mapping is
    // on.
    scene.drawableState()->addUniform(new osg::Uniform("NormalMapTex", 1.5f));
    testing::internal::CaptureStderr();
    generator().process(scene.root.get(), false, true, true, false);
    const std::string err = testing::internal::GetCapturedStderr();
    // OSG adds a notice of its own before our three lines.
    EXPECT_THAT(err,
                ::testing::EndsWith("Unable to get the texture unit\ntype = float\nget num internal = 1\n"));
    EXPECT_EQ(programName(scene.geometry->getStateSet()), "shader_t01_lighting");
}

// Each thread works on its own scenes and its own key, for instance shader_t0_lighting_fog for
// thread 0 and shader_t1_fog for thread 1. What the threads share is the generator with its
// programs.
TEST(ShaderGenerator, RunsFromSeveralThreadsAreSerialised)
{
    constexpr int threadCount = 4, scenesPerThread = 25;
    std::vector<std::vector<Scene>> scenes(threadCount);
    for (std::vector<Scene>& own : scenes)
        own.resize(scenesPerThread); // each a scene of its own (copies would share nodes)
    // The scenes are built before any thread starts, so that the calls to process are the only
    // work done in parallel.
    for (int t = 0; t < threadCount; ++t)
        for (Scene& scene : scenes[t])
            addTextures(scene.drawableState(), {static_cast<unsigned int>(t)});
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (Scene& scene : scenes[t])
                    generator().process(scene.root.get(), false, t % 2 == 0, false, true);
            });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < threadCount; ++t)
    {
        const std::string key = "shader_t" + std::to_string(t) + (t % 2 == 0 ? "_lighting" : "") + "_fog";
        // The first scene's program is the reference for the other scenes of that thread. Equal
        // names alone would not reveal a program that was built twice for one key.
        const osg::Program* shared = programOf(scenes[t][0].geometry->getStateSet());
        for (Scene& scene : scenes[t])
        {
            EXPECT_EQ(programName(scene.geometry->getStateSet()), key);
            EXPECT_EQ(programOf(scene.geometry->getStateSet()), shared);
        }
    }
}
