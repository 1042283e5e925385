/*
 * Keeps one position in step across the panel's groups of entry boxes. Each conversion slot reads
 * its own group, derives the other forms through TerrainManager and CoordConverter, and writes
 * them with the show methods. The start position, the camera and picks in the 3D view come in
 * through showLocalPosition(), which fills the terrain-local boxes and runs their slot. The boxes
 * themselves hold the position; a UTM zone and letter are kept beside them for reading MGRS texts.
 * Writing a box with setText() does not emit editingFinished, so one conversion does not set off
 * another.
 */
#include "plugin/compass_widget/CompassWidgetPlugin.h"

#include "platform/application/Application.h"
#include "plugin/compass_widget/CompassWidget.h"
#include "plugin/compass_widget/PanelNumbers.h"
#include "qtapplication/QtApplication.h"
#include "qtapplication/QtApplicationController.h"
#include "terrain/TerrainManager.h"
#include "utils/CoordConverter.h"
#include "utils/CoreConfiguration.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleValidator>
#include <QIntValidator>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QRegExpValidator>
#include <QStatusBar>

#include "platform/gmtl/Vec.h"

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

osg::Vec3d toOsg(const gmtl::Vec3d& v)
{
    return osg::Vec3d(v[0], v[1], v[2]);
}

gmtl::Vec3d toGmtl(const osg::Vec3d& v)
{
    return gmtl::Vec3d(v.x(), v.y(), v.z());
}

osg::Vec3d localToGcc(const osg::Vec3d& local)
{
    gmtl::Vec3d gcc;
    terrain::TerrainManager::instance()->convertTerrainLocalToGcc(toGmtl(local), gcc);
    return toOsg(gcc);
}

// The component accessors return references, so the converter writes straight into g: latitude in
// x, longitude in y, height in z. The geodetic vectors passed between the panel's methods keep
// this order.
osg::Vec3d gccToGdc(const osg::Vec3d& gcc)
{
    osg::Vec3d g;
    utility::CoordConverter::convertGccToGdc(gcc.x(), gcc.y(), gcc.z(), g.x(), g.y(), g.z());
    return g;
}

// A band box letter: 'N' and 'S' are hemisphere letters, any other a latitude band (C to M southern).
char hemisphereOfBoxLetter(char letter)
{
    // Without this test 'S' would fall outside C to M and come out as northern. Expects an
    // upper-case letter.
    if (letter == 'N' || letter == 'S')
        return letter;
    return (letter >= 'C' && letter <= 'M') ? 'S' : 'N';
}

// The band letter of an MGRS text that carries zone and band (odd length), or 0.
char mgrsBand(const QString& text)
{
    // Square letters and digits come in pairs, so a zone of two digits plus a band makes the
    // length odd. "31U DQ 48251 11932" packs to 15 characters and yields 'U'; "DQ 48251 11932"
    // packs to 12 and yields 0.
    const QString compact = text.simplified().remove(' ');
    if (compact.size() % 2 == 1 && compact.size() >= 3)
        return compact.at(2).toUpper().toLatin1();
    return 0;
}

} // namespace

CompassWidgetPlugin::CompassWidgetPlugin()
    : WidgetPlugin("Compass", QIcon(QString::fromStdString(utility::CoreConfiguration::getIconPath()) +
                                    "flag_blue.png")),
      compassRose(new CompassWidget())
{
    // Creates the boxes, labels and layouts that the steps below use, so it has to come first.
    setupUi(getWidget());
    // The rose sits in the panel's top row beside the orientation label, and lives as long as the panel.
    compassRose->setParent(compassWidget);
    compassFrameLayout->addWidget(compassRose, 1, 0);
    createStatusBarParts();
    double easting, northing;
    // Latitude 0, longitude 0 lies in zone 31 and gives the stored zone and letter a starting
    // value before a position has been shown.
    utility::CoordConverter::convertGdcToUtm(0.0, 0.0, utmZone, utmLetter, easting, northing);
    utility::CoordConverter::convertUtmToMgrs(easting, northing, utmZone, utmLetter, 5);
    installValidators();
    createHudCompass();
}

