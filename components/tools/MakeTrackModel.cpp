// Writes a track model: links around a stadium (straight run, two wheels of half the track's height) in the
// model's y-z plane, centred at its origin, with one animation that moves every link on to the next link's
// place over one unit of animation time.
//
//   quorvis_make_track_model <output file> <straight length> <height> <width> <links>
#include <osg/Geode>
#include <osg/MatrixTransform>
#include <osg/Shape>
#include <osg/ShapeDrawable>
#include <osgAnimation/Animation>
#include <osgAnimation/BasicAnimationManager>
#include <osgAnimation/Channel>
#include <osgAnimation/StackedQuaternionElement>
#include <osgAnimation/StackedTranslateElement>
#include <osgAnimation/UpdateMatrixTransform>
#include <osgDB/WriteFile>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>

namespace
{

constexpr double pi = 3.14159265358979323846;
// Intervals per link, so each channel gets 7 keys. Playback interpolates linearly between them,
// which turns the wheel arcs into short chords; more keys follow the curve more closely.
constexpr int keysPerLink = 6;

// A place on the loop: the bottom run from front to rear, the rear wheel, the top run, the front wheel.
struct Place
{
    osg::Vec3 position;
    // In radians: pi on the bottom run, pi to 2 pi up the rear wheel, 0 on the top run and 0 to pi
    // down the front wheel. The step from 2 pi to 0 is no jump, as both are the same orientation.
    double pitch; // about +X
};

// Maps a distance along the loop to a place by taking off each section's length until the rest
// falls inside one. With length 4 and radius 1, s = 5 leaves 1 after the bottom run, so a = 1 on
// the rear wheel: y = -2 - sin 1 = -2.84, z = -cos 1 = -0.54 and pitch = pi + 1.
Place placeAt(double s, double length, double radius)
{
    const double arc = pi * radius;
    const double perimeter = 2.0 * length + 2.0 * arc;
    // fmod keeps the sign of s, so a negative distance needs one perimeter added to land in range.
    s = std::fmod(s, perimeter);
    if (s < 0.0)
        s += perimeter;
    if (s < length)
        return {osg::Vec3(0.0f, float(length / 2 - s), float(-radius)), pi};
    s -= length;
    if (s < arc)
    {
        const double a = s / radius; // 0 at the bottom, pi at the top
        return {osg::Vec3(0.0f, float(-length / 2 - radius * std::sin(a)), float(-radius * std::cos(a))),
                pi + a};
    }
    s -= arc;
    if (s < length)
        return {osg::Vec3(0.0f, float(-length / 2 + s), float(radius)), 0.0};
    s -= length;
    const double a = s / radius; // 0 at the top, pi at the bottom
    // At a = pi this gives y = length / 2 and z = -radius with pitch pi, which is where the bottom
    // run starts, so the loop closes.
    return {osg::Vec3(0.0f, float(length / 2 + radius * std::sin(a)), float(radius * std::cos(a))), a};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6)
    {
        std::cerr << "usage: " << argv[0] << " <output> <straight length> <height> <width> <links>\n";
        return 2;
    }
    const double length = std::atof(argv[2]), radius = std::atof(argv[3]) / 2.0, width = std::atof(argv[4]);
    const int links = std::atoi(argv[5]);
    // atof and atoi give 0 for text that is not a number, which fails here too. Writing the tests
    // as !(x > 0.0) also rejects NaN.
    if (!(length > 0.0) || !(radius > 0.0) || !(width > 0.0) || links < 1)
    {
        std::cerr << "lengths must be above 0 and there must be at least one link\n";
        return 2;
    }
    const double pitchLength = (2.0 * length + 2.0 * pi * radius) / links;

    // One box shared by all links. It is 0.8 of the link spacing long, which leaves a gap of 0.2
    // between neighbours on the straight runs.
    osg::ref_ptr<osg::Geode> shape = new osg::Geode;
    shape->addDrawable(new osg::ShapeDrawable(
        new osg::Box(osg::Vec3(), float(width), float(pitchLength * 0.8), float(radius * 0.15))));

    osg::ref_ptr<osg::MatrixTransform> track = new osg::MatrixTransform;
    track->setName("track");
    osg::ref_ptr<osgAnimation::Animation> animation = new osgAnimation::Animation;
    animation->setName("links");
    animation->setPlayMode(osgAnimation::Animation::LOOP);
    for (int i = 0; i < links; ++i)
    {
        const std::string name = "link" + std::to_string(i);
        osg::ref_ptr<osg::MatrixTransform> link = new osg::MatrixTransform;
        link->setName(name);
        // Marks the transform as changing at run time, so that OSG's optimizer does not flatten it
        // into the geometry.
        link->setDataVariance(osg::Object::DYNAMIC);
        link->addChild(shape.get());
        // Channels find their link by this name and their element by "translate" or "rotate", so
        // these strings must match the target and channel names set below.
        osg::ref_ptr<osgAnimation::UpdateMatrixTransform> update =
            new osgAnimation::UpdateMatrixTransform(name);
        // The box is 0.15 of the radius thick, so placing its centre at 1.075 radii puts its inner
        // face exactly on the wheel radius. The keys below use the same factor; otherwise the
        // links would jump when the animation starts.
        const Place start = placeAt(i * pitchLength, length, radius * 1.075);
        // Translate comes before rotate in the stack, which turns the link about its own centre
        // and then moves it. The other order would swing it around the track's origin.
        update->getStackedTransforms().push_back(
            new osgAnimation::StackedTranslateElement("translate", start.position));
        update->getStackedTransforms().push_back(
            new osgAnimation::StackedQuaternionElement("rotate", osg::Quat(start.pitch, osg::X_AXIS)));
        link->setUpdateCallback(update.get());
        track->addChild(link.get());

        osg::ref_ptr<osgAnimation::Vec3LinearChannel> move = new osgAnimation::Vec3LinearChannel;
        move->setName("translate");
        move->setTargetName(name);
        osg::ref_ptr<osgAnimation::QuatSphericalLinearChannel> turn =
            new osgAnimation::QuatSphericalLinearChannel;
        turn->setName("rotate");
        turn->setTargetName(name);
        // Both ends are included: k = 0 is the link's own start place, and k = 6 is one spacing
        // further, so link 0 ends where link 1 starts.
        for (int k = 0; k <= keysPerLink; ++k)
        {
            const double t = double(k) / keysPerLink;
            const Place p = placeAt((i + t) * pitchLength, length, radius * 1.075);
            move->getOrCreateSampler()->getOrCreateKeyframeContainer()->push_back(
                osgAnimation::Vec3Keyframe(t, p.position));
            turn->getOrCreateSampler()->getOrCreateKeyframeContainer()->push_back(
                osgAnimation::QuatKeyframe(t, osg::Quat(p.pitch, osg::X_AXIS)));
        }
        animation->addChannel(move.get());
        animation->addChannel(turn.get());
    }
    osg::ref_ptr<osgAnimation::BasicAnimationManager> manager = new osgAnimation::BasicAnimationManager;
    manager->registerAnimation(animation.get());
    // The manager looks for its targets below the node it is attached to, so it belongs on the
    // parent of the links.
    track->setUpdateCallback(manager.get());

    // The file name's extension selects the osgDB writer, so an unsupported one fails here.
    if (!osgDB::writeNodeFile(*track, argv[1]))
    {
        std::cerr << "cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
