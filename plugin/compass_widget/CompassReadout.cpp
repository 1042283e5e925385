// The per-frame side of the compass plug-in: heading, overlay, status read-out.
#include "plugin/compass_widget/CompassWidget.h"
#include "plugin/compass_widget/CompassWidgetPlugin.h"
#include "plugin/compass_widget/PanelNumbers.h"

#include "platform/application/Application.h"
#include "terrain/TerrainManager.h"
#include "utils/CoordConverter.h"

#include <QComboBox>
#include <QLabel>

#include <osgUtil/LineSegmentIntersector>

#include "platform/gmtl/Vec.h"

#include <algorithm>
#include <cmath>

namespace quorvis
{
namespace plugin
{
namespace compass_widget
{

namespace
{
application::Application* core()
{
    return application::Application::instance();
}
} // namespace

// The arc cosine of the normalised y gives 0 to π and cannot tell left from right, so a negative x
// mirrors the angle. Looking along +X gives π/2 (90 degrees); looking along -X has the same arc
// cosine and becomes 2π - π/2 (270 degrees).
double CompassWidgetPlugin::headingOf(const osg::Matrixd& viewMatrix)
{
    osg::Vec3d eye, centre, up;
    viewMatrix.getLookAt(eye, centre, up, 1.0);
    osg::Vec2d d(centre.x() - eye.x(), centre.y() - eye.y());
    if (d.length() > 0.0)
        d.normalize();
    // Rounding can take the normalised component past 1.
    const double a = std::acos(std::clamp(d.y(), -1.0, 1.0));
    return d.x() < 0.0 ? 2.0 * M_PI - a : a;
}

QString CompassWidgetPlugin::formatDms(double value)
{
    return dmsText(value);
}

// Heading, rose and overlay are renewed on every call. The status text, which may cost a ray
// intersection, waits for a changed view or a request.
void CompassWidgetPlugin::frameUpdate()
{
    const osg::Matrixd view = core()->getViewer()->getCamera()->getViewMatrix();
    osg::Vec3d eye, centre, up;
    view.getLookAt(eye, centre, up, 1.0);
    const double heading = headingOf(view);
    const double headingDeg = heading * 57.29577951308232;

    compassRose->setHeading(headingDeg);
    orientationLabel->setText("Orientation (deg): " + QString::number(headingDeg, 'g', 8));
    compassRose->update();
    // A positive angle about +Z is anticlockwise seen from +Z, whereas the rose's needle turns
    // clockwise by the same heading.
    if (compassRotation.valid())
        compassRotation->setMatrix(osg::Matrixd::rotate(heading, osg::Vec3d(0.0, 0.0, 1.0)));
    int x, y, width, height;
    // The projection follows the window size, so one unit stays one pixel after a resize, with the
    // origin at the lower left.
    core()->getGraphicsWindow()->getWindowRectangle(x, y, width, height);
    if (hudProjection.valid())
        hudProjection->setMatrix(osg::Matrixd::ortho2D(0, width, 0, height));

    if (syncEnabled)
        syncInputToCamera();
    // The flag covers what the matrix comparison misses: pointer moves and a new coordinate system
    // under a still camera.
    if (view != lastViewMatrix || statusRefreshRequested)
    {
        updateStatusText(mouseX, mouseY, eye, headingDeg);
        lastViewMatrix = view;
        statusRefreshRequested = false;
    }
}

void CompassWidgetPlugin::updateStatusText(int x, int y, const osg::Vec3d& eye, double headingDeg)
{
    QString text = "Camera: (" + coordinateText(eye) + ")";
    if (!isMouseWithinGuiDialog(x, y))
    {
        osgUtil::LineSegmentIntersector::Intersections hits;
        // Mouse y counts down from the top, the viewer's y up from the bottom: with a height of
        // 600, row 0 becomes 599. Hits are ordered along the ray, so begin() is the nearest;
        // without a hit the cursor part is left out.
        if (core()->getViewer()->computeIntersections(float(x), float(sceneHeight - y - 1), hits, 0xFFFFFFFF))
            text += ", Cursor: (" + coordinateText(hits.begin()->getWorldIntersectPoint()) + ")";
    }
    text += ", Heading (deg): " + fixedField(headingDeg, 6, 2);
    statusLabel->setText(text);
}

QString CompassWidgetPlugin::coordinateText(const osg::Vec3d& p) const
{
    // This is the number stored with the item, not its row, because the list order differs from
    // the enum.
    const int system = systemChooser->currentData().toInt();
    const gmtl::Vec3d local(p.x(), p.y(), p.z());
    gmtl::Vec3d r; // longitude, latitude, height
    if (system == GDC_DEGREES || system == GDC_DMS || system == UTM || system == MGRS)
        terrain::TerrainManager::instance()->convertTerrainLocalToGdc(local, r);
    unsigned int zone = 0;
    char letter = 'N';
    double easting = 0.0, northing = 0.0;
    if (system == UTM || system == MGRS)
        utility::CoordConverter::convertGdcToUtm(r[1], r[0], zone, letter, easting, northing);

    switch (system)
    {
    case GDC_DEGREES:
        return fixedField(r[1], 11, 6) + ", " + fixedField(r[0], 11, 6) + ", " + fixedField(r[2], 8, 2);
    case GDC_DMS:
        return dmsText(r[1]) + ", " + dmsText(r[0]) + ", " + fixedField(r[2], 8, 2);
    case UTM:
        // The casts drop the fraction: an easting of 448251.9 shows as 448251.
        return QString("%1%2 %3 %4")
            .arg(zone, 2)
            .arg(QChar(letter))
            .arg(long(easting), 5)
            .arg(long(northing), 5);
    case MGRS:
        return QString::fromStdString(
            utility::CoordConverter::convertUtmToMgrs(easting, northing, zone, letter, 5));
    case GCC:
    {
        gmtl::Vec3d g;
        terrain::TerrainManager::instance()->convertTerrainLocalToGcc(local, g);
        return fixedField(g[0], 10, 2) + ", " + fixedField(g[1], 10, 2) + ", " + fixedField(g[2], 10, 2);
    }
    case TERRAIN_LOCAL:
        return fixedField(p.x(), 9, 2) + ", " + fixedField(p.y(), 9, 2) + ", " + fixedField(p.z(), 9, 2);
    default:
        return QString();
    }
}

void CompassWidgetPlugin::on_coordinateSystemChoiceChanged(int)
{
    // The next frameUpdate() reads the new choice and supplies the eye and heading that the text
    // needs.
    statusRefreshRequested = true;
}

void CompassWidgetPlugin::displayCompassOn3D(int state)
{
    // A zero mask makes traversals skip the node, so the overlay stays in the scene and can be
    // shown again.
    if (compassPosition.valid())
        compassPosition->setNodeMask(state > 0 ? ~0u : 0u);
}

void CompassWidgetPlugin::setCompassOn3DSize(int size)
{
    // The left matrix applies first, so the offset itself is not scaled. With ringRadius 2.2, a
    // size of 50 moves the origin by 110 along x and y.
    const double offset = size * ringRadius;
    if (compassPosition.valid())
        compassPosition->setMatrix(osg::Matrixd::scale(size, size, 0.0) *
                                   osg::Matrixd::translate(offset, offset, -1.0));
}

} // namespace compass_widget
} // namespace plugin
} // namespace quorvis
