/*
 * Draws the radii and switching ranges of LODs as coloured boxes, squares and lines, in two
 * separate ways. process walks a scene and changes it, putting each LOD that has a parent into a
 * new group beside its markup. markupPath instead builds a graph of its own along the node paths
 * that lead to a node, copying the transforms so that the markup lies where the model does. It
 * also logs each step to the error stream and writes .osg files to the working directory. Both
 * ways share the corner, cube and radius helpers.
 */
#include "sceneutils/LODMarkup.h"

#include "sceneutils/ShaderGenerator.h"
#include "sceneutils/SimpleGeometryGenerator.h"

#include <osg/Camera>
#include <osg/Geode>
#include <osg/LOD>
#include <osg/PagedLOD>
#include <osg/Transform>
#include <osg/ValueObject>
#include <osgDB/WriteFile>
#include <osgText/Text>

#include <iostream>
#include <sstream>

namespace quorvis
{
namespace sceneutils
{

namespace
{

const osg::Vec4 red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1);
const osg::Vec4 yellow(1, 1, 0, 1), cyan(0, 1, 1, 1), magenta(1, 0, 1, 1);
const osg::Vec4 white(1, 1, 1, 1), orange(1, 0.5f, 0, 1);

struct LodColours
{
    osg::Vec4 radius, range, line;
};

// Must give the same colours as the two apply overloads, which choose them by overload instead. A
// PagedLOD is an LOD too, so the narrower type is tested and the rest fall through.
LodColours coloursOf(const osg::LOD& lod)
{
    if (dynamic_cast<const osg::PagedLOD*>(&lod))
        return {yellow, cyan, magenta};
    return {red, green, blue};
}

// The upper corners at distance d: (−,−), (+,−), (−,+), (+,+) in x and y.
std::vector<osg::Vec3> upperCorners(const osg::Vec3& c, float d)
{
    return {c + osg::Vec3(-d, -d, d), c + osg::Vec3(d, -d, d), c + osg::Vec3(-d, d, d),
            c + osg::Vec3(d, d, d)};
}

void linesToCorners(SimpleGeometryGenerator& g, const osg::Vec3& c, float d, const osg::Vec4& colour)
{
    for (const osg::Vec3& corner : upperCorners(c, d))
        g.addLine(c, corner, colour);
}

void squareThroughCorners(SimpleGeometryGenerator& g, const osg::Vec3& c, float d, const osg::Vec4& colour)
{
    const std::vector<osg::Vec3> k = upperCorners(c, d);
    // Goes round as 0, 1, 3, 2 because the corners are listed row by row; taking them as 0, 1, 2,
    // 3 would draw diagonals.
    g.addLine(k[0], k[1], colour);
    g.addLine(k[1], k[3], colour);
    g.addLine(k[3], k[2], colour);
    g.addLine(k[2], k[0], colour);
}

struct RadiusMark
{
    float size;
    osg::Vec4 colour;
};

// An LOD without a radius of its own (negative) is marked by a white box of half-size 5.
RadiusMark radiusMarkOf(const osg::LOD& lod, const osg::Vec4& colour)
{
    const float d = lod.getRadius();
    return d < 0.0f ? RadiusMark{5.0f, white} : RadiusMark{d, colour};
}

osg::BoundingBox cube(const osg::Vec3& c, float d)
{
    return osg::BoundingBox(c - osg::Vec3(d, d, d), c + osg::Vec3(d, d, d));
}

osg::ref_ptr<osg::Geode> makeLabel(const osg::Vec3& position, const std::string& text)
{
    osg::ref_ptr<osgText::Text> label = new osgText::Text;
    label->setFont(osgText::readRefFontFile("fonts/arial.ttf"));
    label->setColor(osg::Vec4(0, 0, 0, 1));
    label->setCharacterSize(20.0f);
    // The text lies flat in the xy plane and does not turn to the viewer.
    label->setAxisAlignment(osgText::Text::XY_PLANE);
    label->setPosition(position);
    label->setText(text);
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(label);
    return geode;
}

// The index of `child` among the children of `group`, or its child count when it is none of them.
unsigned int indexOf(const osg::Group& group, const osg::Node* child)
{
    // getChildIndex also returns the child count for a node it does not find, so callers need a
    // single test, index >= count, for a null and a foreign child.
    return child ? group.getChildIndex(child) : group.getNumChildren();
}

// Values of int, float, bool and short objects are printed; an object of another type shows its
// name and class with nothing after the equals sign.
void printUserValues(const osg::Node& node)
{
    const osg::UserDataContainer* container = node.getUserDataContainer();
    if (!container)
        return;
    for (unsigned int i = 0; i < container->getNumUserObjects(); ++i)
    {
        const osg::Object* object = container->getUserObject(i);
        if (!object)
            continue;
        const std::string className = object->className();
        std::cerr << "   " << object->getName() << " (" << className << ") = ";
        if (const auto* v = dynamic_cast<const osg::IntValueObject*>(object))
            std::cerr << v->getValue() << "\n";
        else if (const auto* f = dynamic_cast<const osg::FloatValueObject*>(object))
            std::cerr << f->getValue() << "\n";
        else if (const auto* b = dynamic_cast<const osg::BoolValueObject*>(object))
            std::cerr << (b->getValue() ? 1 : 0) << "\n";
        else if (const auto* s = dynamic_cast<const osg::ShortValueObject*>(object))
            std::cerr << s->getValue() << "\n\n";
        else
            std::cerr << "\n";
    }
}

} // namespace

LODMarkup::LODMarkup() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}

