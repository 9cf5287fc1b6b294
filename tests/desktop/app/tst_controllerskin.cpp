/*
 * Checks the controller's skin from its table entry and palettes to applying it, saving it and
 * restyling live widgets. Applying sets the application's palette, its style sheet scaled for text
 * size and window scale, and two application properties; the tests compare these with the sheet
 * read straight from the resources. Tests that need real widgets build one sampler window, then
 * grab it, count style changes or compare its look under two sheets. Palette, sheet, text size and
 * scale belong to the whole process, so what one test applies is still there for the next unless
 * it is put back.
 */
#include "app/widgets/controllerskin.h"

#include "app/settingsstore.h"
#include "app/widgets/uimetrics.h"
#include "app/widgets/userinfobar.h"
#include "app/widgets/userinfocenter.h"
#include "app/widgets/applicationstylesheet.h"
#include "support/logcapture.h"
#include "support/restyleprobe.h"
#include "support/testmain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QStyleFactory>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Lets a test data column hold a colour role, since Qt Test stores column values by meta type.
Q_DECLARE_METATYPE(QPalette::ColorRole)

namespace {

const QString kSheetPath = QStringLiteral(":/plovis/apps/desktop/skins/orvane-flat/controller.qss");

// The object names and dynamic properties that other widgets rely on being styled.
const QStringList kStyledObjectNames = {
    "controllerWindow", "controllerWoodTrim", "systemLoadWidget", "applicationMenuBar", "fileMenu",
    "editControlPanel", "programControlPanel", "playlistPanel", "editNominalVolumeStrip",
    "programMasterAudioStrip", "playlistTitle", "editSectionTitle", "programSectionTitle", "editMonitor",
    "onAirMonitor", "programVideoWindow", "editControlModuleTitle", "programControlModuleTitle",
    "mediaLibraryTitle", "itemFaderLabel", "masterFaderLabel", "editNominalVolumeLabel",
    "editControlModuleRule", "programControlModuleRule", "editTimeModeButton", "programTimeModeButton",
    "editFadeInCheckBox", "editFadeOutCheckBox", "editEndCrossfadeCheckBox", "playlistCrossfadeCheckBox",
    "editFadeInDurationSpinBox", "editFadeOutDurationSpinBox", "editEndCrossfadeDurationSpinBox",
    "playlistCrossfadeDurationSpinBox", "editRepeatCountSpinBox", "editInPointTimeEdit", "editOutPointTimeEdit",
    "editGotoTargetComboBox", "editRepeatEndModeComboBox", "playlistBulkOperationComboBox",
    "editStartModePauseButton", "editStartModePlayButton", "editEndModeStopButton", "editEndModePauseButton",
    "editEndModeRepeatButton", "editEndModeNextButton", "editEndModeGotoButton", "editJumpToStartButton",
    "editJumpToInButton", "editRewindButton", "editPauseButton", "editPlayButton", "editForwardButton",
    "editJumpToOutButton", "editJumpToEndButton", "editSetInButton", "editSetOutButton", "editShowStartButton",
    "editShowEndButton", "editSeekBar", "programSeekBar", "onAirFileLabel", "editFileLabel",
    "programRemainingTime", "programAuxTimerValue", "programAuxTimerClip", "programEndModeValue",
    "programEffectsActionPanel", "programFtbActionPanel", "programTransportActionPanel", "playlistActionPanel",
    "programItemFadeInButton", "programItemFadeOutButton", "programMasterFadeInButton",
    "programMasterFadeOutButton", "offAirButton", "ftbButton", "programPauseButton", "programPlayButton",
    "dskOnButton", "dskPlayButton", "dskPauseButton", "transparentOverlay", "playlistList", "playlistItemCount",
    "playlistNameLabel", "playlistNameEdit", "playlistTabs", "userInfoBar", "playlistClockRow",
    "playlistClockTitle", "playlistCurrentTime", "userInfoSeverityLabel", "userInfoSourceLabel",
    "userInfoMessageLabel", "playlistMoveUpButton", "playlistMoveDownButton", "playlistDeleteButton",
    "playlistEditButton", "playlistAddButton", "playlistOnAirButton", "programMasterMute", "programItemMute",
    "editInputSignal", "programItemInputSignal", "faderSeparator", "editPflButton",
    "programBackgroundColorButton", "programBackgroundColorMenu", "macroEditorWindow", "macroStepDetailsBody",
    "macroClockStatus", "macroNextSchedule", "projectList", "editTimeDisplay", "avSyncStatus", "ioSyncStatus",
    "frameDropStatus", "editApplyButton"};

// These are looked up in the sheet as attribute selectors of the form [name=, so a property used
// there without a value would not count.
const QStringList kStyledProperties = {
    "loadWarning", "remainingModeButton", "fadeDurationSpinBox", "audioDelayControl", "fadeDurationStepButton",
    "fault", "endingSoon", "playbackRateButton", "programFadeButton", "active", "empty",
    "playlistViewModeButton", "severity", "onAirActive", "effectivelyMuted", "signalActive", "signalClipped",
    "pflActive", "showTimePastEnd", "healthState", "applyPending"};

// Gives an empty string when the resource cannot be opened. Two failed reads would compare equal,
// so a caller that relies on the text should also check that it is there.
QString readResource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Picks the widget class from the ending of the object name, so that type selectors in the sheet
// meet a fitting widget. The first match wins and the order matters: "editSeekBar" ends in both
// "SeekBar" and "Bar" and becomes a slider because that test comes first. The result is never null
// and belongs to the parent.
QWidget* sampleWidget(const QString& name, QWidget* parent)
{
    QWidget* w = nullptr;
    if (name.endsWith("Button") || name.endsWith("Mute")) {
        // The caption is cut to keep the grid narrow: "editJumpToStartButton" shows as
        // "editJumpToStar".
        auto* button = new QPushButton(name.left(14), parent);
        button->setCheckable(name.contains("Mode") || name.endsWith("Mute"));
        w = button;
    } else if (name.endsWith("CheckBox")) {
        auto* box = new QCheckBox(name.left(12), parent);
        // Of the check box names in the list, only "editFadeInCheckBox" matches, so the picture
        // holds both the checked and the unchecked look.
        box->setChecked(name.contains("FadeIn"));
        w = box;
    } else if (name.endsWith("SpinBox")) {
        w = new QSpinBox(parent);
    } else if (name.endsWith("ComboBox")) {
        auto* combo = new QComboBox(parent);
        combo->addItems({"Stop", "Next"});
        w = combo;
    } else if (name.endsWith("SeekBar")) {
        auto* slider = new QSlider(Qt::Horizontal, parent);
        slider->setRange(0, 100);
        slider->setValue(40);
        w = slider;
    } else if (name.endsWith("Edit")) {
        w = new QLineEdit(QStringLiteral("00:00:12.04"), parent);
    } else if (name == "playlistList" || name == "projectList") {
        auto* list = new QListWidget(parent);
        list->addItems({"clip-01.mp4", "clip-02.mov"});
        list->setCurrentRow(0);
        w = list;
    } else if (name == "playlistTabs") {
        auto* tabs = new QTabBar(parent);
        tabs->addTab("1");
        tabs->addTab("2");
        w = tabs;
    } else if (name.endsWith("Rule") || name == "faderSeparator") {
        auto* frame = new QFrame(parent);
        frame->setFrameShape(QFrame::HLine);
        w = frame;
    } else if (name.endsWith("Panel") || name.endsWith("Strip") || name.endsWith("Monitor") || name.endsWith("Row")
               || name.endsWith("Body") || name.endsWith("Overlay") || name.endsWith("Trim")
               || name.endsWith("Window") || name.endsWith("Widget") || name.endsWith("Bar")) {
        w = new QWidget(parent);
        // A bare QWidget has no content of its own: the attribute makes Qt draw the background
        // from the sheet, and the minimum size gives that background an area to show.
        w->setAttribute(Qt::WA_StyledBackground, true);
        w->setMinimumSize(60, 24);
    } else {
        // Names that match no ending above become labels, so a new entry in the list needs a
        // branch here only if it must be another class.
        w = new QLabel(name.left(16), parent);
    }
    w->setObjectName(name);
    return w;
}

// A controller window holding every styled object name, a menu bar and its menus, a radio
// button and an information bar showing a warning, with some styled properties set.
std::unique_ptr<QWidget> buildSampler()
{
    auto window = std::make_unique<QWidget>();
    window->setObjectName("controllerWindow");
    window->setAttribute(Qt::WA_StyledBackground, true);
    auto* grid = new QGridLayout(window.get());
    auto* menuBar = new QMenuBar(window.get());
    menuBar->setObjectName("applicationMenuBar");
    auto* fileMenu = menuBar->addMenu("File");
    fileMenu->setObjectName("fileMenu");
    fileMenu->addAction("Open Project");
    grid->setMenuBar(menuBar);
    int index = 0;
    for (const QString& name : kStyledObjectNames) {
        if (name == "controllerWindow" || name == "applicationMenuBar" || name == "fileMenu"
            || name == "programBackgroundColorMenu" || name.startsWith("userInfo"))
            continue;
        QWidget* w = sampleWidget(name, window.get());
        // Fills rows of eight: the widget with index 10 goes to row 1, column 2.
        grid->addWidget(w, index / 8, index % 8);
        ++index;
    }
    auto* backgroundMenu = new QMenu(window.get());
    backgroundMenu->setObjectName("programBackgroundColorMenu");
    // Has to follow the loop, which creates the button; findChild would return null before that.
    window->findChild<QPushButton*>("programBackgroundColorButton")->setMenu(backgroundMenu);
    auto* radio = new QRadioButton("radio", window.get());
    radio->setChecked(true);
    // One row past index / 8 is free for any count. With 20 widgets, rows 0 to 2 are in use and
    // the radio button goes to row 3.
    grid->addWidget(radio, index / 8 + 1, 0);
    auto* centre = new UserInfoCenter(window.get());
    auto* bar = new UserInfoBar(centre, window.get());
    // Starts beside the radio button and spans six columns, which leaves room for the message
    // text.
    grid->addWidget(bar, index / 8 + 1, 1, 1, 6);
    centre->showWarning("PLAYLIST", QStringLiteral("Some files could not be added."), "clip-03.mov");
    // Set before the window is first shown, so the first polish already sees them. Qt does not
    // evaluate attribute selectors again by itself when a dynamic property changes later. The
    // names must stay in the list above, as the results of findChild are used unchecked.
    window->findChild<QWidget*>("offAirButton")->setProperty("active", true);
    window->findChild<QWidget*>("editApplyButton")->setProperty("applyPending", true);
    window->findChild<QWidget*>("programRemainingTime")->setProperty("endingSoon", true);
    window->findChild<QWidget*>("avSyncStatus")->setProperty("healthState", "bad");
    window->findChild<QWidget*>("editFileLabel")->setProperty("fault", true);
    return window;
}

} // namespace

