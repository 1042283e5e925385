// The 3D view's scene: its background is one frame of the core's viewer, then the overlays, the pause
// dither and the watermark.
#pragma once

#include <QGraphicsScene>
#include <QPixmap>

class HUDHandler;
class HelpHandler;

namespace quorvis
{
namespace qtapplication
{

class QtApplicationQGraphicsScene : public QGraphicsScene
{
    Q_OBJECT

public:
    // The overlays are the shell's and are not owned.
    QtApplicationQGraphicsScene(QObject* parent, HelpHandler* help, HUDHandler* hud);

    // Grey dither over the view (pause); the next repaint shows it.
    void setDitherScreen(bool on) { dither = on; }
    void setWaterMark(const QPixmap& pixmap) { waterMark = pixmap; }
    // Reloads "quorvis_logo.png" of the image folder scaled to the width (fast scaling, aspect kept); a
    // missing file gives an empty pixmap.
    void setWaterMarkWidth(int width);
    const QPixmap& getWaterMark() const { return waterMark; }
    // Viewer frames drawn so far.
    long getFrameCount() const { return frameCount; }

protected:
    // Runs on every repaint: one viewer frame and the input update, then the overlays (OpenGL paint
    // engines only: a raster grab of the widget draws nothing here).
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    // Gives Qt's items the client state that drawBackground saved.
    void drawForeground(QPainter* painter, const QRectF& rect) override;

private:
    void drawFrame();
    void drawOverlays(QPainter& painter);

    HUDHandler* hud;
    HelpHandler* help;
    QPixmap waterMark;
    bool dither = false;
    bool clientStateSaved = false;
    long frameCount = 0;
};

} // namespace qtapplication
} // namespace quorvis