void CompassWidgetPlugin::createStatusBarParts()
{
    // The panel is the first parent; adding a widget to the status bar below hands it over to that
    // bar.
    statusLabel = new QLabel(getWidget());
    statusLabel->setObjectName("compassStatusLabel");
    // Together with the fixed-width fields of the read-out, this keeps the text from shifting as
    // numbers change.
    statusLabel->setFont(fixedPitchFont());
    systemChooser = new QComboBox(getWidget());
    systemChooser->setObjectName("coordinateSystemChooser");
    // The rows do not follow the enum: the third row is GCC, whose number is 4. The number
    // therefore travels as user data, and coordinateText() reads that instead of the row.
    const std::pair<const char*, CoordinateSystem> systems[] = {{"GDC degrees", GDC_DEGREES},
                                                                {"GDC deg:min:sec", GDC_DMS},
                                                                {"GCC", GCC},
                                                                {"UTM", UTM},
                                                                {"MGRS", MGRS},
                                                                {"Terrain Local", TERRAIN_LOCAL}};
    for (const auto& [text, number] : systems)
        systemChooser->addItem(text, int(number));
    systemChooser->setCurrentIndex(0);
    // Connected after filling, because adding the first item to an empty chooser already changes
    // its index.
    connect(systemChooser, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CompassWidgetPlugin::on_coordinateSystemChoiceChanged);

    qtapplication::QtApplication* shell =
        qtapplication::QtApplicationController::instance()->getQtApplication();
    if (shell && shell->getQMainWindow())
    {
        shell->getQMainWindow()->statusBar()->addPermanentWidget(statusLabel);
        shell->getQMainWindow()->statusBar()->addPermanentWidget(systemChooser);
    }
    else
    {
        // Without a shell they stay hidden children of the panel.
        statusLabel->hide();
        systemChooser->hide();
    }
}

// Validators act on typing and hold back editingFinished while the text is not acceptable;
// setText() bypasses them. The MGRS box has none, since its text is checked by the conversion
// itself.
void CompassWidgetPlugin::installValidators()
{
    // A line edit does not own its validator, so one object can serve many boxes and is owned by
    // the panel.
    auto* numbers = new QDoubleValidator(getWidget());
    numbers->setLocale(QLocale::c());
    for (QLineEdit* box :
         {gdcLatitudeTextBox, gdcLongitudeTextBox, gdcElevationTextBox, gccXTextBox, gccYTextBox, gccZTextBox,
          localXTextBox, localYTextBox, localZTextBox, utmEastingTextBox, utmNorthingTextBox})
        box->setValidator(numbers);
    utmZoneTextBox->setValidator(new QIntValidator(1, 60, getWidget()));
    utmBandTextBox->setValidator(new QRegExpValidator(QRegExp("[C-X]", Qt::CaseInsensitive), getWidget()));
    latDegText->setValidator(new QIntValidator(-90, 90, getWidget()));
    lonDegText->setValidator(new QIntValidator(-180, 180, getWidget()));
    for (QLineEdit* box : {latMinText, latSecText, lonMinText, lonSecText})
        box->setValidator(new QIntValidator(0, 59, getWidget()));
    // The search finds every validator created above through its parent, the panel. The C locale
    // keeps the decimal point a '.', matching the numbers the panel writes, whatever the system's
    // language.
    for (QValidator* validator : getWidget()->findChildren<QValidator*>())
        validator->setLocale(QLocale::c());
}

