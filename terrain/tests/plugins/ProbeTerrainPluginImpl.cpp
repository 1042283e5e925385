// A terrain-reasoning plug-in named PROBE_PLUGIN_NAME that records what it is asked and told; one
// without a name cannot initialise.
#include "terrain/tests/plugins/ProbeTerrainPlugin.h"

#include <QObject>

namespace quorvis
{
namespace terrain
{
namespace test
{

// The name is a macro fixed at build time, so one source can be built into several plug-ins that
// differ only in name. QObject has to be the first base for moc, and the .moc file is included at
// the end because the Q_OBJECT class lives in a .cpp file.
class ProbeTerrainPluginImpl : public QObject, public ProbeTerrainPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "quorvis::terrain::plugin::TerrainReasoningPlugin")
    Q_INTERFACES(quorvis::terrain::plugin::TerrainReasoningPlugin)

public:
    bool getTerrainHeight(const gmtl::Vec3d& point, double& height, bool terrainOnly) override
    {
        // The query is recorded before the answer is chosen, so refused queries are counted too.
        // On a refusal, height is left as the caller passed it.
        queries.push_back({point, terrainOnly});
        if (knows)
            height = answer;
        return knows;
    }
    void reset() override {}
    void onHeightMapUpdated(const gmtl::Vec3d& southWest, const gmtl::Vec3d& northWest,
                            const gmtl::Vec3d& southEast, const std::array<uint32_t, 2>& dimensions,
                            const std::vector<float>& heights) override
    {
        // Stores copies, so the record stays valid after the caller's arrays are gone.
        updates.push_back({southWest, northWest, southEast, dimensions, heights});
    }
    bool init(const std::string& configFile) override
    {
        inits.push_back(configFile);
        // Success depends on the name alone; the file is neither opened nor checked.
        return !std::string(PROBE_PLUGIN_NAME).empty();
    }
    std::string getName() override { return PROBE_PLUGIN_NAME; }

    void setAnswer(bool value, double height) override
    {
        knows = value;
        answer = height;
    }
    const std::vector<std::string>& getInits() const override { return inits; }
    const std::vector<HeightQuery>& getQueries() const override { return queries; }
    const std::vector<PageUpdate>& getUpdates() const override { return updates; }

private:
    // Until setAnswer is called, each height query is refused.
    bool knows = false;
    double answer = 0.0;
    std::vector<std::string> inits;
    std::vector<HeightQuery> queries;
    std::vector<PageUpdate> updates;
};

} // namespace test
} // namespace terrain
} // namespace quorvis

#include "ProbeTerrainPluginImpl.moc"