// Qt Test runs the slots in the order of declaration, and some depend on it: the base palette is
// captured by the first test, and the checks made before any skin is applied stand ahead of the
// first successful apply.
class TestControllerSkin : public QObject
{
    Q_OBJECT

private:
    // The application palette in force before any skin; the palette kinds that keep the base must
    // return exactly this.
    QPalette platformPalette_;

    static QPalette distinctivePalette()
    {
        // Two unusual colours set this palette apart from both the stock Fusion palette and the
        // skin's own, so a test cannot pass by matching the wrong one.
        QPalette palette = QStyleFactory::create("Fusion")->standardPalette();
        palette.setColor(QPalette::Window, QColor("#102030"));
        palette.setColor(QPalette::WindowText, QColor("#405060"));
        return palette;
    }

private slots:
    void initTestCase()
    {
        // Fixes the style so that the results do not follow the desktop the tests run on.
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        platformPalette_ = distinctivePalette();
        // Must happen before the first controllerPalette call, which captures whatever palette the
        // application has at that moment.
        QApplication::setPalette(platformPalette_);
    }

    // Runs after every test and data row, also after a failed one, and returns text size and scale
    // to the design values. The applied sheet and palette are left as they are.
    void cleanup()
    {
        ::setTextSizeLevel(0);
        ::setUiScale(1.0);
    }

