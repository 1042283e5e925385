/*
 * Reads a model, collects a paged LOD for each acceptable proxy during traversal, inserts them
 * afterwards, then post-processes and writes the result. A reference's bound comes from a cache at
 * the root of the visitor chain, or from reading the referenced file. With recursion, that read is
 * a full conversion by a child visitor linked to this one. The links also reveal a reference back
 * to a file still in progress.
 */
#include "sceneutils/CreatePagedLODVisitor.h"

#include "logging/Logger.h"
#include "sceneutils/ForceTextureFilter.h"
#include "sceneutils/ShaderGenerator.h"

#include <osgDB/ReadFile>
#include <osgDB/WriteFile>
#include <osgUtil/Optimizer>
#include <osgUtil/SmoothingVisitor>

#include <filesystem>
#include <iostream>

namespace quorvis
{
namespace sceneutils
{

QUORVIS_LOG_CATEGORY(pagedCategory, "sceneutils");

namespace
{

const std::string flt = ".flt";

bool endsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Why a referenced name may not be followed, or empty when it may.
std::string refusalOf(const std::string& name)
{
    if (!endsWith(name, flt))
        return "not an OpenFlight file";
    // The suffix test above guarantees that the name is not empty, so its first character can be
    // read. The colon test catches drive letters such as "C:".
    const bool absolute = name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':');
    if (absolute)
        return "absolute path";
    std::string part;
    // The added slash closes the last component. Whole components are compared, so "a..b/x.flt"
    // passes, while "sub/../x.flt" is refused although it would end up in the same folder.
    for (char c : name + "/")
    {
        if (c == '/' || c == '\\')
        {
            if (part == "..")
                return "leaves the database folder";
            part.clear();
        }
        else
            part += c;
    }
    return {};
}

// Works on the text alone, without looking at the disk: "db/./x.flt" and "db//x.flt" both become
// "db/x.flt", so they share one cache key and compare equal in the cycle check.
std::string normalised(const std::string& path)
{
    return std::filesystem::path(path).lexically_normal().generic_string();
}

// External references must stay proxy nodes, since apply(ProxyNode) works on them. Object caching
// is off because conversion alters the graph it has read, and a cached graph would come back
// already altered.
osg::ref_ptr<osgDB::Options> readOptions()
{
    osg::ref_ptr<osgDB::Options> options =
        new osgDB::Options(std::string("keepExternalReferences=yes") + ";preserveFace=yes");
    options->setObjectCacheHint(osgDB::Options::CACHE_NONE);
    return options;
}

osg::ref_ptr<osgDB::Options> writeOptions()
{
    osg::ref_ptr<osgDB::Options> options = new osgDB::Options(";noTexturesInIVEFile");
    options->setObjectCacheHint(osgDB::Options::CACHE_NONE);
    return options;
}

} // namespace

CreatePagedLODVisitor::CreatePagedLODVisitor(CreatePagedLODVisitor* parent)
    : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN), parent(parent)
{
}

CreatePagedLODVisitor::~CreatePagedLODVisitor() = default;

void CreatePagedLODVisitor::setMaxRange(float range)
{
    maxRange = range;
}

void CreatePagedLODVisitor::setDoSmooth(bool doSmooth)
{
    smooth = doSmooth;
}

// Child visitors write ".ive" files, so the references must name those files too. Turning
// recursion off again leaves the conversion on.
void CreatePagedLODVisitor::setRecurse(bool doRecurse)
{
    recurse = doRecurse;
    if (doRecurse)
        convertExRefsToIVE = true;
}

void CreatePagedLODVisitor::setConvertExRefsToIVE(bool convert)
{
    if (recurse)
    {
        if (!convert)
            std::cerr << "Cannot set convertExRefsToIVE to false if recurse is true\n";
        return;
    }
    convertExRefsToIVE = convert;
}

