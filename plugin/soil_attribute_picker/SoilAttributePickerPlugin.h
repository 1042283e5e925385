// The soil attribute picker: a terrain tool that shows the soil column under the cursor.
#pragma once

#include "plugin/terrain_modifier_widget/TerrainModifierWidgetPlugin.h"

#include "plugin/soil_attribute_picker/ui_SoilAttributePickerWidgetPlugin.h"

class QTableWidget;

namespace quorvis
{
namespace dt
{
class SoilAttributePost;
}

namespace plugin
{
namespace soil_attribute_picker
{

// While the tool is active a press on the 3D view (and a drag with the button held) picks the scene under
// the cursor and fills the Attribute/Value table with twenty values of the soil column there: eighteen of
// its top layer (percentages x 100, cohesion in Pa), its layer count and its loose soil length. No hit
// keeps the values; a hit without soil empties them. GUI thread only.
class SoilAttributePickerPlugin : public terrain_modifier_widget::TerrainModifierWidgetPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "quorvis::widget::plugin::WidgetPlugin")
    Q_INTERFACES(quorvis::widget::plugin::WidgetPlugin quorvis::application::plugin::MouseHandlerPlugin)

public:
    SoilAttributePickerPlugin();

    void handleMouseMoveEvent(QMouseEvent* event, QGraphicsScene* scene) override;
    void handleMousePressEvent(QMouseEvent* event, QGraphicsScene* scene) override;
    void handleMouseReleaseEvent(QMouseEvent* event, QGraphicsScene* scene) override;

private:
    // (x, y) in view pixels, y down.
    void pickSoilAttributes(int x, int y, QGraphicsScene* scene);
    void lookupSoilAttributePost(const osg::Vec3d& point, dt::SoilAttributePost& post) const;
    void addAttributeRow(const QString& name, double value);
    void addRow(const QString& name, const QString& value);
    void setAttributeValue(double value);
    void setAttributeValue(const QString& value);
    void clearAttributeValues();

    Ui_SoilAttributePickerWidgetPlugin ui;
    bool dragging = false;
    int nextRow = 0;
    QTableWidget* attributeTable;
};

} // namespace soil_attribute_picker
} // namespace plugin
} // namespace quorvis
