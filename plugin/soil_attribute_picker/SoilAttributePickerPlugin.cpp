/*
 * Turns a press or drag on the 3D view into numbers in a two-column table. The constructor makes
 * one row per entry of attributeNames. After that a pick runs through pickSoilAttributes, which
 * intersects the scene, has lookupSoilAttributePost fetch the soil at the hit and writes the value
 * column from the top down. Values carry no row number: they are matched to the names by order
 * alone, and nextRow keeps the place between writes. The dragging flag, set by a press while the
 * tool is active and cleared by a release, decides whether a move picks too.
 */
#include "plugin/soil_attribute_picker/SoilAttributePickerPlugin.h"

#include "platform/application/Application.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "platform/dt/SoilAttributeMap.h"
#include "platform/dt/SoilAttributeMapManager.h"
#include "platform/dt/SoilAttributePost.h"
#include "utils/CoreConfiguration.h"

#include <QGraphicsScene>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTableWidget>
#include <QTextStream>

#include <osgUtil/LineSegmentIntersector>

namespace quorvis
{
namespace plugin
{
namespace soil_attribute_picker
{

namespace
{
// The order here fixes the rows, and pickSoilAttributes writes its values by position, so a name
// added, removed or moved needs the same change in its values array. With 21 names and 20 values,
// for example, nextRow would stand at 20 after the first pick and the second would start in the
// last row.
const char* const attributeNames[] = {"Clay (%)",
                                      "Silt (%)",
                                      "Sand (%)",
                                      "Degree of Saturation (%)",
                                      "Frozen (%)",
                                      "Porosity (%)",
                                      "Degree of Compaction (%)",
                                      "Void Ratio",
                                      "Cohesion (Pa)",
                                      "Bulk Dry Density (kg/m^3)",
                                      "Bulk Wet Density (kg/m^3)",
                                      "Clay Mass (kg)",
                                      "Silt Mass (kg)",
                                      "Sand Mass (kg)",
                                      "Water Mass (kg)",
                                      "Total Mass (kg)",
                                      "Total Volume (m^3)",
                                      "Segment Length (m)",
                                      "Number of Segments",
                                      "Loose Soil Length (m)"};

// A double as a text stream writes it by default: 6 significant digits, shortest form.
QString valueText(double value)
{
    // Six digits also hide what widening a float adds: 0.3f is about 0.300000012 as a double but
    // still comes out as "0.3".
    QString text;
    QTextStream(&text) << value;
    return text;
}
} // namespace

// Passes NONE as the tool's dig action, so choosing the picker puts both the dig callback and the
// HUD label on NONE.
SoilAttributePickerPlugin::SoilAttributePickerPlugin()
    : TerrainModifierWidgetPlugin(
          tr("Soil Attribute Picker"),
          QIcon(QString::fromStdString(utility::CoreConfiguration::getIconPath()) + "wand.png"),
          terrain::DigUpdateCallback::NONE),
      attributeTable(new QTableWidget())
{
    ui.setupUi(getWidget());
    attributeTable->setColumnCount(2);
    attributeTable->setHorizontalHeaderLabels(QString("Attribute;Value").split(";"));
    attributeTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    attributeTable->setSelectionMode(QAbstractItemView::SingleSelection);
    // Goes through the same formatting as picked values, so every row starts with "0".
    for (const char* name : attributeNames)
        addAttributeRow(name, 0.0);
    attributeTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    attributeTable->setColumnWidth(0, 155);
    attributeTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    attributeTable->setMinimumWidth(300);
    ui.mainLayout->addWidget(attributeTable);
    attributeTable->setParent(getWidget());
    // Qt hides a widget whose parent changes, so the table is shown explicitly after it has joined
    // the panel.
    attributeTable->show();
}

// Tests only the flag, not isActive(), because the flag can only be set by a press made while the
// tool was active.
void SoilAttributePickerPlugin::handleMouseMoveEvent(QMouseEvent* event, QGraphicsScene* scene)
{
    if (dragging)
        pickSoilAttributes(event->x(), event->y(), scene);
}

// Picks at once, so a click without any movement fills the table too. The button itself is not
// looked at.
void SoilAttributePickerPlugin::handleMousePressEvent(QMouseEvent* event, QGraphicsScene* scene)
{
    if (!isActive())
        return;
    dragging = true;
    pickSoilAttributes(event->x(), event->y(), scene);
}

// Does not ask isActive(), so a drag also ends when another tool has become the current one before
// the release.
void SoilAttributePickerPlugin::handleMouseReleaseEvent(QMouseEvent*, QGraphicsScene*)
{
    dragging = false;
}

// Fills the value column from the nearest hit under the pixel. The flip of y maps the top line to
// the highest scene line: in a scene 768 high, y = 0 becomes 767 and y = 767 becomes 0.
void SoilAttributePickerPlugin::pickSoilAttributes(int x, int y, QGraphicsScene* scene)
{
    // The view counts y downwards, the scene upwards.
    const int sceneY = int(scene->sceneRect().height()) - 1 - y;
    osgUtil::LineSegmentIntersector::Intersections hits;
    // The mask lets nodes with any non-zero node mask be hit. Returning here, before anything is
    // written, is what keeps the old values when the pick misses.
    if (!application::Application::instance()->getViewer()->computeIntersections(float(x), float(sceneY),
                                                                                 hits, 0xFFFFFFFF))
        return;
    // Intersections are ordered along the line of sight, so the first one is the surface nearest
    // the eye.
    const osg::Vec3d point = hits.begin()->getWorldIntersectPoint();
    // The post starts without soil and the lookup leaves it so when there is no page. A missing
    // page and a post without layers therefore both end in the default segment and take the
    // clearing branch below.
    dt::SoilAttributePost post;
    lookupSoilAttributePost(point, post);
    const dt::SoilAttributeSegment segment =
        post.hasSegments() ? post.getTopSegment() : dt::SoilAttributeSegment();
    if (!segment.valid())
    {
        clearAttributeValues();
        return;
    }
    // Scaled in single precision, as the data model keeps them.
    const float values[] = {segment.getClayPercentage() * 100.0f,
                            segment.getSiltPercentage() * 100.0f,
                            segment.getSandPercentage() * 100.0f,
                            segment.getDegreeOfSaturation() * 100.0f,
                            segment.getFrozenPercentage() * 100.0f,
                            segment.getPorosity() * 100.0f,
                            segment.getDegreeOfCompaction() * 100.0f,
                            segment.getVoidRatio(),
                            segment.getCohesion() * 1000.0f,
                            segment.getBulkDryDensity(),
                            segment.getBulkWetDensity(),
                            segment.getClayMass(),
                            segment.getSiltMass(),
                            segment.getSandMass(),
                            segment.getWaterMass(),
                            segment.getWetMass(),
                            segment.getVolume(),
                            segment.getLength(),
                            float(post.getNumSegments()),
                            post.getLooseSoilLength()};
    // Each call fills one row and steps to the next. Twenty values over twenty rows bring nextRow
    // back to 0, ready for the next pick.
    for (float value : values)
        setAttributeValue(double(value));
}

// Goes from the point to the page that covers it, then to a position on that page's grid, and
// reads the soil interpolated there. Without a manager or a page, post keeps what the caller put
// in it.
void SoilAttributePickerPlugin::lookupSoilAttributePost(const osg::Vec3d& point,
                                                        dt::SoilAttributePost& post) const
{
    dt::SoilAttributeMapManager* manager =
        dt::DynamicTerrainManager::instance()->getSoilAttributeMapManager();
    if (manager == nullptr)
        return;
    // The world point is used unchanged as the terrain's local coordinate. Its height takes part
    // only in the page index; the grid position needs x and y alone.
    const gmtl::Vec3d local(point.x(), point.y(), point.z());
    const dt::SoilAttributeMap* map = manager->getSoilAttributeMap(manager->toDynamicTerrainPageIndex(local));
    if (map == nullptr)
        return;
    post = map->getInterpolatedSoilAttributePost(map->terrainLocalCoordToGrid(local[0], local[1]));
}

void SoilAttributePickerPlugin::addAttributeRow(const QString& name, double value)
{
    addRow(name, valueText(value));
}

void SoilAttributePickerPlugin::addRow(const QString& name, const QString& value)
{
    // The row count before the insertion is the index of the new last row.
    const int row = attributeTable->rowCount();
    attributeTable->insertRow(row);
    // Replaces an item's default flags, which include editing, so the user can select cells but
    // not type into them.
    const Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    auto* nameItem = new QTableWidgetItem(name);
    nameItem->setFlags(flags);
    auto* valueItem = new QTableWidgetItem(value);
    valueItem->setFlags(flags);
    attributeTable->setItem(row, 0, nameItem);
    attributeTable->setItem(row, 1, valueItem);
}

void SoilAttributePickerPlugin::setAttributeValue(double value)
{
    setAttributeValue(valueText(value));
}

void SoilAttributePickerPlugin::setAttributeValue(const QString& value)
{
    // The step below happens even if the cell has no item, so the values that follow still land in
    // their own rows.
    if (QTableWidgetItem* item = attributeTable->item(nextRow, 1))
        item->setText(value);
    // Wraps after the last row: (19 + 1) % 20 = 0. The table must have at least one row, which the
    // constructor sees to.
    nextRow = (nextRow + 1) % attributeTable->rowCount();
}

// Empties the texts but keeps the items, since setAttributeValue writes only into existing ones.
// nextRow is not touched, so the next pick still begins at row 0.
void SoilAttributePickerPlugin::clearAttributeValues()
{
    for (int row = 0; row < attributeTable->rowCount(); ++row)
        if (QTableWidgetItem* item = attributeTable->item(row, 1))
            item->setText(QString());
}

} // namespace soil_attribute_picker
} // namespace plugin
} // namespace quorvis
