/*
 * Passes the path to OSG's reader plugins together with the registry-wide options, so options set
 * there apply here.
 */
#include "agent/VisualModelComponentModelLoader.h"

#include <osgDB/ReadFile>
#include <osgDB/Registry>

namespace quorvis
{
namespace agent
{

osg::ref_ptr<osg::Node> VisualModelComponentModelLoader::loadModel(const std::string& filePath)
{
    return osgDB::readRefNodeFile(filePath, osgDB::Registry::instance()->getOptions());
}

} // namespace agent
} // namespace quorvis