    void baseUnchangedKindReturnsTheFirstCapturedPalette()
    {
        // First call of the process: it captures the application palette of this moment.
        QCOMPARE(controllerPalette(static_cast<ControllerPaletteKind>(0)), platformPalette_);
        // Puts a different palette in force, so the next line shows that the base comes from the
        // first capture and is not read again.
        QApplication::setPalette(controllerPalette(ControllerPaletteKind::Flat));
        // Dialog is 1 and Flat is 2, so 7, like 0 above, names neither and falls back to the base
        // palette.
        QCOMPARE(controllerPalette(static_cast<ControllerPaletteKind>(7)), platformPalette_);
        QApplication::setPalette(platformPalette_);
    }

    void skinTable()
    {
        QCOMPARE(controllerSkins().size(), 1);
        const ControllerSkinInfo& skin = controllerSkins().constFirst();
        QCOMPARE(skin.key, QStringLiteral("orvane-flat"));
        QCOMPARE(skin.displayName, QStringLiteral("Orvane Flat"));
        QCOMPARE(skin.styleSheets, QStringList{kSheetPath});
        QCOMPARE(skin.paletteKind, ControllerPaletteKind::Flat);
        QCOMPARE(defaultControllerSkinKey(), QStringLiteral("orvane-flat"));
        // Compares addresses: the lookup has to return the table's own entry, not an equal copy.
        QCOMPARE(findControllerSkin(u"orvane-flat"), &skin);
        // Keys match exactly, with case; the empty key is not a shorthand for the default skin.
        QCOMPARE(findControllerSkin(u"Orvane-Flat"), nullptr);
        QCOMPARE(findControllerSkin(u""), nullptr);
        // The numbers are pinned because other tests cast plain integers to this type and rely on
        // 0 and 7 staying unassigned.
        QCOMPARE(static_cast<int>(ControllerPaletteKind::Dialog), 1);
        QCOMPARE(static_cast<int>(ControllerPaletteKind::Flat), 2);
    }

