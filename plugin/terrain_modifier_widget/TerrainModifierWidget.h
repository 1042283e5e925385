// The terrain tools' parameter panel: compaction and "Remove Terrain" of the dig terrain modifier.
#pragma once

#include "plugin/terrain_modifier_widget/ui_TerrainModifierWidget.h"

#include <QWidget>

namespace quorvis
{
namespace plugin
{
namespace terrain_modifier_widget
{

// Edits the terrain modifier of the application core's dig update callback in place. GUI thread only.
class TerrainModifierWidget : public QWidget, private Ui::TerrainModifierWidget
{
    Q_OBJECT

public:
    explicit TerrainModifierWidget(QWidget* parent);

    // Slider value / 100.
    float getCompactionValue() const;
    bool getRemoveTerrain() const;
    // Pushes both values to the dig terrain modifier.
    void update();

protected:
    void updateTerrainModifierCompactionPercentage();
    void updateTerrainModifierRemoveTerrain();

private slots:
    void onCompactionChanged(int value);
    void on_removeTerrainCheckBox_stateChanged(int state);
};

} // namespace terrain_modifier_widget
} // namespace plugin
} // namespace quorvis