osg::ref_ptr<osg::Node> CreatePagedLODVisitor::convert(std::string input, std::string output)
{
    const std::size_t separator = input.find_last_of("/\\");
    // The directory keeps its trailing separator so that names can simply be appended: "db/a.flt"
    // splits into "db/" and "a.flt", and a bare "a.flt" leaves it empty.
    directory = separator == std::string::npos ? std::string() : input.substr(0, separator + 1);
    const std::string name = separator == std::string::npos ? input : input.substr(separator + 1);
    std::cerr << "Converting " << name << "\n";
    // Must be set before the traversal, because child visitors created during it compare their
    // references with this path.
    inputPath = normalised(directory + name);

    osg::ref_ptr<osg::Node> model = readNode(directory + name);
    if (model)
    {
        model->accept(*this);
        // Runs after the traversal, which would otherwise be walking child lists while they
        // change, and before saving, so that the written file contains the paged LODs.
        InsertPagedLODs();
        saveIVE(model, output);
    }
    else
        reportErrorFile(directory + name);
    std::cerr << "done convert\n";
    return model;
}

void CreatePagedLODVisitor::apply(osg::ProxyNode& proxy)
{
    if (proxy.getNumFileNames() > 0)
    {
        const std::string f = proxy.getFileName(0);
        const std::string refusal = f.empty() ? "empty name" : refusalOf(f);
        if (!refusal.empty())
            QUORVIS_LOG(pagedCategory, LEVEL_WARN,
                        "Not paging external reference \"" << f << "\": " << refusal);
        else
        {
            // With conversion on, "roads/a.flt" becomes "roads/a.ive", for the proxy as well as
            // the paged LOD; otherwise both keep the original name.
            const std::string target = convertExRefsToIVE ? f.substr(0, f.size() - flt.size()) + ".ive" : f;
            if (convertExRefsToIVE)
                proxy.setFileName(0, target);
            // The same name in two folders is two files.
            const std::string key = normalised(directory + f);
            osg::BoundingSphere bound;
            // A cached bound means the file was already read, and converted if wanted, so neither
            // is repeated. A failed read stores nothing, and the next reference tries again.
            if (getBoundingSphere(key, bound))
                addProxyToPagedLOD(proxy, new osg::PagedLOD, bound, target);
            else if (osg::ref_ptr<osg::Node> model = readProxyNodeFile(directory, f, target))
            {
                bound = model->getBound();
                addProxyToPagedLOD(proxy, new osg::PagedLOD, bound, target);
                saveBoundingSphere(key, bound);
            }
        }
    }
    traverse(proxy);
}

void CreatePagedLODVisitor::InsertPagedLODs()
{
    for (auto& [proxy, pagedLOD] : pendingInsertions)
    {
        // A proxy that is the model's root has no parent in which it could be replaced, so it
        // stays unpaged.
        if (!proxy || !pagedLOD || proxy->getNumParents() == 0)
            continue;
        proxy->getParent(0)->replaceChild(proxy.get(), pagedLOD.get());
        // The pending entry keeps the proxy alive between leaving its parent and joining the paged
        // LOD. With a radius of 500 and the default range, it is shown from 0 to 10500.
        pagedLOD->addChild(proxy.get(), 0.0f, pagedLOD->getRadius() + maxRange);
    }
    pendingInsertions.clear();
}

void CreatePagedLODVisitor::addProxyToPagedLOD(osg::ProxyNode& proxy, osg::PagedLOD* pagedLOD,
                                               const osg::BoundingSphere& bound, const std::string& fileName)
{
    // Centre and radius are set explicitly because the referenced geometry is not loaded below the
    // proxy, so they could not be computed from it.
    pagedLOD->setCenterMode(osg::LOD::USER_DEFINED_CENTER);
    pagedLOD->setCenter(bound.center());
    pagedLOD->setRadius(bound.radius());
    pagedLOD->setFileName(0, fileName);
    pendingInsertions.emplace_back(&proxy, pagedLOD);
}

void CreatePagedLODVisitor::saveIVE(osg::ref_ptr<osg::Node> node, const std::string& fileName)
{
    // Changes the graph in place, so the caller's model, and a bound taken from it later, are
    // those of the processed version.
    postProcess(node.get());
    std::cerr << "Saving " << fileName << "\n";
    osgDB::writeNodeFile(*node, fileName, writeOptions().get());
}

void CreatePagedLODVisitor::reportErrorFile(const std::string& path)
{
    if (reportedFiles.insert(path).second)
        std::cerr << "Error reading file " << path << "\n";
}

