// Qt's OpenGL headers come before OSG's (the other order redefines GL_GLEXT_VERSION).
#include <QGLWidget>
#include <QPaintEngine>
#include <QPainter>

#include "qtapplication/QtApplicationQGraphicsScene.h"

#include "agent/Input.h"
#include "platform/application/Application.h"
#include "qtapplication/HUDHandler.h"
#include "qtapplication/HelpHandler.h"
#include "utils/CoreConfiguration.h"

#include <osg/State>
#include <osg/VertexArrayState>

#include <cfloat>

namespace quorvis
{
namespace qtapplication
{

namespace
{

bool isOpenGL(const QPainter& painter)
{
    const QPaintEngine* engine = painter.paintEngine();
    return engine && (engine->type() == QPaintEngine::OpenGL2 || engine->type() == QPaintEngine::OpenGL);
}

// After Qt's painting, OSG's cached state no longer matches OpenGL's: forget it and apply it again.
void resyncState(osg::State& state)
{
    state.dirtyAllModes();
    state.dirtyAllAttributes();
    state.dirtyAllVertexArrays();
    glActiveTexture(GL_TEXTURE0);
    state.setActiveTextureUnit(0);
    state.apply();
}

// OSG leaves the last drawable's arrays enabled and its buffers bound, and skips enabling or binding them
// again for the same data; the pops after the frame and Qt's painting change both behind its back. With
// none left enabled or bound, the next frame enables and binds all it draws.
void releaseArrays(osg::State& state)
{
    osg::VertexArrayState* arrays = state.getCurrentVertexArrayState();
    if (!arrays)
        return;
    arrays->lazyDisablingOfVertexAttributes();
    arrays->applyDisablingOfVertexAttributes(state);
    arrays->unbindVertexBufferObject();
    arrays->unbindElementBufferObject();
}

} // namespace

QtApplicationQGraphicsScene::QtApplicationQGraphicsScene(QObject* parent, HelpHandler* help, HUDHandler* hud)
    : QGraphicsScene(parent), hud(hud), help(help)
{
}

void QtApplicationQGraphicsScene::setWaterMarkWidth(int width)
{
    const QPixmap logo(
        QString::fromStdString(utility::CoreConfiguration::getImagePath() + "quorvis_logo.png"));
    waterMark = logo.isNull() ? QPixmap() : logo.scaledToWidth(width, Qt::FastTransformation);
}

void QtApplicationQGraphicsScene::drawFrame()
{
    osgViewer::Viewer* viewer = application::Application::instance()->getViewer();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    for (GLenum stack : {GL_TEXTURE, GL_PROJECTION, GL_MODELVIEW})
    {
        glMatrixMode(stack);
        glPushMatrix();
    }
    // The first frame sets OSG's state up; from the second on it must be told of Qt's changes.
    if (frameCount > 0)
        if (osg::State* state = viewer->getCamera()->getGraphicsContext()->getState())
            resyncState(*state);
    viewer->frame(DBL_MAX);
    if (osg::State* state = viewer->getCamera()->getGraphicsContext()->getState())
        releaseArrays(*state);
    agent::Input::instance()->update();
    ++frameCount;
    for (GLenum stack : {GL_MODELVIEW, GL_PROJECTION, GL_TEXTURE})
    {
        glMatrixMode(stack);
        glPopMatrix();
    }
    glPopClientAttrib();
    glPopAttrib();
}

void QtApplicationQGraphicsScene::drawBackground(QPainter* painter, const QRectF&)
{
    if (!isOpenGL(*painter))
        return;
    painter->beginNativePainting();
    drawFrame();
    painter->endNativePainting();

    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    clientStateSaved = true;
    for (GLenum array : {GL_COLOR_ARRAY, GL_EDGE_FLAG_ARRAY, GL_INDEX_ARRAY, GL_NORMAL_ARRAY,
                         GL_SECONDARY_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_VERTEX_ARRAY})
        glDisableClientState(array);
    drawOverlays(*painter);
}

void QtApplicationQGraphicsScene::drawOverlays(QPainter& painter)
{
    if (hud->isEnabled())
        hud->paint(painter);
    if (help->isEnabled())
        help->paint(painter);
    const int width = hud->getWindowWidth();
    const int height = hud->getWindowHeight();
    if (dither)
    {
        painter.setPen(Qt::gray);
        painter.setBrush(QBrush(Qt::gray, Qt::Dense6Pattern));
        painter.drawRect(QRect(QPoint(0, -1), QPoint(width, height - 1)));
    }
    if (application::Application::instance()->isWatermarkShown() && !waterMark.isNull())
        painter.drawPixmap(width - waterMark.width(), height - waterMark.height(), waterMark);
}

void QtApplicationQGraphicsScene::drawForeground(QPainter*, const QRectF&)
{
    if (!clientStateSaved)
        return;
    glPopClientAttrib();
    clientStateSaved = false;
}

} // namespace qtapplication
} // namespace quorvis
