// Compass panel: a coordinate converter for one position in six forms, a heading read-out in the status bar
// and a compass overlay in the 3D view.
#pragma once

#include "platform/application/FrameUpdatePlugin.h"
#include "platform/application/MouseHandlerPlugin.h"
#include "platform/widget/WidgetPlugin.h"

#include "plugin/compass_widget/ui_CompassWidgetPlugin.h"

#include <QObject>

#include <osg/MatrixTransform>
#include <osg/Matrixd>
#include <osg/Projection>
#include <osg/Vec3d>
#include <osg/observer_ptr>
#include <osg/ref_ptr>

#include <string>

class QComboBox;
class QLabel;

namespace quorvis
{
namespace plugin
{
namespace compass_widget
{

class CompassWidget;

// The panel's groups (UTM, MGRS, decimal and degrees-minutes-seconds geodetic, geocentric, terrain-local)
// each convert their entry into all the others; numbers are written with eight significant digits in the
// C locale. The position can also come from the camera (once or every frame) or from a press in the 3D
// view. Per frame the heading of the view turns the overlay and the rose, and the status read-out is
// refreshed when the view or the pointer moved or another coordinate system was chosen.
//
// Hemispheres: the band box takes 'N' and 'S' as hemisphere letters (the panel writes them so); any other
// band letter is a latitude band, C to M southern and the rest northern. An MGRS text with its own band
// letter takes its hemisphere from it. GUI thread only.
class CompassWidgetPlugin : public QObject,
                            public widget::plugin::WidgetPlugin,
                            public application::plugin::MouseHandlerPlugin,
                            public application::plugin::FrameUpdatePlugin,
                            private Ui::CompassWidgetPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "quorvis::widget::plugin::WidgetPlugin")
    Q_INTERFACES(quorvis::widget::plugin::WidgetPlugin quorvis::application::plugin::MouseHandlerPlugin
                     quorvis::application::plugin::FrameUpdatePlugin)

public:
    // The systems of the status read-out, by the number each chooser item carries (user data).
    enum CoordinateSystem
    {
        GDC_DEGREES = 0,
        GDC_DMS = 1,
        UTM = 2,
        MGRS = 3,
        GCC = 4,
        TERRAIN_LOCAL = 5
    };

    // Needs the application core; the status bar parts go into the shell's main window when there is one.
    CompassWidgetPlugin();

    // Connects the panel and shows the start position, as "Warp to Start Location" does.
    void initialize() override;

    void handleMouseMoveEvent(QMouseEvent* event, QGraphicsScene* scene) override;
    void handleMousePressEvent(QMouseEvent* event, QGraphicsScene* scene) override;
    void handleMouseReleaseEvent(QMouseEvent*, QGraphicsScene*) override {}
    void handleMouseWheelEvent(QWheelEvent*, QGraphicsScene*) override {}

    void frameUpdate() override;
    void postFrameUpdate() override {}

    // The heading of a view matrix in radians, from +Y towards +X, in [0, 2π); straight down gives π/2.
    static double headingOf(const osg::Matrixd& viewMatrix);
    // Degrees, minutes and seconds of a value as the read-out shows them ("  12º30' 0.00\"").
    static QString formatDms(double value);

public slots:
    void on_copyToClipboardButton_clicked();
    void on_warpButton_clicked();
    void on_pickCoordButton_clicked();
    void on_warpToStartButton_clicked();
    void on_syncButton_clicked();
    void on_toggleSyncButton_clicked();
    void on_gdcTextBox_editingFinished();
    void on_gdcDmsTextBox_editingFinished();
    void on_gccTextBox_editingFinished();
    void on_localTextBox_editingFinished();
    void on_dmsCheckbox_state_changed(int state);
    void displayCompassOn3D(int state);
    void setCompassOn3DSize(int size);
    void on_coordinateSystemChoiceChanged(int index);
    void recalculateFromMgrsChange();
    void recalculateFromUtmChange();
    void toUpper(const QString& text);

private:
    void createStatusBarParts();
    void installValidators();
    void createHudCompass();
    void connectPanel();

    // Writing the groups; `skip` names the one edited.
    void showGeodetic(const osg::Vec3d& latLonHeight);
    void showDms(const osg::Vec3d& latLonHeight);
    void showUtmAndMgrs(double latitude, double longitude);
    void showUtm(unsigned int zone, char letter, double easting, double northing);
    void showGcc(const osg::Vec3d& gcc);
    void showLocal(const osg::Vec3d& local);
    // Writes the terrain-local boxes and converts from them, as an edit there does.
    void showLocalPosition(const osg::Vec3d& local);
    // Geodetic (latitude, longitude, height) to terrain-local and geocentric.
    void fromGeodetic(const osg::Vec3d& latLonHeight, osg::Vec3d& local, osg::Vec3d& gcc) const;
    QList<QLineEdit*> entryBoxes() const;

    void syncInputToCamera();
    void updateStatusText(int x, int y, const osg::Vec3d& eye, double headingDeg);
    QString coordinateText(const osg::Vec3d& local) const;
    osg::Vec3d cameraPosition() const;

    CompassWidget* compassRose;
    bool syncEnabled = false;
    unsigned int utmZone = 31;
    char utmLetter = 'N';
    osg::Matrixd lastViewMatrix;
    bool statusRefreshRequested = false;
    int mouseX = 0;
    int mouseY = 0;
    int sceneHeight = 0;
    QLabel* statusLabel = nullptr;
    QComboBox* systemChooser = nullptr;
    // The overlay belongs to the scene root, which may go first (Qt deletes plug-in objects at exit).
    osg::observer_ptr<osg::Projection> hudProjection;
    osg::observer_ptr<osg::MatrixTransform> compassRotation;
    osg::observer_ptr<osg::MatrixTransform> compassPosition;
    double ringRadius = 2.2;
};

} // namespace compass_widget
} // namespace plugin
} // namespace quorvis