// osg::Object is a virtual base, so this constructor has to initialise it itself; the call made by
// osg::NodeVisitor's constructor is skipped.
LODMarkup::LODMarkup(const LODMarkup& other) : osg::Object(other), osg::NodeVisitor(other) {}

LODMarkup::~LODMarkup() = default;

void LODMarkup::process(osg::ref_ptr<osg::Node> node)
{
    if (!node)
        return;
    LODMarkup visitor;
    node->accept(visitor);
}

void LODMarkup::apply(osg::LOD& lod)
{
    markup(lod, red, green, blue);
}

void LODMarkup::apply(osg::PagedLOD& lod)
{
    markup(lod, yellow, cyan, magenta);
}

// Puts a new group in the LOD's place under its first parent. With parents P1 and P2, the first
// visit leaves P2 and the new group as parents, so the visit through P2 then wraps it there. An
// LOD without parents, such as the top node, gets no markup but is still traversed.
void LODMarkup::markup(osg::LOD& lod, const osg::Vec4& radiusColour, const osg::Vec4& rangeColour,
                       const osg::Vec4& lineColour)
{
    // Holds the LOD for the whole call while the references of its parents change.
    osg::ref_ptr<osg::LOD> keep(&lod);
    if (lod.getNumParents() > 0)
    {
        osg::Group* parent = lod.getParent(0);
        osg::ref_ptr<SimpleGeometryGenerator> g = new SimpleGeometryGenerator;
        osg::ref_ptr<osg::Group> q = new osg::Group;
        const osg::Vec3 c = lod.getCenter();
        const RadiusMark mark = radiusMarkOf(lod, radiusColour);
        linesToCorners(*g, c, mark.size, lineColour);
        g->addBoundingBox(cube(c, mark.size), mark.colour);
        for (unsigned int i = 0; i < lod.getNumRanges(); ++i)
        {
            // Only the far end of each range is drawn; the near ends are left out.
            const float m = lod.getMaxRange(i);
            g->addBoundingBox(cube(c, m), rangeColour);
            linesToCorners(*g, c, m, lineColour);
        }
        q->addChild(g);
        q->addChild(&lod);
        // Swaps the child in its slot, so the child list that the parent is being traversed over
        // keeps its length. The LOD joined the new group beforehand and so keeps an owner.
        parent->replaceChild(&lod, q);
    }
    // Continues from the LOD, not from the new group, so nested LODs are marked and the markup
    // itself is not visited.
    traverse(lod);
}

// Marks the LOD's radius and the one range that belongs to `child`. When `child` is null or not a
// child of the LOD, as at the end of a path, nothing is drawn.
void LODMarkup::addToGeometry(osg::LOD* lod, osg::Node* child, SimpleGeometryGenerator* generator)
{
    if (!lod || !generator)
        return;
    const unsigned int i = indexOf(*lod, child);
    if (i >= lod->getNumChildren())
        return;
    const LodColours colours = coloursOf(*lod);
    const osg::Vec3 c = lod->getCenter();
    const RadiusMark mark = radiusMarkOf(*lod, colours.radius);
    const float d = mark.size;
    linesToCorners(*generator, c, d, colours.line);
    squareThroughCorners(*generator, c, d, mark.colour);
    std::ostringstream label;
    // Shows the radius as stored, so an LOD without its own reads as a negative number although
    // its square has half-size 5.
    label << "LOD " << lod->getName() << ", rad=" << lod->getRadius() << "\n";
    generator->addChild(makeLabel(c + osg::Vec3(d, d, d), label.str()));

    // Ranges and children are separate lists, so a child may have no range; then the radius markup
    // stands alone.
    if (i >= lod->getNumRanges())
        return;
    const float m = lod->getMaxRange(i);
    // A range of 5000 or more, such as an open-ended last one, is not drawn and so cannot swell
    // the bounds of the markup.
    if (m < 5000.0f)
    {
        std::ostringstream rangeLabel;
        rangeLabel << "LOD " << lod->getName() << ", rad=" << m << "\n";
        generator->addChild(makeLabel(c + osg::Vec3(m, m, m), rangeLabel.str()));
        squareThroughCorners(*generator, c, m, colours.range);
        linesToCorners(*generator, c, m, colours.line);
    }
}