// The slots belong to this object and not to the panel widget given to setupUi(), so they are
// connected by hand. Call it once: a second call would connect everything twice, and each click or
// edit would then run its slot twice.
void CompassWidgetPlugin::connectPanel()
{
    connect(copyToClipboardButton, &QPushButton::clicked, this,
            &CompassWidgetPlugin::on_copyToClipboardButton_clicked);
    connect(warpButton, &QPushButton::clicked, this, &CompassWidgetPlugin::on_warpButton_clicked);
    connect(pickCoordButton, &QPushButton::clicked, this, &CompassWidgetPlugin::on_pickCoordButton_clicked);
    connect(warpToStartButton, &QPushButton::clicked, this,
            &CompassWidgetPlugin::on_warpToStartButton_clicked);
    connect(syncButton, &QPushButton::clicked, this, &CompassWidgetPlugin::on_syncButton_clicked);
    connect(toggleSyncButton, &QPushButton::clicked, this, &CompassWidgetPlugin::on_toggleSyncButton_clicked);
    // editingFinished comes with Return or loss of focus, so a group is converted when a box is
    // left and not at each key.
    for (QLineEdit* box : {gdcLatitudeTextBox, gdcLongitudeTextBox, gdcElevationTextBox})
        connect(box, &QLineEdit::editingFinished, this, &CompassWidgetPlugin::on_gdcTextBox_editingFinished);
    for (QLineEdit* box :
         {latDegText, latMinText, latSecText, lonDegText, lonMinText, lonSecText, elevDmsText})
        connect(box, &QLineEdit::editingFinished, this,
                &CompassWidgetPlugin::on_gdcDmsTextBox_editingFinished);
    for (QLineEdit* box : {gccXTextBox, gccYTextBox, gccZTextBox})
        connect(box, &QLineEdit::editingFinished, this, &CompassWidgetPlugin::on_gccTextBox_editingFinished);
    for (QLineEdit* box : {localXTextBox, localYTextBox, localZTextBox})
        connect(box, &QLineEdit::editingFinished, this,
                &CompassWidgetPlugin::on_localTextBox_editingFinished);
    connect(dmsCheckBox, &QCheckBox::stateChanged, this, &CompassWidgetPlugin::on_dmsCheckbox_state_changed);
    connect(displayOn3DCheckBox, &QCheckBox::stateChanged, this, &CompassWidgetPlugin::displayCompassOn3D);
    connect(sizeOn3DSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &CompassWidgetPlugin::setCompassOn3DSize);
    connect(mgrsTextBox, &QLineEdit::editingFinished, this, &CompassWidgetPlugin::recalculateFromMgrsChange);
    for (QLineEdit* box : {utmZoneTextBox, utmBandTextBox, utmEastingTextBox, utmNorthingTextBox})
        connect(box, &QLineEdit::editingFinished, this, &CompassWidgetPlugin::recalculateFromUtmChange);
    connect(utmBandTextBox, &QLineEdit::textEdited, this, &CompassWidgetPlugin::toUpper);
}

void CompassWidgetPlugin::initialize()
{
    connectPanel();
    on_warpToStartButton_clicked();
}

// Lists the boxes that are locked while the camera drives the panel. A new entry box belongs here
// too, or it stays editable while syncing overwrites it.
QList<QLineEdit*> CompassWidgetPlugin::entryBoxes() const
{
    return {utmZoneTextBox,     utmBandTextBox,      utmEastingTextBox,   utmNorthingTextBox, mgrsTextBox,
            gdcLatitudeTextBox, gdcLongitudeTextBox, gdcElevationTextBox, latDegText,         latMinText,
            latSecText,         lonDegText,          lonMinText,          lonSecText,         elevDmsText,
            gccXTextBox,        gccYTextBox,         gccZTextBox,         localXTextBox,      localYTextBox,
            localZTextBox};
}

// Writing the groups.

void CompassWidgetPlugin::showGeodetic(const osg::Vec3d& g)
{
    gdcLatitudeTextBox->setText(numberText(g.x()));
    gdcLongitudeTextBox->setText(numberText(g.y()));
    gdcElevationTextBox->setText(numberText(g.z()));
}

void CompassWidgetPlugin::showDms(const osg::Vec3d& g)
{
    const Dms lat = toDms(g.x());
    const Dms lon = toDms(g.y());
    latDegText->setText(lat.degreesText());
    latMinText->setText(QString::number(lat.minutes));
    latSecText->setText(numberText(lat.seconds));
    lonDegText->setText(lon.degreesText());
    lonMinText->setText(QString::number(lon.minutes));
    lonSecText->setText(numberText(lon.seconds));
    elevDmsText->setText(numberText(g.z()));
}

// Writes both grid forms from one conversion, so that they describe the same point.
void CompassWidgetPlugin::showUtmAndMgrs(double latitude, double longitude)
{
    unsigned int zone;
    char letter;
    double easting, northing;
    utility::CoordConverter::convertGdcToUtm(latitude, longitude, zone, letter, easting, northing);
    mgrsTextBox->setText(QString::fromStdString(
        utility::CoordConverter::convertUtmToMgrs(easting, northing, zone, letter, 5)));
    // recalculateFromMgrsChange() passes these to the parser and falls back on the letter when a
    // text has no band of its own.
    utmZone = zone;
    utmLetter = letter;
    showUtm(zone, letter, easting, northing);
}

// Only writes the boxes; the stored zone and letter are left to the callers.
void CompassWidgetPlugin::showUtm(unsigned int zone, char letter, double easting, double northing)
{
    utmZoneTextBox->setText(QString::number(zone));
    utmBandTextBox->setText(QString(QChar(letter)));
    utmEastingTextBox->setText(numberText(easting));
    utmNorthingTextBox->setText(numberText(northing));
}

