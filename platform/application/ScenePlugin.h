// Plug-in role: told the scene root once, when the host loads it.
#pragma once

#include <QtPlugin>

#include <osg/Group>
#include <osg/ref_ptr>

namespace quorvis
{
namespace application
{
namespace plugin
{

class ScenePlugin
{
public:
    virtual ~ScenePlugin() = default;
    virtual void setScene(osg::ref_ptr<osg::Group> scene) = 0;
};

} // namespace plugin
} // namespace application
} // namespace quorvis

Q_DECLARE_INTERFACE(quorvis::application::plugin::ScenePlugin, "quorvis::application::plugin::ScenePlugin")
