// OpenFlight databases written by OSG's own OpenFlight writer from generated geometry.
#pragma once

#include "sceneutils/tests/SceneFixtures.h"

#include <osg/MatrixTransform>
#include <osg/ProxyNode>
#include <osgDB/WriteFile>

#include <string>
#include <vector>

namespace quorvis
{
namespace sceneutils
{
namespace test
{

inline osg::ref_ptr<osg::ProxyNode> externalReference(const std::string& fileName)
{
    osg::ref_ptr<osg::ProxyNode> proxy = new osg::ProxyNode;
    proxy->setFileName(0, fileName);
    return proxy;
}

// A model of a `size`-wide quad at `origin`, plus one placed external reference per name.
inline bool writeDatabaseFile(const std::string& path, const std::vector<std::string>& references,
                              const osg::Vec3& origin = osg::Vec3(), float size = 10.0f)
{
    osg::ref_ptr<osg::Group> root = new osg::Group;
    root->addChild(makeQuadGeode(origin, size));
    for (std::size_t i = 0; i < references.size(); ++i)
    {
        osg::ref_ptr<osg::MatrixTransform> place =
            new osg::MatrixTransform(osg::Matrix::translate(100.0 * i, 0, 0));
        place->addChild(externalReference(references[i]));
        root->addChild(place);
    }
    return osgDB::writeNodeFile(*root, path);
}

} // namespace test
} // namespace sceneutils
} // namespace quorvis