osg::ref_ptr<osg::Group> LODMarkup::markupPath(std::vector<osg::Node*>& path)
{
    osg::ref_ptr<osg::Group> root = new osg::Group;
    root->getOrCreateStateSet()->setMode(GL_CULL_FACE,
                                         osg::StateAttribute::OFF | osg::StateAttribute::OVERRIDE);
    // The node under which the next markup goes. Transforms, LODs and geodes each move it one
    // level down; plain groups do not, since they change no position.
    osg::ref_ptr<osg::Group> attach = root;
    std::cerr << "PATH-----\n";

    for (std::size_t k = 0; k < path.size(); ++k)
    {
        osg::Node* n = path[k];
        // A camera is also a Transform, so it has to be sorted out before the branch that would
        // clone it.
        if (!n || dynamic_cast<osg::Camera*>(n))
            continue;
        const std::string& name = n->getName();
        const float radius = n->getBound().radius();
        // Transform, LOD and Geode are tested before the plain group because they are groups as
        // well and the last group branch would swallow them.
        if (osg::Transform* transform = n->asTransform())
        {
            std::cerr << "Transform " << name << ", " << transform->getNumChildren()
                      << " children, bound radius=" << radius << ", parents " << n->getNumParents() << "\n";
            // Own state, so that the programs given to the markup stay off the inspected model.
            osg::ref_ptr<osg::Group> copy = static_cast<osg::Group*>(transform->clone(
                osg::CopyOp(osg::CopyOp::DEEP_COPY_STATESETS | osg::CopyOp::DEEP_COPY_STATEATTRIBUTES)));
            // The copy shares the original's children, since nodes are not copied deeply. Removing
            // them detaches them from the copy alone.
            copy->removeChildren(0, copy->getNumChildren());
            copy->setName(name.empty() ? "no name Transform" : name);
            attach->addChild(copy);
            attach = copy;
        }
        else if (auto* lod = dynamic_cast<osg::LOD*>(n))
        {
            // The next node on the path tells which child, and so which range, is meant. At the
            // end of the path it is null, the index becomes the child count and the log says "(no
            // range)".
            osg::Node* next = k + 1 < path.size() ? path[k + 1] : nullptr;
            const unsigned int i = indexOf(*lod, next);
            auto* paged = dynamic_cast<osg::PagedLOD*>(lod);
            std::string fileName;
            if (paged && i < paged->getNumFileNames())
                fileName = paged->getFileName(i);
            // The file name is fixed, so with several paged LODs the last one written remains.
            if (paged && i < paged->getNumChildren())
                osgDB::writeNodeFile(*paged->getChild(i), "pagedlod.osg");
            std::cerr << lod->className() << " " << name << " " << fileName << " ";
            if (i < lod->getNumRanges())
                std::cerr << lod->getMinRange(i) << "..." << lod->getMaxRange(i);
            else
                std::cerr << "(no range)";
            std::cerr << ", " << lod->getNumChildren() << " children, bound radius=" << radius << ", parents "
                      << n->getNumParents() << "\n";
            osg::ref_ptr<SimpleGeometryGenerator> generator = new SimpleGeometryGenerator;
            generator->setName(name.empty() ? "no name LOD" : name);
            if (paged && paged->getNumFileNames() > 0)
                generator->addDescription(paged->getFileName(0));
            addToGeometry(lod, next, generator.get());
            attach->addChild(generator);
            attach = generator;
        }
        else if (osg::Geode* geode = n->asGeode())
        {
            std::cerr << "Geode  " << name << ", " << geode->getNumDrawables() << " drawables , parents "
                      << n->getNumParents() << "\n";
            printUserValues(*n);
            osg::ref_ptr<SimpleGeometryGenerator> generator = new SimpleGeometryGenerator;
            generator->setName(name);
            // The cube reaches half a unit less than the bounding sphere's radius: radius 10 gives
            // edges 19 long.
            const float half = radius - 0.5f;
            generator->addBoundingBox(cube(n->getBound().center(), half), orange);
            attach->addChild(generator);
            // The markup gets its programs; the inspected geode is not touched.
            osg::ref_ptr<osg::Group> temporary = new osg::Group;
            temporary->setNodeMask(1);
            // Holds the current attachment node, which already contains the new box, so that the
            // generator processes the markup near the geode. The wrapper goes away at the end of
            // this branch.
            temporary->addChild(attach);
            ShaderGenerator::instance()->process(temporary.get(), false, false, true, true);
            osgDB::writeNodeFile(*n, "geode.osg");
            attach = generator;
        }
        else if (osg::Group* group = n->asGroup())
            std::cerr << n->className() << " " << name << ", " << group->getNumChildren()
                      << " children, bound radius=" << radius << ", parents " << n->getNumParents() << "\n";
        else
            std::cerr << n->className() << " " << name << ", parents " << n->getNumParents() << "\n";
    }
    return root;
}

// Builds one marked-up chain per path from a root down to the node, so a node shared by two
// parents yields at least two chains side by side. A null node gives an empty group and writes no
// file.
osg::ref_ptr<osg::Group> LODMarkup::markupPath(osg::Node* node)
{
    osg::ref_ptr<osg::Group> all = new osg::Group;
    if (!node)
        return all;
    osg::NodePathList paths = node->getParentalNodePaths();
    std::cerr << "num paths = " << paths.size() << "\n";
    for (osg::NodePath& path : paths)
        all->addChild(markupPath(path));
    osgDB::writeNodeFile(*all, "lodmarkup.osg");
    return all;
}

} // namespace sceneutils
} // namespace quorvis