void CompassWidgetPlugin::showGcc(const osg::Vec3d& gcc)
{
    gccXTextBox->setText(numberText(gcc.x()));
    gccYTextBox->setText(numberText(gcc.y()));
    gccZTextBox->setText(numberText(gcc.z()));
}

void CompassWidgetPlugin::showLocal(const osg::Vec3d& local)
{
    localXTextBox->setText(numberText(local.x()));
    localYTextBox->setText(numberText(local.y()));
    localZTextBox->setText(numberText(local.z()));
}

// The slot is called directly because setText() does not trigger it. It reads the boxes back, so
// the other forms are derived from the rounded text: 123456.789 is written as 123456.79 and
// converted from that.
void CompassWidgetPlugin::showLocalPosition(const osg::Vec3d& local)
{
    showLocal(local);
    on_localTextBox_editingFinished();
}

// Both results are overwritten. The geocentric one is derived from the terrain-local one, not from
// g, so the two describe the same point.
void CompassWidgetPlugin::fromGeodetic(const osg::Vec3d& g, osg::Vec3d& local, osg::Vec3d& gcc) const
{
    gmtl::Vec3d out;
    terrain::TerrainManager::instance()->convertGdcToTerrainLocal(toGmtl(g), out);
    local = toOsg(out);
    gcc = localToGcc(local);
}

// Conversions, one per entry group.

void CompassWidgetPlugin::on_gdcTextBox_editingFinished()
{
    // The edited boxes are not written back, so the user's own digits stay as typed. The
    // degrees-minutes-seconds boxes count as another group and are renewed below.
    const osg::Vec3d g(boxNumber(gdcLatitudeTextBox->text()), boxNumber(gdcLongitudeTextBox->text()),
                       boxNumber(gdcElevationTextBox->text()));
    osg::Vec3d local, gcc;
    fromGeodetic(g, local, gcc);
    showGcc(gcc);
    showLocal(local);
    showUtmAndMgrs(g.x(), g.y());
    showDms(g);
}

// Mirrors the decimal slot: here the decimal boxes are written and the degrees-minutes-seconds
// boxes are left as typed.
void CompassWidgetPlugin::on_gdcDmsTextBox_editingFinished()
{
    const osg::Vec3d g(fromDms(latDegText->text(), latMinText->text(), latSecText->text()),
                       fromDms(lonDegText->text(), lonMinText->text(), lonSecText->text()),
                       boxNumber(elevDmsText->text()));
    osg::Vec3d local, gcc;
    fromGeodetic(g, local, gcc);
    showGcc(gcc);
    showLocal(local);
    showUtmAndMgrs(g.x(), g.y());
    showGeodetic(g);
}

// Geodetic and terrain-local are each derived directly from the geocentric entry, so neither takes
// on the other's conversion error.
void CompassWidgetPlugin::on_gccTextBox_editingFinished()
{
    const osg::Vec3d gcc(boxNumber(gccXTextBox->text()), boxNumber(gccYTextBox->text()),
                         boxNumber(gccZTextBox->text()));
    const osg::Vec3d g = gccToGdc(gcc);
    gmtl::Vec3d local;
    terrain::TerrainManager::instance()->convertGccToTerrainLocal(toGmtl(gcc), local);
    showLocal(toOsg(local));
    showGeodetic(g);
    showDms(g);
    showUtmAndMgrs(g.x(), g.y());
}

// Converts in a chain, terrain-local to geocentric to geodetic, and takes the grid forms from the
// last. Start position, camera and picks run through here as well as edits.
void CompassWidgetPlugin::on_localTextBox_editingFinished()
{
    const osg::Vec3d local(boxNumber(localXTextBox->text()), boxNumber(localYTextBox->text()),
                           boxNumber(localZTextBox->text()));
    const osg::Vec3d gcc = localToGcc(local);
    const osg::Vec3d g = gccToGdc(gcc);
    showGeodetic(g);
    showDms(g);
    showGcc(gcc);
    showUtmAndMgrs(g.x(), g.y());
}

