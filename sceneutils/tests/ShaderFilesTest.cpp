// Saving and reloading generated sources. A program of its own, so that the process-wide cache holds only
// what these tests put there.
#include "sceneutils/GlslSource.h"
#include "sceneutils/ShaderGenerator.h"
#include "sceneutils/tests/SceneFixtures.h"
#include "sceneutils/tests/ScratchDirectory.h"

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Texture2D>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace quorvis::sceneutils;
using quorvis::sceneutils::test::readFile;
using quorvis::sceneutils::test::ScratchDirectory;

namespace
{

osg::ref_ptr<osg::Geode> texturedGeode(unsigned int unit)
{
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(new osg::Geometry);
    geode->getOrCreateStateSet()->setTextureAttributeAndModes(unit, new osg::Texture2D);
    return geode;
}

const osg::Program* programOf(osg::Node& node)
{
    return dynamic_cast<const osg::Program*>(node.getStateSet()->getAttribute(osg::StateAttribute::PROGRAM));
}

// Looks the shader up by type, so that callers need not know its position in the program. The
// result is null if the program has no shader of that type.
const osg::Shader* shaderOfType(const osg::Program& program, osg::Shader::Type type)
{
    for (unsigned int i = 0; i < program.getNumShaders(); ++i)
        if (program.getShader(i)->getType() == type)
            return program.getShader(i);
    return nullptr;
}

} // namespace

TEST(ShaderFiles, NewKeysAreSavedOnceAndReloadedFromTheirFiles)
{
    ScratchDirectory scratch;
    ShaderGenerator& generator = *ShaderGenerator::instance();

    generator.reloadSavedShaders(); // saving off: nothing happens, even with files around
    generator.setSavingShaders(true);
    osg::ref_ptr<osg::Geode> first = texturedGeode(3);
    // The flags are shadows, lighting, normal mapping and fog, in that order. With a texture on
    // unit 3, lighting and fog give the key shader_t3_lighting_fog.
    generator.process(first.get(), false, true, false, true);
    const std::string key = "shader_t3_lighting_fog";
    ASSERT_EQ(programOf(*first)->getName(), key);
    // A state filled in by hand with the same features as the processed scene. The saved files
    // must match the sources composed from it exactly.
    ShaderState state;
    state.textureUnits = {3};
    state.lighting = state.fog = true;
    EXPECT_EQ(readFile(key + ".vert"), composeVertexSource(state));
    EXPECT_EQ(readFile(key + ".frag"), composeFragmentSource(state));
    // The fragment shader comes first in the program.
    EXPECT_EQ(programOf(*first)->getShader(0)->getType(), osg::Shader::FRAGMENT);

    // With the file gone, a second scene with the same key shows two things at once: the program
    // is shared by pointer, and the file does not come back. The missing file also sets up the
    // read error checked further down.
    std::filesystem::remove(key + ".vert");
    osg::ref_ptr<osg::Geode> second = texturedGeode(3);
    generator.process(second.get(), false, true, false, true);
    EXPECT_EQ(programOf(*second), programOf(*first));
    EXPECT_FALSE(std::filesystem::exists(key + ".vert")); // a known key writes nothing

    // One file is edited while its partner is missing, so a single reload covers both outcomes.
    // The fragment shader takes the new text; the vertex shader is reported on stderr and keeps
    // the source it had.
    std::ofstream(key + ".frag") << "// edited\n";
    testing::internal::CaptureStderr();
    generator.reloadSavedShaders();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("Error reading " + key + ".vert\n"), std::string::npos);
    EXPECT_EQ(shaderOfType(*programOf(*first), osg::Shader::FRAGMENT)->getShaderSource(), "// edited\n");
    EXPECT_EQ(shaderOfType(*programOf(*first), osg::Shader::VERTEX)->getShaderSource(),
              composeVertexSource(state));

    // With saving off again, the reload must not read the files. The fragment shader therefore
    // still holds the first edit and not the second one.
    generator.setSavingShaders(false);
    std::ofstream(key + ".frag") << "// edited again\n";
    generator.reloadSavedShaders();
    EXPECT_EQ(shaderOfType(*programOf(*first), osg::Shader::FRAGMENT)->getShaderSource(), "// edited\n");
}
