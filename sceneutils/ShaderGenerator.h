// Replaces the fixed-function state of a subgraph with shared generated GLSL programs.
#pragma once

#include "sceneutils/ShaderState.h"

#include <OpenThreads/Mutex>
#include <osg/NodeVisitor>
#include <osg/Program>
#include <osg/StateSet>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace osg
{
class Drawable;
class Group;
} // namespace osg

namespace quorvis
{
namespace sceneutils
{

// One program per feature key ("shader_t01_lighting_fog"), generated on first need and cached for the life
// of the process. Every state set of a processed subgraph gets the program of its key and the sampler
// uniforms "BaseTexture<u>" (and "ShadowMapTex" when shadows are used). State sets that GLSL 1.30 cannot
// draw (texture units above 7, a point sprite without a texture on unit 0) get no program and a WARN on
// "sceneutils". Materials with a black ambient or diffuse colour are whitened in place (they are shared).
class ShaderGenerator : public osg::NodeVisitor
{
public:
    // The process-wide generator (shadow unit −1, saving off); it is never destroyed.
    static ShaderGenerator* instance();

    // Gives every state set at and under `node` its program. `rootGroup`, when not null, is the group the
    // node hangs (or will hang) under: the state along its first path to the top counts as inherited. A null
    // node is refused with a WARN. Runs are serialised by the generator's own (non-recursive) mutex.
    void process(osg::Node* node, bool useShadows, bool lighting, bool normalMapping, bool fog);
    void process(osg::Node* node, osg::Group* rootGroup, bool useShadows, bool lighting, bool normalMapping,
                 bool fog);

    // With saving on, each new program's sources are written to "<key>.vert" and "<key>.frag" in the
    // working directory, and reloadSavedShaders reads every cached program's sources back from them.
    void setSavingShaders(bool saving);
    void reloadSavedShaders();

    // Shadow map unit used by runs whose use-shadows flag is set; −1 for none.
    void setShadowTex(int unit);

    void apply(osg::Node& node) override;

protected:
    explicit ShaderGenerator(int shadowTextureUnit);
    ~ShaderGenerator() override;

    // The cached program of the state's key, generated and cached when missing.
    virtual osg::Program* getOrCreateProgram(const ShaderState& state);
    // Derives the state of `own` (inheriting `accumulated`) and attaches program and uniforms to `own`;
    // `drawable` owns `own`, or is null for a node's state set.
    virtual void applyStateSet(osg::StateSet* own, osg::StateSet* accumulated, osg::Drawable* drawable);
    virtual std::string createFragmentSource(const ShaderState& state);
    virtual std::string createVertexSource(const ShaderState& state);

private:
    void applyDrawable(osg::Drawable& drawable, const osg::StateSet& inherited);
    void collectTextureUnits(const osg::StateSet& accumulated, ShaderState& state) const;

    std::map<std::string, osg::ref_ptr<osg::Program>> programCache;
    bool savingShaders = false;
    int shadowTextureUnit;
    bool lighting = false;
    bool normalMapping = false;
    bool fog = false;
    OpenThreads::Mutex mutex;
    std::vector<osg::ref_ptr<osg::StateSet>> stateStack;
    std::set<std::string> refusedKeys; // keys already warned about
};

// The feature key of a state: "shader_t", the base units, then "_nm", "_sm", "_shadow" and "_overlay" with
// their units, then "_lighting", "_sun" (light colours from the sun uniforms), "_fog", "_text", "_ps".
std::string makeShaderKey(const ShaderState& state);

} // namespace sceneutils
} // namespace quorvis