// An entry that fails a check leaves a message and returns before anything is written, so the
// other groups keep the previous position.
void CompassWidgetPlugin::recalculateFromUtmChange()
{
    // Finishing one box runs the slot while its neighbours may still be empty. The check also
    // ensures that the band text has a first character to read below.
    if (utmZoneTextBox->text().isEmpty() || utmBandTextBox->text().isEmpty() ||
        utmEastingTextBox->text().isEmpty() || utmNorthingTextBox->text().isEmpty())
    {
        utmStatus->setText("There is a blank field");
        return;
    }
    // The validator holds back the signal of the zone box itself, but a 0 left there is still read
    // when another UTM box is finished.
    const unsigned int zone = unsigned(boxInteger(utmZoneTextBox->text()));
    if (zone == 0)
    {
        utmStatus->setText("Zone needs to from 1 to 60");
        return;
    }
    const char band = utmBandTextBox->text().at(0).toUpper().toLatin1();
    if (band == 'I' || band == 'O')
    {
        utmStatus->setText("UTM Band cannot be an I or an O");
        return;
    }
    // Clears the message of an earlier failed entry.
    utmStatus->setText("");
    // 'H' gives 'S' and 'T' gives 'N', while 'N' and 'S' stand for themselves.
    const char hemisphere = hemisphereOfBoxLetter(band);
    const double easting = boxNumber(utmEastingTextBox->text());
    const double northing = boxNumber(utmNorthingTextBox->text());
    mgrsTextBox->setText(QString::fromStdString(
        utility::CoordConverter::convertUtmToMgrs(easting, northing, zone, hemisphere, 5)));
    // UTM carries no height: the conversion fills x and y, and z keeps the zero it was constructed
    // with. The elevation boxes therefore show 0 after a UTM entry.
    osg::Vec3d g;
    utility::CoordConverter::convertUtmToGdc(zone, hemisphere, easting, northing, g.x(), g.y());
    osg::Vec3d local, gcc;
    fromGeodetic(g, local, gcc);
    showGeodetic(g);
    showDms(g);
    showGcc(gcc);
    showLocal(local);
}

// Converts an MGRS text by way of UTM. On failure the parser's message is shown, and both the
// boxes and the stored zone and letter stay as they were.
void CompassWidgetPlugin::recalculateFromMgrsChange()
{
    const QString text = mgrsTextBox->text();
    const char band = mgrsBand(text);
    // Here 'S' is a latitude band and therefore northern, unlike in the UTM band box, so
    // hemisphereOfBoxLetter() cannot be used. A text without a band takes the stored letter.
    const char hemisphere = band ? ((band >= 'C' && band <= 'M') ? 'S' : 'N') : utmLetter;
    unsigned int zone;
    double easting, northing;
    std::string error;
    // The stored zone and letter go in as context for the text; zone, easting and northing are
    // outputs and are read only after success.
    const bool parsed = utility::CoordConverter::convertMgrsToUtm(utmZone, utmLetter, text.toStdString(),
                                                                  zone, easting, northing, error);
    mgrsStatus->setText(parsed ? QString() : QString::fromStdString(error));
    if (!parsed)
        return;
    // Stored only once the text has parsed, so a mistyped entry cannot change how the next one is
    // read.
    utmZone = zone;
    utmLetter = hemisphere;
    // As with a UTM entry, z stays 0, because the grid reference has no height.
    osg::Vec3d g;
    utility::CoordConverter::convertUtmToGdc(utmZone, utmLetter, easting, northing, g.x(), g.y());
    osg::Vec3d local, gcc;
    fromGeodetic(g, local, gcc);
    showGeodetic(g);
    showDms(g);
    showGcc(gcc);
    showLocal(local);
    // The band box receives the hemisphere letter, not the band from the text: a text with band
    // 'U' shows as 'N'.
    showUtm(utmZone, utmLetter, easting, northing);
}

// Buttons, camera and mouse.

void CompassWidgetPlugin::on_warpButton_clicked()
{
    // The terrain-local boxes serve whichever group was edited last, since each successful
    // conversion renews them. The target has the rounding of their text.
    core()->warpCamera(osg::Vec3d(boxNumber(localXTextBox->text()), boxNumber(localYTextBox->text()),
                                  boxNumber(localZTextBox->text())));
}

// The boxes take the start position from the application core instead of reading it back from the
// camera.
void CompassWidgetPlugin::on_warpToStartButton_clicked()
{
    core()->resetCamera();
    showLocalPosition(core()->getStartPosition());
}

osg::Vec3d CompassWidgetPlugin::cameraPosition() const
{
    // The view matrix takes world to eye space; the translation of its inverse is the eye's place
    // in the world.
    return osg::Matrixd::inverse(core()->getViewer()->getCamera()->getViewMatrix()).getTrans();
}

// Runs once for the sync button and on each frameUpdate() while syncing is on.
void CompassWidgetPlugin::syncInputToCamera()
{
    showLocalPosition(cameraPosition());
}

