/*
 * Rewrites the file names stored in the images of the textures that the base visitor hands over.
 * Each texture is searched image by image, and only the names change.
 */
#include "sceneutils/ChangeTextureExtension.h"

#include <osg/Image>
#include <osg/Texture>
#include <osgDB/FileNameUtils>

#include <iostream>

namespace quorvis
{
namespace sceneutils
{

ChangeTextureExtension::ChangeTextureExtension(const std::string& from, const std::string& to)
    : fromExtension(from), toExtension(to)
{
}

ChangeTextureExtension::ChangeTextureExtension(const ChangeTextureExtension& other)
    : osg::Object(other), TextureVisitor(), fromExtension(other.fromExtension), toExtension(other.toExtension)
{
}

ChangeTextureExtension::~ChangeTextureExtension() = default;

void ChangeTextureExtension::process(osg::Node* node, const std::string& from, const std::string& to)
{
    if (!node)
        return;
    ChangeTextureExtension visitor(from, to);
    node->accept(visitor);
}

void ChangeTextureExtension::apply(osg::Texture& texture)
{
    for (unsigned int i = 0; i < texture.getNumImages(); ++i)
    {
        osg::Image* image = texture.getImage(i);
        if (!image)
            continue;
        // A copy, because the name is still needed for the message and the new name while the
        // image is being changed.
        const std::string name = image->getFileName();
        // The extension comes back without its dot, so `from` must be given as "rgb", not ".rgb".
        // With "rgb" and "dds", "tex/wall.rgb" becomes "tex/wall.dds"; an image met again through
        // another texture then no longer matches.
        if (osgDB::getFileExtension(name) != fromExtension)
            continue;
        const std::string changed = osgDB::getNameLessExtension(name) + "." + toExtension;
        std::cerr << "Changing " << name << " to " << changed << "\n";
        image->setFileName(changed);
    }
}

} // namespace sceneutils
} // namespace quorvis
