/*
 * Builds the mound from a fixed table of seventeen points whose heights grow linearly with the
 * amount, joins them by index into polygons and hangs textures, program and uniforms on the geode
 * that holds them. The polygon lists refer to the points by position, so the table and the lists
 * must change together. The heights are fixed at the call: a new amount needs a new geode.
 */
#include "sceneutils/GetDirt.h"

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/TexEnv>

namespace quorvis
{
namespace sceneutils
{

osg::Node* GetDirt(double amount, osg::ref_ptr<osg::Texture> clay, osg::ref_ptr<osg::Texture> silt,
                   osg::ref_ptr<osg::Texture> sand, osg::ref_ptr<osg::Program> program, float clayPercentage,
                   float siltPercentage, float sandPercentage, float waterVolumePercentage,
                   float frozenPercentage)
{
    if (amount <= 0.0)
        return new osg::Node;

    // Amounts 0 to 1 become d from 0 to 4. For amount 0.5, d is 2 and the heights are corners 16,
    // ring5 21, peak6 23 and top7 25.
    const double d = 4.0 * amount;
    // Up to amount 0.1875 the two corners on the high-x side lie at x 60, level with the other
    // two; above it they move to x 63 and stand 3 higher.
    const bool small = d <= 0.75;
    const double cornerX = small ? 60.0 : 63.0;
    const double cornerZ = small ? 2.0 * d + 12.0 : 2.0 * d + 15.0;
    const double corners = 2.0 * d + 12.0;
    const double peak6 = 6.0 * d + 11.0, ring5 = 5.0 * d + 11.0, top7 = 7.0 * d + 11.0;
    const double points[17][3] = {{cornerX, 29, cornerZ},  {30, 29, corners}, {30, 1.5, corners},
                                  {cornerX, 1.5, cornerZ}, {40, 15, peak6},   {50, 15, peak6},
                                  {35, 25, ring5},         {55, 25, ring5},   {35, 15, ring5},
                                  {55, 15, ring5},         {35, 5, ring5},    {55, 5, ring5},
                                  {45, 25, ring5},         {45, 20, peak6},   {45, 15, top7},
                                  {45, 10, peak6},         {45, 5, ring5}};

    osg::ref_ptr<osg::Vec3Array> vertices = new osg::Vec3Array;
    osg::ref_ptr<osg::Vec2Array> texCoords = new osg::Vec2Array;
    for (const auto& p : points)
    {
        vertices->push_back(osg::Vec3(p[0], p[1], p[2]));
        // s runs from 1/30 to 34/30 at x 63, so it passes 1 there and the textures' wrap mode
        // decides what shows.
        texCoords->push_back(osg::Vec2((p[0] - 29.0) / 30.0, (p[1] - 1.0) / 30.0));
    }
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    geometry->setVertexArray(vertices);
    geometry->setTexCoordArray(0, texCoords);

    // The first four polygons climb from the corners to the ring, the next four from the ring to
    // the peak points, and the last two meet along the ridge 13, 14, 15.
    const std::vector<std::vector<unsigned int>> polygons = {
        {2, 10, 6, 1},      {3, 11, 10, 2},    {3, 0, 7, 11},      {6, 7, 0, 1},    {8, 4, 13, 12, 6},
        {16, 15, 4, 8, 10}, {5, 9, 7, 12, 13}, {11, 9, 5, 15, 16}, {15, 14, 13, 4}, {5, 13, 14, 15}};
    for (const std::vector<unsigned int>& polygon : polygons)
        geometry->addPrimitiveSet(
            new osg::DrawElementsUInt(osg::PrimitiveSet::POLYGON, polygon.begin(), polygon.end()));

    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(geometry);

    osg::StateSet* state = geode->getOrCreateStateSet();
    state->setTextureAttributeAndModes(0, clay, osg::StateAttribute::ON);
    state->setTextureAttributeAndModes(1, silt, osg::StateAttribute::ON);
    state->setTextureAttributeAndModes(2, sand, osg::StateAttribute::ON);
    // The geometry carries no normals; PROTECTED keeps a parent's OVERRIDE from switching lighting
    // back on.
    state->setMode(GL_LIGHTING, osg::StateAttribute::OFF | osg::StateAttribute::PROTECTED);
    osg::ref_ptr<osg::TexEnv> decal = new osg::TexEnv(osg::TexEnv::DECAL);
    for (unsigned int unit = 0; unit < 3; ++unit)
        state->setTextureAttribute(unit, decal);
    state->setAttribute(program);
    state->addUniform(new osg::Uniform("clayPercentage", clayPercentage));
    state->addUniform(new osg::Uniform("siltPercentage", siltPercentage));
    state->addUniform(new osg::Uniform("sandPercentage", sandPercentage));
    state->addUniform(new osg::Uniform("waterVolumePercentage", waterVolumePercentage));
    state->addUniform(new osg::Uniform("frozenPercentage", frozenPercentage));
    state->addUniform(new osg::Uniform("ClayTex", 0));
    state->addUniform(new osg::Uniform("SiltTex", 1));
    state->addUniform(new osg::Uniform("SandTex", 2));
    // Gives up the reference without deleting the geode, which leaves with a count of zero.
    return geode.release();
}

} // namespace sceneutils
} // namespace quorvis
