/*
 * Walks a subgraph, works out which rendering features are in effect at each state set and
 * attaches a GLSL program that matches them. process locks the generator, stores the flags of the
 * run in members and seeds stateStack with the state above the node. apply then merges state
 * downwards, one stack entry per open group, and hands each state set to applyStateSet. That
 * derives a ShaderState, turns it into a key and fetches or generates the program for the key. The
 * flags and the stack therefore mean something only during a run, while programCache and
 * refusedKeys carry over from run to run.
 */
#include "sceneutils/ShaderGenerator.h"

#include "logging/Logger.h"
#include "sceneutils/GlslSource.h"

#include <OpenThreads/ScopedLock>
#include <osg/Drawable>
#include <osg/Geode>
#include <osg/Material>
#include <osg/PointSprite>
#include <osg/Texture>
#include <osg/Uniform>
#include <osgText/Text>

#include <fstream>
#include <iostream>
#include <sstream>

namespace quorvis
{
namespace sceneutils
{

QUORVIS_LOG_CATEGORY(shaderCategory, "sceneutils");

namespace
{

const osg::Vec4 opaqueBlack(0.0f, 0.0f, 0.0f, 1.0f);
const osg::Vec4 white(1.0f, 1.0f, 1.0f, 1.0f);

// The unit named by an integer uniform, −1 when absent; a uniform that holds no integer is reported.
int readUnit(const osg::Uniform* uniform, bool reportFailure)
{
    if (!uniform)
        return -1;
    // A uniform that holds −1 reads the same as an absent one.
    int unit = -1;
    if (uniform->get(unit))
        return unit;
    if (reportFailure)
        std::cerr << "Unable to get the texture unit\n"
                  << "type = " << osg::Uniform::getTypename(uniform->getType()) << "\n"
                  << "get num internal = " << uniform->getInternalArrayNumElements() << "\n";
    return -1;
}

void whitenIfBlack(osg::Material& material, bool ambient)
{
    // The comparison is exact and includes alpha: (0, 0, 0, 1) becomes white, but (0, 0, 0, 0.5)
    // or a very dark grey stays as it is.
    const osg::Material::Face face = osg::Material::FRONT_AND_BACK;
    if (ambient)
    {
        if (material.getAmbient(face) == opaqueBlack)
            material.setAmbient(face, white);
    }
    else if (material.getDiffuse(face) == opaqueBlack)
        material.setDiffuse(face, white);
}

// Colour-tracked materials with a black counterpart would draw black through the generated programs.
void fixMaterial(const osg::StateSet& accumulated)
{
    auto* material = dynamic_cast<osg::Material*>(
        const_cast<osg::StateAttribute*>(accumulated.getAttribute(osg::StateAttribute::MATERIAL)));
    if (!material)
        return;
    // The component that tracks the vertex colour is left alone and the other one is checked: in
    // DIFFUSE mode an ambient of (0, 0, 0, 1) becomes (1, 1, 1, 1). With tracking OFF both are
    // fixed values, so both are checked. Merging state sets shares attributes by pointer, so the
    // change reaches every user of the material.
    switch (material->getColorMode())
    {
    case osg::Material::AMBIENT:
        whitenIfBlack(*material, false);
        break;
    case osg::Material::DIFFUSE:
        whitenIfBlack(*material, true);
        break;
    case osg::Material::OFF:
        whitenIfBlack(*material, true);
        whitenIfBlack(*material, false);
        break;
    default:
        break;
    }
}

void writeFile(const std::string& name, const std::string& text)
{
    // A file that cannot be opened is skipped silently, so a read-only working directory does not
    // stop program generation.
    std::ofstream file(name, std::ios::out | std::ios::trunc);
    if (file)
        file << text;
}

} // namespace

// Whatever changes the generated source must show up in the key, or two different programs would
// share one cache entry. Base unit 0, normal map unit 1 with normal mapping on, shadow unit 5,
// lighting and sun uniforms give "shader_t0_nm1_shadow5_lighting_sun". Base units are joined
// without a separator, which is unambiguous for single digits only.
std::string makeShaderKey(const ShaderState& state)
{
    std::ostringstream key;
    key << "shader_t";
    for (int unit : state.textureUnits)
        key << unit;
    if (state.isNormalMapped())
        key << "_nm" << state.normalMapUnit;
    if (state.specularMapUnit != -1)
        key << "_sm" << state.specularMapUnit;
    if (state.shadowUnit != -1)
        key << "_shadow" << state.shadowUnit;
    if (state.overlayUnit != -1)
        key << "_overlay" << state.overlayUnit;
    if (state.lighting)
        key << "_lighting";
    // The sun uniforms change the lighting code, so they must not share a program with light source 0.
    if (state.lighting && state.sunUniforms)
        key << "_sun";
    if (state.fog)
        key << "_fog";
    if (state.text)
        key << "_text";
    if (state.pointSprite)
        key << "_ps";
    return key.str();
}

// C++ runs the initialiser of a local static once, even when threads race for the first call. All
// callers share this object's cache, saving flag and shadow unit.
ShaderGenerator* ShaderGenerator::instance()
{
    // Held by a reference of its own, so that a caller's ref_ptr can never delete it.
    static ShaderGenerator* const generator = []
    {
        auto* created = new ShaderGenerator(-1);
        created->ref();
        return created;
    }();
    return generator;
}

ShaderGenerator::ShaderGenerator(int shadowTextureUnit)
    : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN), shadowTextureUnit(shadowTextureUnit)
{
}

ShaderGenerator::~ShaderGenerator() = default;

void ShaderGenerator::process(osg::Node* node, bool useShadows, bool lighting, bool normalMapping, bool fog)
{
    process(node, nullptr, useShadows, lighting, normalMapping, fog);
}

void ShaderGenerator::process(osg::Node* node, osg::Group* rootGroup, bool useShadows, bool lighting,
                              bool normalMapping, bool fog)
{
    if (!node)
    {
        QUORVIS_LOG(shaderCategory, LEVEL_WARN, "ShaderGenerator::process called without a node");
        return;
    }
    OpenThreads::ScopedLock<OpenThreads::Mutex> lock(mutex);
    // A run without shadows sets the member to −1 for its duration and puts the configured unit
    // back at the end. With unit 5 configured, such a run works with −1, and the next run with
    // shadows finds 5 again.
    const int configuredShadowUnit = shadowTextureUnit;
    if (!useShadows)
        shadowTextureUnit = -1;
    this->lighting = lighting;
    this->normalMapping = normalMapping;
    this->fog = fog;

    osg::ref_ptr<osg::StateSet> rootState = new osg::StateSet;
    if (rootGroup)
    {
        // Each path runs from the top down to the group itself, so merging in this order lets
        // nearer state win over farther state, except where OVERRIDE says otherwise. With several
        // parents only the first path counts.
        const osg::NodePathList paths = rootGroup->getParentalNodePaths();
        if (!paths.empty())
            for (osg::Node* pathNode : paths.front())
                if (const osg::StateSet* stateSet = pathNode->getStateSet())
                    rootState->merge(*stateSet);
    }

    stateStack.push_back(rootState);
    node->accept(*this);
    stateStack.pop_back();

    // The top node always carries a program, even without state of its own. Its key includes the
    // inherited state: keyed on its own state alone it would drop the root group's textures and uniforms.
    osg::StateSet* own = node->getOrCreateStateSet();
    osg::ref_ptr<osg::StateSet> accumulated = new osg::StateSet(*rootState, osg::CopyOp::SHALLOW_COPY);
    accumulated->merge(*own);
    // If the traversal already gave this state set its program, the key matches the program's name
    // and the call returns early. Passing the drawable lets a text used as the top node take the
    // text branch.
    applyStateSet(own, accumulated.get(), node->asDrawable());

    shadowTextureUnit = configuredShadowUnit;
}

void ShaderGenerator::setSavingShaders(bool saving)
{
    savingShaders = saving;
}

void ShaderGenerator::setShadowTex(int unit)
{
    shadowTextureUnit = unit;
}

// Works only while saving is on. A cached program keyed "shader_t0_fog" is read from
// "shader_t0_fog.vert" and "shader_t0_fog.frag"; a shader whose file cannot be opened keeps its
// current source.
void ShaderGenerator::reloadSavedShaders()
{
    if (!savingShaders)
        return;
    for (auto& [key, program] : programCache)
    {
        for (unsigned int i = 0; i < program->getNumShaders(); ++i)
        {
            osg::Shader* shader = program->getShader(i);
            std::string fileName = key;
            if (shader->getType() == osg::Shader::VERTEX)
                fileName += ".vert";
            else if (shader->getType() == osg::Shader::FRAGMENT)
                fileName += ".frag";
            std::ifstream file(fileName);
            if (!file)
            {
                std::cerr << "Error reading " << fileName << "\n";
                continue;
            }
            std::ostringstream text;
            text << file.rdbuf();
            shader->setShaderSource(text.str());
        }
    }
}

void ShaderGenerator::apply(osg::Node& node)
{
    // Inherited state is only read, so a node without state of its own passes its parent's on uncopied.
    osg::ref_ptr<osg::StateSet> accumulated =
        stateStack.empty() ? osg::ref_ptr<osg::StateSet>(new osg::StateSet) : stateStack.back();

    // Drawables are nodes in this scene graph and may hang straight under a group.
    if (osg::Drawable* drawable = node.asDrawable())
    {
        applyDrawable(*drawable, *accumulated);
        return;
    }

    if (osg::StateSet* own = node.getStateSet())
    {
        osg::ref_ptr<osg::StateSet> inherited = accumulated;
        // A new set is needed because the inherited one is also the stack entry used by this
        // node's siblings; merging into it would leak this node's state to them. The node's own
        // state goes in last so that it wins.
        accumulated = new osg::StateSet;
        accumulated->merge(*inherited);
        accumulated->merge(*own);
        applyStateSet(own, accumulated.get(), nullptr);
    }

    // The drawables of a geode are handled here with the merged state in hand, so nothing is
    // pushed and the geode is not traversed.
    if (osg::Geode* geode = node.asGeode())
    {
        for (unsigned int i = 0; i < geode->getNumDrawables(); ++i)
            if (osg::Drawable* drawable = geode->getDrawable(i))
                applyDrawable(*drawable, *accumulated);
        return;
    }

    stateStack.push_back(accumulated);
    traverse(node);
    stateStack.pop_back();
}

void ShaderGenerator::applyDrawable(osg::Drawable& drawable, const osg::StateSet& inherited)
{
    // A drawable without a state set draws with the program of the nearest state set above it, so
    // it needs none of its own.
    osg::StateSet* own = drawable.getStateSet();
    if (!own)
        return;
    osg::ref_ptr<osg::StateSet> accumulated = new osg::StateSet;
    accumulated->merge(inherited);
    accumulated->merge(*own);
    applyStateSet(own, accumulated.get(), &drawable);
}

// Features are read from `accumulated`, but program and uniforms are written to `own` alone. The
// order matters: the special map units must be known before base units are collected, and the key
// must be complete before it is compared, refused or looked up.
void ShaderGenerator::applyStateSet(osg::StateSet* own, osg::StateSet* accumulated, osg::Drawable* drawable)
{
    ShaderState state;
    // The normal and specular maps may be named above the state set that draws with them.
    const osg::Uniform* normalMapUniform = accumulated->getUniform("NormalMapTex");
    const osg::Uniform* specularMapUniform = accumulated->getUniform("SpecMapTex");
    const osg::Uniform* overlayUniform = accumulated->getUniform("OverlayTex");
    state.sunUniforms = accumulated->getUniform("SunAmbient") != nullptr;
    state.lighting = lighting;
    state.normalMapping = normalMapping;
    state.fog = fog;
    state.shadowUnit = shadowTextureUnit;

    fixMaterial(*accumulated);

    state.normalMapUnit = readUnit(normalMapUniform, true);
    state.specularMapUnit = readUnit(specularMapUniform, true);
    state.overlayUnit = readUnit(overlayUniform, false);

    // For text only the glyph texture on unit 0 counts; textures inherited from above are ignored.
    // The cast yields null for a null drawable, so a node's state set takes the other branch.
    if (dynamic_cast<osgText::Text*>(drawable))
    {
        state.textureUnits = {0};
        state.text = true;
    }
    else
        collectTextureUnits(*accumulated, state);

    state.key = makeShaderKey(state);

    // A program carrying this key as its name comes from an earlier pass and is left in place. A
    // program with another name is replaced further down.
    const osg::Program* current =
        dynamic_cast<const osg::Program*>(own->getAttribute(osg::StateAttribute::PROGRAM));
    if (current && current->getName() == state.key)
        return;

    const std::string refusal = whyNotExpressible(state);
    if (!refusal.empty())
    {
        // insert reports true only the first time, so each key is warned about once however many
        // state sets share it. The state set keeps whatever program it had.
        if (refusedKeys.insert(state.key).second)
            QUORVIS_LOG(shaderCategory, LEVEL_WARN, "No shader program for " << state.key << ": " << refusal);
        return;
    }

    if (state.text)
    {
        // osgText shares one state set among the texts of a font: this text gets its own before it changes.
        own = new osg::StateSet(*own, osg::CopyOp::SHALLOW_COPY);
        drawable->setStateSet(own);
    }
    osg::Program* program = getOrCreateProgram(state);
    // Unit 3 yields the uniform "BaseTexture3" with the value 3. addUniform replaces a uniform of
    // the same name, so repeated runs do not pile up duplicates.
    for (int unit : state.textureUnits)
        own->addUniform(new osg::Uniform(("BaseTexture" + std::to_string(unit)).c_str(), unit));
    own->setAttribute(program);
    if (shadowTextureUnit != -1)
        own->addUniform(new osg::Uniform("ShadowMapTex", shadowTextureUnit));
}

void ShaderGenerator::collectTextureUnits(const osg::StateSet& accumulated, ShaderState& state) const
{
    // The list reaches up to the highest unit with an attribute, and counting upwards keeps the
    // units ascending. With textures on units 0, 1 and 2 and "NormalMapTex" set to 1, the result
    // is {0, 2}. Unit 1 is left out even when normal mapping is off for the run.
    const unsigned int unitCount = static_cast<unsigned int>(accumulated.getTextureAttributeList().size());
    for (unsigned int u = 0; u < unitCount; ++u)
    {
        const int unit = static_cast<int>(u);
        // Shadow and overlay maps are sampled by their own shadow samplers, never as base textures.
        const bool featureUnit = unit == state.normalMapUnit || unit == state.specularMapUnit ||
                                 unit == state.shadowUnit || unit == state.overlayUnit;
        if (!featureUnit && dynamic_cast<const osg::Texture*>(
                                accumulated.getTextureAttribute(u, osg::StateAttribute::TEXTURE)))
            state.textureUnits.push_back(unit);
        if (dynamic_cast<const osg::PointSprite*>(
                accumulated.getTextureAttribute(u, osg::StateAttribute::POINTSPRITE)))
            state.pointSprite = true;
    }
}

// Expects state.key to be filled in. The cache holds a reference and drops no entries, so the
// returned raw pointer stays valid as long as the generator. The name set here is what
// applyStateSet later compares with the key.
osg::Program* ShaderGenerator::getOrCreateProgram(const ShaderState& state)
{
    auto cached = programCache.find(state.key);
    if (cached != programCache.end())
        return cached->second.get();

    osg::ref_ptr<osg::Program> program = new osg::Program;
    const std::string fragmentSource = createFragmentSource(state);
    const std::string vertexSource = createVertexSource(state);
    program->addShader(new osg::Shader(osg::Shader::FRAGMENT, fragmentSource));
    program->addShader(new osg::Shader(osg::Shader::VERTEX, vertexSource));
    program->setName(state.key);
    // Only newly generated programs are written; those cached before saving was switched on get no
    // files here.
    if (savingShaders)
    {
        writeFile(state.key + ".vert", vertexSource);
        writeFile(state.key + ".frag", fragmentSource);
    }
    programCache[state.key] = program;
    return program.get();
}

// An override of this or of createVertexSource must depend only on what the key encodes, because
// its result is reused for every state with that key.
std::string ShaderGenerator::createFragmentSource(const ShaderState& state)
{
    return composeFragmentSource(state);
}

std::string ShaderGenerator::createVertexSource(const ShaderState& state)
{
    return composeVertexSource(state);
}

} // namespace sceneutils
} // namespace quorvis