    void currentKeyBeforeAnyApply()
    {
        QCOMPARE(currentControllerSkinKey(), QStringLiteral("orvane-flat"));
        // The key reported above is thus the default and not a stored one; the property is set
        // when a skin is applied.
        QVERIFY(!qApp->property("controllerSkinKey").isValid());
    }

    void palette_data()
    {
        // Kind and group travel as integers, so just the role needs a meta type; the test casts
        // them back.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("group");
        QTest::addColumn<QPalette::ColorRole>("role");
        QTest::addColumn<QString>("colour");
        // One entry carries the expected colour of both palettes for a role, which keeps the two
        // lists from drifting apart.
        struct Row { QPalette::ColorRole role; const char* name; const char* flat; const char* dialog; };
        const Row all[] = {
            {QPalette::Window, "Window", "#121417", "#292828"},
            {QPalette::WindowText, "WindowText", "#E3E2E8", "#FFFFFF"},
            {QPalette::Base, "Base", "#1C1F24", "#2E2E2E"},
            {QPalette::AlternateBase, "AlternateBase", "#252930", "#383838"},
            {QPalette::ToolTipBase, "ToolTipBase", "#2C3038", "#444444"},
            {QPalette::ToolTipText, "ToolTipText", "#E3E2E8", "#FFFFFF"},
            {QPalette::Text, "Text", "#E3E2E8", "#FFFFFF"},
            {QPalette::Button, "Button", "#2C3038", "#D9D9D9"},
            {QPalette::ButtonText, "ButtonText", "#E3E2E8", "#141414"},
            {QPalette::BrightText, "BrightText", "#FFFFFF", "#FFFFFF"},
            {QPalette::Light, "Light", "#2C3038", "#A6A6A6"},
            {QPalette::Midlight, "Midlight", "#2C3038", "#4F4F4F"},
            {QPalette::Mid, "Mid", "#1C1F24", "#555555"},
            {QPalette::Dark, "Dark", "#121417", "#181818"},
            {QPalette::Shadow, "Shadow", "#121417", "#000000"},
            {QPalette::Highlight, "Highlight", "#14857A", "#2964A3"},
            {QPalette::HighlightedText, "HighlightedText", "#FFFFFF", "#FFFFFF"},
            {QPalette::Link, "Link", "#2BD1BE", "#66CD66"},
            {QPalette::LinkVisited, "LinkVisited", "#7FE3D6", "#D2724B"},
            {QPalette::PlaceholderText, "PlaceholderText", "#8E9099", "#BBBBBB"},
        };
        // Roles whose disabled colour is checked separately. In the flat palette, for example,
        // Text goes from #E3E2E8 to #73757E.
        const Row disabled[] = {
            {QPalette::WindowText, "WindowText", "#73757E", "#8A8A8A"},
            {QPalette::Text, "Text", "#73757E", "#8A8A8A"},
            {QPalette::ButtonText, "ButtonText", "#73757E", "#B0B0B0"},
            {QPalette::Button, "Button", "#202328", "#555555"},
            {QPalette::Base, "Base", "#16191D", "#2E2E2E"},
            {QPalette::Highlight, "Highlight", "#30343C", "#444444"},
        };
        for (const Row& row : all) {
            // Active and inactive share their colours, so a window that loses focus keeps its
            // look. Each entry yields four rows: "Window" gives #121417 for flat and #292828 for
            // dialog, in both groups.
            for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
                const char* groupName = group == QPalette::Active ? "active" : "inactive";
                QTest::addRow("flat %s %s", groupName, row.name)
                    << int(ControllerPaletteKind::Flat) << int(group) << row.role << QString(row.flat);
                QTest::addRow("dialog %s %s", groupName, row.name)
                    << int(ControllerPaletteKind::Dialog) << int(group) << row.role << QString(row.dialog);
            }
        }
        for (const Row& row : disabled) {
            QTest::addRow("flat disabled %s", row.name)
                << int(ControllerPaletteKind::Flat) << int(QPalette::Disabled) << row.role << QString(row.flat);
            QTest::addRow("dialog disabled %s", row.name)
                << int(ControllerPaletteKind::Dialog) << int(QPalette::Disabled) << row.role << QString(row.dialog);
        }
        // Window has no entry in the disabled list; this row shows that such a role still gets its
        // normal colour in the disabled group.
        QTest::addRow("flat disabled Window keeps the all-groups colour")
            << int(ControllerPaletteKind::Flat) << int(QPalette::Disabled) << QPalette::Window << QString("#121417");
    }
    void palette()
    {
        QFETCH(int, kind);
        QFETCH(int, group);
        QFETCH(QPalette::ColorRole, role);
        QFETCH(QString, colour);
        const QPalette p = controllerPalette(static_cast<ControllerPaletteKind>(kind));
        QCOMPARE(p.color(static_cast<QPalette::ColorGroup>(group), role), QColor(colour));
        // The colour alone is not enough: a default brush is black with no pattern, so an unset
        // role could pass for the dialog's black Shadow while painting nothing.
        QCOMPARE(p.brush(static_cast<QPalette::ColorGroup>(group), role).style(), Qt::SolidPattern);
    }

    void applyUnknownKeyChangesNothing_data()
    {
        QTest::addColumn<QString>("key");
        // Each key here is missing from the skin table, for a different reason.
        QTest::newRow("case differs") << "Orvane-Flat";
        QTest::newRow("empty") << "";
        QTest::newRow("other") << "orvane-dark";
    }
    void applyUnknownKeyChangesNothing()
    {
        QFETCH(QString, key);
        // Taken before the call and compared after it, so the test holds whether or not a skin is
        // in force already.
        const QString sheetBefore = qApp->styleSheet();
        const QVariant keyBefore = qApp->property("controllerSkinKey");
        // A leftover text shows that the call replaces the message and does not merely leave it
        // alone.
        QString error = "stale";
        QVERIFY(!applyControllerSkin(qApp, key, &error));
        QCOMPARE(error, QStringLiteral("Unknown Controller skin: %1").arg(key));
        QCOMPARE(qApp->styleSheet(), sheetBefore);
        QCOMPARE(qApp->property("controllerSkinKey"), keyBefore);
        // A valid key does not help without an application object: the call must fail, not crash.
        QVERIFY(!applyControllerSkin(nullptr, u"orvane-flat", &error));
        // The error pointer is optional on the failing path too.
        QVERIFY(!applyControllerSkin(qApp, key, nullptr));
    }

    void applySetsPaletteSheetAndProperties_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<double>("scale");
        QTest::newRow("level 0, scale 1") << 0 << 1.0;
        // Moves both factors away from the design values, so a sheet installed without scaling
        // would be noticed.
        QTest::newRow("level 2, scale 0.8") << 2 << 0.8;
    }
    void applySetsPaletteSheetAndProperties()
    {
        QFETCH(int, level);
        QFETCH(double, scale);
        ::setTextSizeLevel(level);
        ::setUiScale(scale);
        // Taken before applying, to be compared once the flat palette has become the
        // application's.
        const QPalette dialogBefore = controllerPalette(ControllerPaletteKind::Dialog);

        // Has to exist before the skin is applied, or the message about reading the sheet would be
        // missed.
        plovis::test::LogCapture log;
        QString error = "stale";
        QVERIFY(applyControllerSkin(qApp, u"orvane-flat", &error));
        QVERIFY(error.isEmpty());
        QVERIFY(log.contains(QStringLiteral("READ_SOURCE skin %1 opened= true").arg(kSheetPath)));

        const QString unscaled = readResource(kSheetPath);
        // Guards the comparisons below: a failed read gives an empty string, and empty sheets on
        // both sides would match.
        QVERIFY(unscaled.size() > 10000);
        QCOMPARE(qApp->property("controllerSkinKey").toString(), QStringLiteral("orvane-flat"));
        // The sheet is also kept at its design size, so that a later change of scale starts from
        // the original font sizes and not from numbers that were scaled already.
        QCOMPARE(qApp->property("controllerUnscaledStyleSheet").toString(), unscaled);
        QCOMPARE(qApp->styleSheet(), scaleStyleSheetFonts(unscaled));
        // With level 0 and scale 1 nothing is asked here; at other values an unchanged sheet would
        // mean that the scaling had no effect.
        if (level != 0 || scale != 1.0)
            QVERIFY(qApp->styleSheet() != unscaled);
        QCOMPARE(currentControllerSkinKey(), QStringLiteral("orvane-flat"));
        QCOMPARE(QApplication::palette(), controllerPalette(ControllerPaletteKind::Flat));
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor("#121417"));
        // The skin's palette never feeds back into later palettes.
        QCOMPARE(controllerPalette(ControllerPaletteKind::Dialog), dialogBefore);
        // The application now has the flat palette, yet the base kind still returns the one
        // captured at the start.
        QCOMPARE(controllerPalette(static_cast<ControllerPaletteKind>(0)), platformPalette_);
    }

    void styleSheetCoversEveryObjectNameAndProperty()
    {
        const QString sheet = readResource(kSheetPath);
        for (const QString& name : kStyledObjectNames)
            QVERIFY2(sheet.contains(QLatin1Char('#') + name), qPrintable(name));
        // Looks for the opening bracket, the name and the equals sign, so a property name that
        // merely appears in a comment of the sheet is not enough.
        for (const QString& property : kStyledProperties)
            QVERIFY2(sheet.contains(QLatin1Char('[') + property + QLatin1Char('=')), qPrintable(property));
        for (const char* value : {"info", "warning", "error", "success"})
            QVERIFY(sheet.contains(QStringLiteral("[severity=\"%1\"]").arg(value)));
        for (const char* value : {"ok", "warn", "bad"})
            QVERIFY(sheet.contains(QStringLiteral("[healthState=\"%1\"]").arg(value)));
        for (const char* font : {"\"Segoe UI\", \"DejaVu Sans\", \"Noto Sans CJK JP\"", "\"Consolas\", \"DejaVu Sans Mono\""})
            QVERIFY(sheet.contains(QLatin1String(font)));
        for (const char* icon : {"check.svg", "radio_checked.svg", "chevron_down.svg", "spin_up.svg", "spin_down.svg"}) {
            const QString path = QStringLiteral(":/plovis/apps/desktop/skins/orvane-flat/") + icon;
            // A missing icon would not stop the sheet from parsing, so each file is checked for
            // existing, for decoding as an image and for being referenced by its full path.
            QVERIFY2(QFile::exists(path), qPrintable(path));
            QVERIFY(!QImage(path).isNull());
            QVERIFY(sheet.contains(path));
        }
        // The icons' own sizes are pinned, as QImage takes them from the SVG file.
        QCOMPARE(QImage(":/plovis/apps/desktop/skins/orvane-flat/check.svg").size(), QSize(16, 16));
        QCOMPARE(QImage(":/plovis/apps/desktop/skins/orvane-flat/spin_up.svg").size(), QSize(8, 4));
    }

    void samplerParsesWithoutWarningsAndIsCaptured_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<double>("scale");
        QTest::newRow("design size") << 0 << 1.0;
        QTest::newRow("large text, small scale") << 2 << 0.6;
    }
    void samplerParsesWithoutWarningsAndIsCaptured()
    {
        QFETCH(int, level);
        QFETCH(double, scale);
        ::setTextSizeLevel(level);
        ::setUiScale(scale);
        plovis::test::LogCapture log;
        // Text size and scale are set before this call, since the sheet is scaled while it is
        // being applied.
        QVERIFY(applyControllerSkin(qApp, u"orvane-flat"));

        auto window = buildSampler();
        auto* fileMenu = window->findChild<QMenu*>("fileMenu");
        auto* backgroundMenu = window->findChild<QMenu*>("programBackgroundColorMenu");
        auto* bar = window->findChild<UserInfoBar*>();
        auto* severity = bar->findChild<QLabel*>("userInfoSeverityLabel");
        QCOMPARE(bar->property("severity").toString(), QStringLiteral("warning"));
        window->resize(1600, 900);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The menus are not opened here, so showing the window does not polish them. Forcing it
        // makes Qt resolve their rules while the log is still being captured.
        fileMenu->ensurePolished();
        backgroundMenu->ensurePolished();
        QApplication::processEvents();
        // Renders the window after pending events are handled, so layout and style changes are
        // already in the picture.
        const QImage image = window->grab().toImage();
        QVERIFY(!image.isNull());

        // The sheet really reached the widgets: the window paints the skin background.
        QCOMPARE(image.pixelColor(image.width() - 2, image.height() - 2), QColor("#121417"));
        // Expected only if the warning set on the bar has selected the matching severity rule for
        // its label.
        QCOMPARE(severity->palette().color(QPalette::WindowText), QColor("#FDD663"));

        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts");
        QVERIFY(QDir().mkpath(folder));
        // The data tag becomes part of the file name without spaces or commas: "large text, small
        // scale" gives controllerskin-sampler-large-text-small-scale.png.
        const QString file = folder + QStringLiteral("/controllerskin-sampler-%1.png").arg(QTest::currentDataTag())
                                          .replace(' ', '-').replace(',', QString());
        QVERIFY(image.save(file));
        qInfo().noquote() << "sampler written to" << file;

        // Qt reports a broken sheet as a logged message and not through a return value. The check
        // comes last so that it covers applying, showing and polishing.
        for (const auto& message : log.messages())
            QVERIFY2(!message.text.contains(QLatin1String("Could not parse")), qPrintable(message.text));
    }

    // A settings import and the appearance page's Apply install the skin in effect again.
    void applyingTheSkinInEffectRestylesNothing()
    {
        QVERIFY(applyControllerSkin(qApp, u"orvane-flat"));
        auto window = buildSampler();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Created once the window is visible, so the style changes of the first show are not
        // counted.
        plovis::test::StyleChangeCounter counter;
        QVERIFY(applyControllerSkin(qApp, u"orvane-flat"));
        // Installing the same sheet and palette again must not send a style change to a single
        // widget, or pressing Apply would restyle the whole window for nothing.
        QCOMPARE(counter.widgetCount(), 0);
        // A larger text size is a new sheet: one restyle, which reaches every widget once.
        ::setTextSizeLevel(1);
        QVERIFY(applyControllerSkin(qApp, u"orvane-flat"));
        QCOMPARE(qApp->styleSheet(), scaleStyleSheetFonts(readResource(kSheetPath)));
        // Exactly one: 0 would be a widget left with the old text size, 2 a restyle done twice.
        for (const QWidget* w : window->findChildren<QWidget*>())
            QVERIFY2(counter.count(w) == 1, qPrintable(w->objectName()));
    }

    void aSkinRestyledForANewScaleLooksAsQtRestyledIt_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<double>("scale");
        // Both rows differ from the design values, which the test needs: equal sheets would leave
        // nothing to restyle.
        QTest::newRow("window fit") << 0 << 0.9;
        QTest::newRow("large text, small scale") << 2 << 0.6;
    }
    // The window scaling restyles the application with the skin at a new scale: every pixel and
    // every widget's font, palette and geometry come out as after Qt's own restyle, both ways.
    void aSkinRestyledForANewScaleLooksAsQtRestyledIt()
    {
        QFETCH(int, level);
        QFETCH(double, scale);
        QVERIFY(applyControllerSkin(qApp, u"orvane-flat"));
        // The previous cleanup has put text size and scale back, so this is the sheet at design
        // size and the state to return to.
        const QString design = qApp->styleSheet();
        auto window = buildSampler();
        window->resize(1600, 900);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto* fileMenu = window->findChild<QMenu*>("fileMenu");
        // Opened so that the comparison also covers a second top-level window, which is no part of
        // the main window's picture.
        fileMenu->popup(QPoint(10, 10));
        QVERIFY(QTest::qWaitForWindowExposed(fileMenu));
        const QList<QWidget*> windows{window.get(), fileMenu};
        ::setTextSizeLevel(level);
        ::setUiScale(scale);
        // Scaled from the stored design sheet, not from the sheet in force.
        const QString scaled = scaleStyleSheetFonts(qApp->property("controllerUnscaledStyleSheet").toString());
        QVERIFY(scaled != design);

        // Qt's own restyle supplies the reference looks, first at the new scale and then back at
        // the design size. It ends with the design sheet in force, so the first comparison below
        // starts from there.
        qApp->setStyleSheet(scaled);
        const plovis::test::TreeLook byQtAtScale = plovis::test::lookOf(windows);
        qApp->setStyleSheet(design);
        const plovis::test::TreeLook byQtAtDesign = plovis::test::lookOf(windows);
        // If both references looked the same, the comparisons below would pass even when nothing
        // was restyled.
        QVERIFY(byQtAtScale.pictures != byQtAtDesign.pictures);

        // Repeats the same two changes through the application's own function, from design to
        // scaled and back. Each look must equal Qt's for the same sheet, so nothing of the
        // previous scale may remain in a widget.
        QVERIFY(plovis::setApplicationStyleSheet(scaled));
        QVERIFY(plovis::test::lookOf(windows) == byQtAtScale);
        QVERIFY(plovis::setApplicationStyleSheet(design));
        QVERIFY(plovis::test::lookOf(windows) == byQtAtDesign);
        fileMenu->hide();
    }

    void saveWritesTheSettingOnly()
    {
        QString error = "stale";
        // The text set above must be gone afterwards: a successful save clears the error.
        QVERIFY(saveControllerSkin(u"orvane-flat", &error));
        QVERIFY(error.isEmpty());
        QCOMPARE(openSettingsFile()->value("appearance/controllerSkin").toString(), QStringLiteral("orvane-flat"));
        QCOMPARE(currentControllerSkinKey(), QStringLiteral("orvane-flat"));
    }

    void saveRejectsUnknownKeyWithoutWriting()
    {
        // The setting may be present from an earlier save; without this removal the last check
        // could not tell whether the refused call had written it.
        openSettingsFile()->remove("appearance/controllerSkin");
        QString error;
        // The key is checked before anything is stored, with the same exact match on case as when
        // applying.
        QVERIFY(!saveControllerSkin(u"ORVANE-FLAT", &error));
        QCOMPARE(error, QStringLiteral("Unknown Controller skin: ORVANE-FLAT"));
        QVERIFY(!openSettingsFile()->contains("appearance/controllerSkin"));
    }

    void saveReportsAnUnwritableStore()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A regular file where the settings folder should be: no user, root included, can write there.
        const QString blocker = dir.filePath("blocker");
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // This property points the settings at another file; the old value is kept so that it can
        // be put back.
        const QVariant previous = qApp->property("plovis.settingsFile");
        // The path runs through a regular file as if it were a folder, so the settings file cannot
        // be created.
        qApp->setProperty("plovis.settingsFile", blocker + "/user.ini");
        QString error;
        const bool saved = saveControllerSkin(u"orvane-flat", &error);
        // Restored before the first check, because a failing QVERIFY leaves the function at once
        // and later tests would keep using the unwritable path.
        qApp->setProperty("plovis.settingsFile", previous);
        QVERIFY(!saved);
        QCOMPARE(error, QStringLiteral("Could not save the Controller skin setting."));
    }
};

PLOVIS_TEST_MAIN(TestControllerSkin)
#include "tst_controllerskin.moc"
