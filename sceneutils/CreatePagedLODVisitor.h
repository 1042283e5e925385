// Converts a model whose OpenFlight external references are proxy nodes into one that pages them.
#pragma once

#include <osg/BoundingSphere>
#include <osg/NodeVisitor>
#include <osg/PagedLOD>
#include <osg/ProxyNode>

#include <list>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace quorvis
{
namespace sceneutils
{

// Each external reference to a ".flt" file becomes an osg::PagedLOD centred on the referenced model's bound,
// showing the proxy up to its radius plus the max range. With IVE conversion the referenced files are
// written as ".ive" beside them (recursively, a quarter of the range per level, with recurse), each
// post-processed first (optimised, smoothed, given generated shaders, mipmapped, state shared).
// References must stay inside the database's folder tree: names with "..", absolute names and names not
// ending in ".flt" are refused with a WARN on "sceneutils"; a reference back to a file being converted ends
// with an ERROR instead of recursing. Bounds are cached per referenced file for the whole tree of visitors.
// Progress goes to standard error.
class CreatePagedLODVisitor : public osg::NodeVisitor
{
public:
    explicit CreatePagedLODVisitor(CreatePagedLODVisitor* parent = nullptr);
    ~CreatePagedLODVisitor() override;

    void setMaxRange(float range);
    void setDoSmooth(bool smooth);
    // True also turns IVE conversion on.
    void setRecurse(bool recurse);
    // Refused (with a message) when turning it off while recurse is on.
    void setConvertExRefsToIVE(bool convert);

    // Reads `input`, pages its references and writes the result to `output` (its extension picks the
    // writer); returns the converted model, or null when it could not be read.
    osg::ref_ptr<osg::Node> convert(std::string input, std::string output);

    void apply(osg::ProxyNode& proxy) override;

    // Puts the prepared paged LODs in the proxies' places.
    void InsertPagedLODs();
    void addProxyToPagedLOD(osg::ProxyNode& proxy, osg::PagedLOD* pagedLOD, const osg::BoundingSphere& bound,
                            const std::string& fileName);
    void saveIVE(osg::ref_ptr<osg::Node> node, const std::string& fileName);
    void reportErrorFile(const std::string& path);
    void addShaders(osg::Node* node);

private:
    CreatePagedLODVisitor& root();
    bool getBoundingSphere(const std::string& fileName, osg::BoundingSphere& bound);
    void saveBoundingSphere(const std::string& fileName, const osg::BoundingSphere& bound);
    bool isBeingConverted(const std::string& path) const;
    osg::ref_ptr<osg::Node> readNode(const std::string& path);
    osg::ref_ptr<osg::Node> readProxyNodeFile(const std::string& directory, const std::string& fileName,
                                              const std::string& target);
    void postProcess(osg::Node* node);

    // By referenced file, directory included; only the root visitor's is filled and read.
    std::map<std::string, osg::BoundingSphere> boundCache;
    bool convertExRefsToIVE = false;
    float maxRange = 10000.0f;
    bool recurse = false;
    bool smooth = true;
    bool optimize = true;
    bool forceTextureFilter = true;
    CreatePagedLODVisitor* parent;
    std::list<std::pair<osg::ref_ptr<osg::ProxyNode>, osg::ref_ptr<osg::PagedLOD>>> pendingInsertions;
    std::string directory;
    std::set<std::string> reportedFiles;
    std::string inputPath; // the file this visitor is converting, for cycle detection
};

} // namespace sceneutils
} // namespace quorvis