void CreatePagedLODVisitor::addShaders(osg::Node* node)
{
    ShaderGenerator::instance()->process(node, false, true, true, true);
}

// Climbs to the visitor without a parent, so that a file met in different branches of the
// recursion finds the same bound cache.
CreatePagedLODVisitor& CreatePagedLODVisitor::root()
{
    CreatePagedLODVisitor* top = this;
    while (top->parent)
        top = top->parent;
    return *top;
}

bool CreatePagedLODVisitor::getBoundingSphere(const std::string& fileName, osg::BoundingSphere& bound)
{
    const auto& cache = root().boundCache;
    auto found = cache.find(fileName);
    if (found == cache.end())
        return false;
    bound = found->second;
    return true;
}

void CreatePagedLODVisitor::saveBoundingSphere(const std::string& fileName, const osg::BoundingSphere& bound)
{
    root().boundCache[fileName] = bound;
}

bool CreatePagedLODVisitor::isBeingConverted(const std::string& path) const
{
    // If a.flt refers to b.flt and b.flt back to a.flt, the visitor for b.flt finds a.flt at its
    // parent. Two sibling references to one file are no cycle, as finished visitors are not in the
    // chain.
    for (const CreatePagedLODVisitor* visitor = this; visitor; visitor = visitor->parent)
        if (visitor->inputPath == path)
            return true;
    return false;
}

osg::ref_ptr<osg::Node> CreatePagedLODVisitor::readNode(const std::string& path)
{
    return osgDB::readRefNodeFile(path, readOptions().get());
}

osg::ref_ptr<osg::Node> CreatePagedLODVisitor::readProxyNodeFile(const std::string& dir,
                                                                 const std::string& fileName,
                                                                 const std::string& target)
{
    if (recurse)
    {
        if (isBeingConverted(normalised(dir + fileName)))
        {
            QUORVIS_LOG(pagedCategory, LEVEL_ERROR,
                        "Cyclic external reference to " << dir + fileName << ": it is not paged");
            return nullptr;
        }
        CreatePagedLODVisitor child(this);
        // A child starts from the defaults, so its settings are passed on here. The default range
        // shrinks from 10000 to 2500 and then 625 with depth.
        child.setMaxRange(static_cast<float>(static_cast<double>(maxRange) * 0.25));
        child.setRecurse(true);
        child.setDoSmooth(false);
        return child.convert(dir + fileName, dir + target);
    }
    // Without recursion the file's own references stay plain proxies; if it is not converted
    // either, it is read only for its bound.
    osg::ref_ptr<osg::Node> model = readNode(dir + fileName);
    if (model && convertExRefsToIVE)
        saveIVE(model, dir + target);
    return model;
}

void CreatePagedLODVisitor::postProcess(osg::Node* node)
{
    if (optimize)
    {
        // Texture atlases exist only in memory, and the files are written without textures: an atlas
        // would leave the model pointing at images that were never saved.
        using O = osgUtil::Optimizer;
        const unsigned int options = O::REMOVE_REDUNDANT_NODES | O::REMOVE_LOADED_PROXY_NODES |
                                     O::COMBINE_ADJACENT_LODS | O::SHARE_DUPLICATE_STATE | O::MERGE_GEOMETRY |
                                     O::CHECK_GEOMETRY | O::MAKE_FAST_GEOMETRY | O::COPY_SHARED_NODES |
                                     O::OPTIMIZE_TEXTURE_SETTINGS | O::MERGE_GEODES |
                                     O::STATIC_OBJECT_DETECTION;
        osgUtil::Optimizer optimizer;
        optimizer.optimize(node, options);
    }
    if (smooth)
    {
        osgUtil::SmoothingVisitor smoothing;
        node->accept(smoothing);
    }
    addShaders(node);
    if (forceTextureFilter)
    {
        ForceTextureFilter filter(osg::Texture::LINEAR_MIPMAP_LINEAR);
        node->accept(filter);
    }
    // Shaders and filters were applied after the first optimisation, so equal state is merged once
    // more; this also happens when optimisation is off.
    osgUtil::Optimizer sharing;
    sharing.optimize(node, osgUtil::Optimizer::SHARE_DUPLICATE_STATE);
}

} // namespace sceneutils
} // namespace quorvis
