// The replaceable reader of visual models.
#pragma once

#include <osg/Node>
#include <osg/ref_ptr>

#include <string>

namespace quorvis
{
namespace agent
{

class VisualModelComponentModelLoader
{
public:
    virtual ~VisualModelComponentModelLoader() = default;
    // The model read with OSG's readers and the registry's options; null when it cannot be read.
    virtual osg::ref_ptr<osg::Node> loadModel(const std::string& filePath);
};

} // namespace agent
} // namespace quorvis
