// Changes the file extension of the images that a subgraph's textures refer to.
#pragma once

#include "sceneutils/TextureVisitor.h"

#include <string>

namespace quorvis
{
namespace sceneutils
{

// Image file names ending in "." + from (exactly, case included) end in "." + to afterwards; each change
// is written to standard error. The image data is not touched or reloaded.
class ChangeTextureExtension : public TextureVisitor
{
public:
    ChangeTextureExtension(const std::string& from, const std::string& to);
    ChangeTextureExtension(const ChangeTextureExtension& other);
    ~ChangeTextureExtension() override;

    static void process(osg::Node* node, const std::string& from, const std::string& to);

    using TextureVisitor::apply;
    void apply(osg::Texture& texture) override;

private:
    std::string fromExtension;
    std::string toExtension;
};

} // namespace sceneutils
} // namespace quorvis