void CompassWidgetPlugin::on_syncButton_clicked()
{
    syncInputToCamera();
}

// Takes its state from the button, so flag and button agree however the click came about. The
// boxes are locked because an entry would be overwritten at the next frame.
void CompassWidgetPlugin::on_toggleSyncButton_clicked()
{
    syncEnabled = toggleSyncButton->isChecked();
    for (QLineEdit* box : entryBoxes())
        box->setEnabled(!syncEnabled);
}

void CompassWidgetPlugin::on_pickCoordButton_clicked()
{
    // A running sync would replace the picked position at the next frame. Going through click()
    // runs the toggle slot, which also clears the flag and unlocks the boxes.
    if (syncEnabled)
        toggleSyncButton->click();
    // The disabled button is itself the sign that a pick is pending; handleMousePressEvent() tests
    // it.
    pickCoordButton->setEnabled(false);
}

void CompassWidgetPlugin::on_dmsCheckbox_state_changed(int state)
{
    // Switching pages needs no conversion, because the conversions keep both geodetic forms up to
    // date.
    gdcStackedWidget->setCurrentWidget(state == Qt::Checked ? gdcDmsPage : gdcDecimalPage);
}

// Works on the box that sent the signal and does nothing when called directly. It is connected to
// textEdited, which setText() does not emit, so it does not call itself again.
void CompassWidgetPlugin::toUpper(const QString& text)
{
    if (auto* box = qobject_cast<QLineEdit*>(sender()))
        box->setText(text.toUpper());
}

void CompassWidgetPlugin::handleMouseMoveEvent(QMouseEvent* event, QGraphicsScene* scene)
{
    // Over a dialog the last position in the scene is kept.
    if (isMouseWithinGuiDialog(event->x(), event->y()))
        return;
    mouseX = event->x();
    mouseY = event->y();
    // Kept because updateStatusText() needs the height to turn the pointer's y upside down.
    sceneHeight = scene ? int(scene->sceneRect().height()) : 0;
    // Many moves between two frames lead to a single intersection test, done in frameUpdate().
    statusRefreshRequested = true;
}

void CompassWidgetPlugin::handleMousePressEvent(QMouseEvent* event, QGraphicsScene*)
{
    // An enabled button means that no pick is pending. A press on a dialog is ignored too, and
    // leaves a pending pick waiting for a press in the scene.
    if (pickCoordButton->isEnabled() || isMouseWithinGuiDialog(event->x(), event->y()))
        return;
    showLocalPosition(core()->getMouseTerrainPosition());
    // Ends the pick, so one press sets one position and later presses leave the boxes alone.
    pickCoordButton->setEnabled(true);
}

// Copies the texts as they stand in the boxes, with the same rounding. Both geodetic forms are
// included whichever page is showing, as in: 12.5 (12 30' 0").
void CompassWidgetPlugin::on_copyToClipboardButton_clicked()
{
    const QString pad = "    ";
    QString text;
    QTextStream out(&text);
    out << orientationLabel->text() << "\n";
    out << pad << label_gdc0->text() << gdcLatitudeTextBox->text() << " (" << latDegText->text() << " "
        << latMinText->text() << "' " << latSecText->text() << "\")\n";
    out << pad << label_gdc1->text() << gdcLongitudeTextBox->text() << " (" << lonDegText->text() << " "
        << lonMinText->text() << "' " << lonSecText->text() << "\")\n";
    out << pad << label_gdc2->text() << gdcElevationTextBox->text() << "\n";
    out << "GCC:\n";
    out << pad << label_gccX->text() << gccXTextBox->text() << "\n";
    out << pad << label_gccY->text() << gccYTextBox->text() << "\n";
    out << pad << label_gccZ->text() << gccZTextBox->text() << "\n";
    out << "Local:\n";
    out << pad << label_localX->text() << localXTextBox->text() << "\n";
    out << pad << label_localY->text() << localYTextBox->text() << "\n";
    out << pad << label_localZ->text() << localZTextBox->text() << "\n";
    out << "    MGRS:" << mgrsTextBox->text() << "\n";
    out << "    UTM:" << utmZoneTextBox->text() << utmBandTextBox->text() << " " << utmEastingTextBox->text()
        << " " << utmNorthingTextBox->text() << "\n";
    out.flush();
    QApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

} // namespace compass_widget
} // namespace plugin
} // namespace quorvis
