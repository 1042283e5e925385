// A graphics item over the 3D view whose focus keeps keyboard and mouse input from the view.
#pragma once

#include <QObject>

class QGraphicsProxyWidget;

namespace quorvis
{
namespace qtapplication
{
namespace hud
{

class GuiElement : public QObject
{
    Q_OBJECT

public:
    // The proxy is created without parent with these window flags. Once it is added to a scene the scene
    // owns it; until then this element does.
    explicit GuiElement(Qt::WindowFlags flags, QObject* parent = nullptr);
    ~GuiElement() override;

    QGraphicsProxyWidget* getProxyWidget() const { return proxy; }

private:
    QGraphicsProxyWidget* proxy;
};

} // namespace hud
} // namespace qtapplication
} // namespace quorvis
