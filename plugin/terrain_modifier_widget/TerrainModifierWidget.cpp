/*
 * Carries a slider and a check box over to the core's dig terrain modifier. A change of either
 * control writes its own value at once, while update() writes both. Each write looks the modifier
 * up anew and keeps no pointer; as long as the dig callback does not exist, the write is dropped.
 * Values set before that point reach the modifier only through update() or a further change of the
 * control.
 */
#include "plugin/terrain_modifier_widget/TerrainModifierWidget.h"

#include "platform/application/Application.h"
#include "terrain/DigUpdateCallback.h"

namespace quorvis
{
namespace plugin
{
namespace terrain_modifier_widget
{

namespace
{
// The dig update callback's modifier; null until the core has made the callback.
dt::TerrainModifier* digTerrainModifier()
{
    terrain::DigUpdateCallback* callback = application::Application::instance()->getDigUpdateCallback();
    return callback ? &callback->getDigTerrainModifier() : nullptr;
}
} // namespace

TerrainModifierWidget::TerrainModifierWidget(QWidget* parent) : QWidget(parent)
{
    // The form connects on_removeTerrainCheckBox_stateChanged by its name.
    setupUi(this);
    connect(compactionSlider, &QSlider::valueChanged, this, &TerrainModifierWidget::onCompactionChanged);
}

float TerrainModifierWidget::getCompactionValue() const
{
    return compactionSlider->value() / 100.0f;
}

bool TerrainModifierWidget::getRemoveTerrain() const
{
    return removeTerrainCheckBox->isChecked();
}

void TerrainModifierWidget::update()
{
    updateTerrainModifierCompactionPercentage();
    updateTerrainModifierRemoveTerrain();
}

void TerrainModifierWidget::updateTerrainModifierCompactionPercentage()
{
    if (dt::TerrainModifier* modifier = digTerrainModifier())
        modifier->setCompactionPercentage(getCompactionValue());
}

void TerrainModifierWidget::updateTerrainModifierRemoveTerrain()
{
    if (dt::TerrainModifier* modifier = digTerrainModifier())
        modifier->setRemoveTerrain(getRemoveTerrain());
}

void TerrainModifierWidget::onCompactionChanged(int value)
{
    // Format 'g' drops trailing zeros: 37 shows as "0.37" and 100 as "1".
    compactionLabel->setText("Compaction: " + QString::number(value / 100.0, 'g', 6));
    updateTerrainModifierCompactionPercentage();
}

void TerrainModifierWidget::on_removeTerrainCheckBox_stateChanged(int state)
{
    // State 0 is Qt::Unchecked. The compaction controls are disabled while terrain is being
    // removed, but the slider keeps its value.
    compactionLabel->setEnabled(state == 0);
    compactionSlider->setEnabled(state == 0);
    updateTerrainModifierRemoveTerrain();
}

} // namespace terrain_modifier_widget
} // namespace plugin
} // namespace quorvis
