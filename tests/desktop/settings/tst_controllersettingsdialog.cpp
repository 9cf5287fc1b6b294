// The settings dialog: navigation entries and group headers, lent pages, page selection, the
// remembered size, the card helpers, retranslation, quiet building and reloading, and the
// playlist and ON AIR pages against good, hostile and unwritable settings files.
#include "settings/widgets/controllersettingsdialog.h"
#include "addons/widgets/addonmanagementpage.h"
#include "settings/widgets/settingsmanagementpage.h"
#include "settings/widgets/settingsnavigationdelegate.h"
#include "settings/settingsreaders.h"
#include "streamdeck/widgets/streamdecksettingspage.h"
#include "settings/widgets/testpatternsettingspage.h"
#include "settings/testpatterns.h"
#include "sync/widgets/syncsettingspage.h"
#include "midi/midicontrolinput.h"
#include "midi/widgets/midicontrolsettingspage.h"
#include "platform/midi/simulatedmidi.h"
#include "support/logcapture.h"

#include "app/settingsstore.h"
#include "app/widgets/controllerskin.h"
#include "app/widgets/uimetrics.h"
#include "app/widgets/settingsstylesheet.h"
#include "settingstestfiles.h"
#include "support/offscreenscreens.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QTranslator>
#include <QVBoxLayout>
#include <QtTest>

#include <sys/stat.h>

#include <algorithm>

namespace {

// Builds the settings dialog over a real settings file and reduces it to values that compare
// easily: the page ids of the navigation list, the widget of the current page and the seven page
// states. init() removes the file and the remembered dialog size, so a test starts from defaults
// unless it writes a file before building the dialog. Pages are reached by id through
// selectPage(), and widgets by object name. Process-wide settings such as the UI scale, the style
// sheet and the MIDI backend are put back by scope guards.
QStringList entryIds(const ControllerSettingsDialog& dialog)
{
    QStringList ids;
    const auto* list = dialog.findChild<QListWidget*>(QStringLiteral("settingsNavigationList"));
    for (int row = 0; row < list->count(); ++row)
        ids << list->item(row)->data(Qt::UserRole).toString();
    return ids;
}

using settings_test::child;
using settings_test::fileBytes;
using settings_test::writeFileBytes;

// The stack page that the current entry shows (the scroll area's own widget).
QWidget* shownPage(const ControllerSettingsDialog& dialog)
{
    auto* stack = dialog.findChild<QStackedWidget*>();
    // Pages may sit in the stack inside a scroll area or directly, as the test pattern page does;
    // in the second case the cast gives null and the stack's widget is the page.
    auto* area = qobject_cast<QScrollArea*>(stack->currentWidget());
    return area ? area->widget() : stack->currentWidget();
}

// The seven page accessors in order: edit on selection, auto-select, album art, retake, toggle
// mode, playback-rate buttons, FTB disabled.
QList<bool> pageStates(const ControllerSettingsDialog& dialog)
{
    // The order has to match kDefaultStates, which is compared element by element.
    return {dialog.playlistEditOnSelection(), dialog.playlistAutoSelectNext(), dialog.playlistPreferAlbumArt(),
            dialog.onAirAllowSameItemRetake(), dialog.onAirToggleModeChecked(), dialog.onAirShowPlaybackRateControls(),
            dialog.onAirDisableFtbButton()};
}
// The sixth value is the one that is on by default: the playback-rate buttons are shown.
const QList<bool> kDefaultStates{false, false, false, false, false, true, false};
// Navigation order of the dialog's own pages. Network video is absent because it comes with its
// add-on, and hosted pages are added to this list in the tests that lend them.
const QStringList kOwnEntries{"playlist", "on_air", "test_pattern", "video_output", "audio_output", "shortcuts", "midi",
                              "stream_deck", "switcher", "sync", "appearance", "time_language", "addons", "save_reset"};

// The widget the tab key moves to from widget.
QWidget* nextTabStop(QWidget* widget)
{
    // The focus chain is a ring, so the loop ends when it comes back to the start. Widgets that
    // don't take focus by the tab key are passed over; null means there is no other stop.
    for (QWidget* next = widget->nextInFocusChain(); next && next != widget; next = next->nextInFocusChain()) {
        if (next->focusPolicy() & Qt::TabFocus)
            return next;
    }
    return nullptr;
}

// A widget of its own class: a plain QWidget would get its sheet background from the style
// whatever its role.
class RoleWidget : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;
};

} // namespace

// Qt Test runs the private slots in the order of declaration, with init() and cleanup() around
// each data row. A slot ending in _data fills the table for the slot of the same name.
class TestControllerSettingsDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Frame and navigation.
    void entriesInOrderEachShowingItsPage();
    void groupHeaders_data();
    void groupHeaders();
    void headerPaintsSeparatorBelowFirstRowOnly();
    void hostedEntries_data();
    void hostedEntries();
    void lentPagesSurviveTheDialog();
    void unknownPageChangesNothing();
    void streamDeckPageHosted();
    void addonPageHosted();
    void testPatternPageHosted();
    void syncPageEntry_data();
    void syncPageEntry();
    void midiPageMadeOnFirstVisit();
    void audioOnlyDisablesVideoPagesAndShowsNote_data();
    void audioOnlyDisablesVideoPagesAndShowsNote();
    void sizeRemembered_data();
    void sizeRemembered();
    void textsFit_data();
    void textsFit();
    void framedDialogStaysOnTheScreen_data();
    void framedDialogStaysOnTheScreen();

    // Cards and roles.
    void cardRolePaints_data();
    void cardRolePaints();
    void roleSetAgainRepolishesAtOnce();
    void selectedDeckKeyShowsTheAccentBorder();
    void borrowedSheetIsRescoped_data();
    void borrowedSheetIsRescoped();
    void retitleReachesOnlySettingsCards();
    void japaneseRetitlesEverything();

    // Pages and the settings file.
    void buildingRetranslatingReloadingWriteNothing();
    void pageRules_data();
    void pageRules();
    void hostileFileOpensWithDefaults_data();
    void hostileFileOpensWithDefaults();
    void onAirChangeRewritesOnlyItsKeys();
    void unwritableFileKeepsChoiceAndWritesNothing();

private:
    // Set again by init() before a test uses it.
    QString path_;
    // Stays installed for the whole run, so it has to be a member: a translator that is destroyed
    // takes its texts with it.
    QTranslator english_;
};

void TestControllerSettingsDialog::initTestCase()
{
    QVERIFY(english_.load(QStringLiteral(":/i18n/plovis_en.qm")));
    QCoreApplication::installTranslator(&english_);
    // No device list program: the audio output page keeps its fixed items.
    ControllerSettingsDialog::setAudioDeviceListProgramForTests(QStringLiteral("/nonexistent/list-program"));
}

void TestControllerSettingsDialog::init()
{
    path_ = settingsFilePath();
    QFile::remove(path_);
    // The size is remembered on the class, beyond the life of a dialog, and would otherwise change
    // the opening size in a later test.
    ControllerSettingsDialog::forgetRememberedDialogSize();
}

void TestControllerSettingsDialog::cleanup()
{
    QFile::remove(path_);
}

void TestControllerSettingsDialog::entriesInOrderEachShowingItsPage()
{
    ControllerSettingsDialog dialog(nullptr, nullptr);
    QCOMPARE(entryIds(dialog), kOwnEntries);
    // Without any selection the first entry is current.
    QCOMPARE(dialog.currentPageId(), QStringLiteral("playlist"));
    QVERIFY(child<QGroupBox>(dialog, "playlistSettingsCard")->isAncestorOf(child<QComboBox>(dialog, "playlistEditModeComboBox")));
    QVERIFY(shownPage(dialog)->isAncestorOf(child<QGroupBox>(dialog, "playlistSettingsCard")));
    QVERIFY(dialog.selectPage(QStringLiteral("on_air")));
    QVERIFY(shownPage(dialog)->isAncestorOf(child<QGroupBox>(dialog, "onAirSettingsCard")));
    QVERIFY(qobject_cast<QScrollArea*>(dialog.findChild<QStackedWidget*>()->currentWidget()));
    QVERIFY(dialog.selectPage(QStringLiteral("switcher")));
    QCOMPARE(dialog.findChild<QStackedWidget*>()->currentWidget()->objectName(), QStringLiteral("switcherSettingsScroll"));
    QVERIFY(shownPage(dialog)->isAncestorOf(child<QPushButton>(dialog, "rolandCheckButton")));
    // Close is the one button outside the pages (beside the switcher page's check button, the
    // Stream Deck page's own row and the sync page's Set, Browse and Apply) and ends the dialog.
    QList<QPushButton*> buttons = dialog.findChildren<QPushButton*>();
    // What remains after these removals are buttons inside cards, whose direct parent is a group
    // box, and Close, whose parent is not. That makes the expected count 1.
    buttons.removeOne(child<QPushButton>(dialog, "rolandCheckButton"));
    for (QPushButton* own : dialog.streamDeckPage()->findChildren<QPushButton*>())
        buttons.removeOne(own);
    for (QPushButton* own : dialog.addonManagementPage()->findChildren<QPushButton*>())
        buttons.removeOne(own);
    for (QPushButton* own : dialog.syncPage()->findChildren<QPushButton*>())
        buttons.removeOne(own);
    const auto outside = std::count_if(buttons.begin(), buttons.end(), [](QPushButton* button) {
        return !button->parentWidget()->inherits("QGroupBox");
    });
    QCOMPARE(outside, 1);
    // Close ends the dialog as accepted; a rejection would not reach this spy.
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    child<QPushButton>(dialog, "closeSettingsButton")->click();
    QCOMPARE(accepted.size(), 1);
}

// A header belongs to the first entry of its group, so "playlist" has one and "on_air", later in
// the same group, has none. Ids are compared exactly, which the row with the capital letter shows.
void TestControllerSettingsDialog::groupHeaders_data()
{
    QTest::addColumn<QString>("pageId");
    QTest::addColumn<QString>("header");
    QTest::newRow("playlist") << "playlist" << "settings.nav_group.basic";
    QTest::newRow("video_output") << "video_output" << "settings.nav_group.video";
    QTest::newRow("audio_output") << "audio_output" << "settings.nav_group.audio";
    QTest::newRow("shortcuts") << "shortcuts" << "settings.nav_group.control";
    QTest::newRow("appearance") << "appearance" << "settings.nav_group.system";
    QTest::newRow("on_air") << "on_air" << "";
    QTest::newRow("hosted multi_output") << "multi_output" << "";
    QTest::newRow("case differs") << "Playlist" << "";
    QTest::newRow("empty") << "" << "";
}

void TestControllerSettingsDialog::groupHeaders()
{
    QFETCH(QString, pageId);
    QFETCH(QString, header);
    // navigationGroupTextId() may return null for an entry without a header; fromLatin1() turns
    // that into an empty string, which the rows expect.
    QCOMPARE(QString::fromLatin1(navigationGroupTextId(pageId)), header);

    // The entry grows by the header, less on row 0; an entry without one keeps the base height.
    QListWidget list;
    SettingsNavigationDelegate delegate;
    // Both rows carry the same id, so the row number alone can make their heights differ.
    for (int row = 0; row < 2; ++row) {
        auto* item = new QListWidgetItem(QStringLiteral("entry"), &list);
        item->setData(Qt::UserRole, pageId);
    }
    QStyleOptionViewItem option;
    option.initFrom(&list);
    // The qualified call goes past the delegate's own sizeHint() to the base class and gives the
    // height of an entry without a header to measure against.
    const QSize plain = static_cast<QStyledItemDelegate&>(delegate).QStyledItemDelegate::sizeHint(option, list.model()->index(0, 0));
    const int grow0 = delegate.sizeHint(option, list.model()->index(0, 0)).height() - plain.height();
    const int grow1 = delegate.sizeHint(option, list.model()->index(1, 0)).height() - plain.height();
    if (header.isEmpty()) {
        QCOMPARE(grow0, 0);
        QCOMPARE(grow1, 0);
    } else {
        QCOMPARE(grow0, SettingsNavigationDelegate::headerHeight(0));
        QCOMPARE(grow1, SettingsNavigationDelegate::headerHeight(1));
        // The header on row 0 is eight pixels lower than on later rows, where a separator is drawn
        // above the text.
        QCOMPARE(grow1 - grow0, 8);
    }
}

void TestControllerSettingsDialog::headerPaintsSeparatorBelowFirstRowOnly()
{
    QListWidget list;
    SettingsNavigationDelegate delegate;
    for (int row = 0; row < 2; ++row)
        (new QListWidgetItem(QStringLiteral("x"), &list))->setData(Qt::UserRole, QStringLiteral("playlist"));
    // Paints one entry onto a fresh black image with white as the text colour, then looks at a
    // single pixel at (180, 5). If it is no longer black, the separator was drawn through it.
    const auto separatorDrawn = [&](int row) {
        QImage image(200, 60, QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.initFrom(&list);
        option.palette.setColor(QPalette::Text, Qt::white);
        option.rect = QRect(0, 0, 200, 60);
        delegate.paint(&painter, option, list.model()->index(row, 0));
        painter.end();
        // Far right of the line: the header text never reaches there.
        return image.pixelColor(180, 5) != QColor(Qt::black);
    };
    QVERIFY(!separatorDrawn(0));
    QVERIFY(separatorDrawn(1));
}

// Adds one page called "keystone" and states where its entry must land: behind the anchor, or at
// the end if the anchor isn't in the list. A null page must leave the list as it was.
void TestControllerSettingsDialog::hostedEntries_data()
{
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("nullPage");
    QTest::addColumn<QStringList>("expected");
    QStringList afterFirst = kOwnEntries;
    // Position 1, because the anchor "playlist" is at position 0.
    afterFirst.insert(1, "keystone");
    QTest::newRow("after its anchor") << "playlist" << false << afterFirst;
    QTest::newRow("after the last entry") << "save_reset" << false << (kOwnEntries + QStringList{"keystone"});
    QTest::newRow("anchor missing appends") << "multi_output" << false << (kOwnEntries + QStringList{"keystone"});
    QTest::newRow("null page ignored") << "playlist" << true << kOwnEntries;
}

void TestControllerSettingsDialog::hostedEntries()
{
    QFETCH(QString, after);
    QFETCH(bool, nullPage);
    QFETCH(QStringList, expected);
    ControllerSettingsDialog dialog(nullptr, nullptr);
    auto* stack = dialog.findChild<QStackedWidget*>();
    const int pages = stack->count();
    QWidget page;
    // Flags of a free-standing window, so that the test can show them gone once the page is
    // embedded.
    page.setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
    dialog.addHostedPage(QStringLiteral("keystone"), "settings.navigation.keystone", nullPage ? nullptr : &page, after);
    QCOMPARE(entryIds(dialog), expected);
    // The stack has to grow together with the navigation, and must not grow for the null page.
    QCOMPARE(stack->count(), pages + (nullPage ? 0 : 1));
    if (nullPage) {
        QVERIFY(!dialog.selectPage(QStringLiteral("keystone")));
        return;
    }
    QVERIFY(dialog.selectPage(QStringLiteral("keystone")));
    QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("keystoneHostedScroll"));
    QVERIFY(shownPage(dialog)->isAncestorOf(&page));
    QVERIFY(!page.isWindow());
    auto* title = shownPage(dialog)->findChild<QLabel*>(QStringLiteral("settingsPageTitle"));
    QCOMPARE(title->text(), qtTrId("settings.navigation.keystone"));
    // The title keeps its text id in a property, from which it can be translated again after a
    // language switch.
    QCOMPARE(title->property("orvaneTextId").toString(), QStringLiteral("settings.navigation.keystone"));
    QVERIFY(shownPage(dialog)->findChild<QLabel*>(QStringLiteral("settingsDescription"))->isHidden());
    // The page is a local of this test, so it is taken out of the dialog before either goes out of
    // scope.
    dialog.releaseHostedPages();
}

void TestControllerSettingsDialog::lentPagesSurviveTheDialog()
{
    auto* page = new QWidget;
    // Turns null when the widget is deleted, which makes the later checks proof that the page is
    // still alive.
    QPointer<QWidget> guarded(page);
    {
        ControllerSettingsDialog dialog(nullptr, nullptr);
        dialog.addHostedPage(QStringLiteral("multi_output"), "settings.navigation.multi_output", page, QString());
        dialog.releaseHostedPages();
        // A released page is an ordinary hidden widget without a parent, owned by its lender
        // again.
        QCOMPARE(page->parentWidget(), nullptr);
        QVERIFY(page->isHidden());
        QCOMPARE(entryIds(dialog).size(), kOwnEntries.size() + 1); // the entry stays until the dialog goes
    }
    QVERIFY(guarded);
    // A lender that forgets to take its page back still finds it alive.
    {
        ControllerSettingsDialog dialog(nullptr, nullptr);
        // No release this time. As a child left in the dialog the page would be deleted with it,
        // so the dialog has to let go of lent pages by itself.
        dialog.addHostedPage(QStringLiteral("multi_output"), "settings.navigation.multi_output", page, QString());
    }
    QVERIFY(guarded);
    // The lender deletes its page, which works only because the dialog did not.
    delete page;
}

// The Stream Deck page in its scroll area; its save reaches the dialog's signal, a reload of all
// pages discards its unsaved edits.
void TestControllerSettingsDialog::streamDeckPageHosted()
{
    ControllerSettingsDialog dialog(nullptr, nullptr);
    QVERIFY(dialog.selectPage(QStringLiteral("stream_deck")));
    plovis::StreamDeckSettingsPage* page = dialog.streamDeckPage();
    QVERIFY(page);
    auto* area = dialog.findChild<QScrollArea*>(QStringLiteral("streamDeckSettingsScroll"));
    QVERIFY(area);
    QCOMPARE(area->widget(), page);
    QVERIFY(area->widgetResizable());
    QCOMPARE(area->frameShape(), QFrame::NoFrame);
    QCOMPARE(shownPage(dialog), page);
    // Having no controller is a valid state, and the page is used without one from here on.
    dialog.setStreamDeckController(nullptr);

    QSignalSpy changed(&dialog, &ControllerSettingsDialog::streamDeckSettingsChanged);
    auto* enabled = page->findChild<QCheckBox*>(QStringLiteral("streamDeckEnabled"));
    // An edit that is not saved yet. Reloading must drop it from the check box as well as from the
    // page's working configuration.
    enabled->setChecked(true);
    dialog.reloadFromSettings();
    QVERIFY(!enabled->isChecked());
    QVERIFY(!page->workingConfig().value(QLatin1String("enabled")).toBool());
    enabled->setChecked(true);
    page->findChild<QPushButton*>(QStringLiteral("streamDeckSaveButton"))->click();
    // Ticking the box twice and reloading sent nothing; the one signal belongs to the save button.
    QCOMPARE(changed.count(), 1);
    QVERIFY(openSettingsFile()->value(QStringLiteral("streamDeck/control")).toMap().value(QStringLiteral("enabled")).toBool());
}

void TestControllerSettingsDialog::midiPageMadeOnFirstVisit()
{
    // Declared first, so it outlives the guard below, which detaches it as the MIDI backend.
    plovis::platform::SimulatedMidi ports;
    plovis::platform::setMidiBackend(&ports);
    const auto restore = qScopeGuard([] {
        QTest::qWait(200); // a listing worker of the page may still run
        plovis::platform::setMidiBackend(nullptr);
    });
    // Lives outside the inner block on purpose: the dialog borrows this input, and the last check
    // uses it after the dialog is gone.
    plovis::MidiControlInput input(nullptr, [](const QString&) {});
    input.setSettingsMode(true);
    // Capturing starts before the dialog is built, so a page made too early would leave its timing
    // line here.
    plovis::test::LogCapture log;
    {
        ControllerSettingsDialog dialog(nullptr, nullptr);
        dialog.setMidiControlInput(&input);
        auto* container = dialog.findChild<QWidget*>(QStringLiteral("midiSettingsContainer"));
        QVERIFY(container);
        // Building the dialog makes an empty container for this page. The page itself appears on
        // the first visit.
        QVERIFY(!dialog.midiPage());
        QVERIFY(container->findChildren<QWidget*>().isEmpty());
        QCOMPARE(container->layout()->contentsMargins(), QMargins());
        // Two steps up, because the direct parent of a scrolled widget is the scroll area's
        // viewport.
        QCOMPARE(qobject_cast<QScrollArea*>(container->parentWidget()->parentWidget())->objectName(),
                 QStringLiteral("midiSettingsContainerScroll"));
        QCOMPARE(dialog.navigationRow(QStringLiteral("midi")), dialog.navigationRow(QStringLiteral("stream_deck")) - 1);
        QVERIFY(log.matching(QStringLiteral("MIDI_SETTINGS_CREATE_TIMING")).isEmpty());

        QVERIFY(dialog.selectPage(QStringLiteral("midi")));
        QPointer<plovis::MidiControlSettingsPage> page = dialog.midiPage();
        QVERIFY(page);
        QCOMPARE(page->parentWidget(), container);
        // The scroll area shows the container, not the page in it; that way the page can be added
        // later without touching the stack.
        QCOMPARE(shownPage(dialog), container);
        // The page shows the dialog's input, which has no device yet.
        QCOMPARE(page->findChild<QComboBox*>(QStringLiteral("midiInputDevice"))->currentData().toString(), QString());
        bool shown = false;
        for (QLabel* label : page->findChildren<QLabel*>())
            shown = shown || label->text() == qtTrId("midi.select_device");
        QVERIFY(shown);
        // Leaving and coming back must find the same page. The single timing line below confirms
        // that it was built once.
        QVERIFY(dialog.selectPage(QStringLiteral("stream_deck")));
        QVERIFY(dialog.selectPage(QStringLiteral("midi")));
        QCOMPARE(dialog.midiPage(), page.data());
        QCOMPARE(log.matching(QStringLiteral("MIDI_SETTINGS_CREATE_TIMING elapsedMs=")).size(), 1);

        // Reloading re-reads it; its save is the dialog's signal.
        auto* enabled = page->findChild<QCheckBox*>(QStringLiteral("midiEnabled"));
        enabled->setChecked(true);
        dialog.reloadFromSettings();
        QVERIFY(!enabled->isChecked());
        QSignalSpy changed(&dialog, &ControllerSettingsDialog::midiSettingsChanged);
        // The reload has unticked the box again, so this saves an unchanged page; it is announced
        // and stored all the same.
        page->findChild<QPushButton*>(QStringLiteral("midiSaveButton"))->click();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(openSettingsFile()->value(QStringLiteral("midi/control")).typeId(), QMetaType::QVariantMap);
        dialog.close();
    }
    // The input outlives the dialog and its page.
    QCOMPARE(input.statusTextId(), QStringLiteral("midi.select_device"));
}

// An id that matches no entry leaves the current page alone and is reported by the return value.
// "ON_AIR" fails beside "on_air", so upper and lower case count.
void TestControllerSettingsDialog::unknownPageChangesNothing()
{
    ControllerSettingsDialog dialog(nullptr, nullptr);
    QVERIFY(dialog.selectPage(QStringLiteral("on_air")));
    QWidget* before = shownPage(dialog);
    QVERIFY(!dialog.selectPage(QStringLiteral("ON_AIR")));
    QVERIFY(!dialog.selectPage(QStringLiteral("no_such_page")));
    QVERIFY(!dialog.selectPage(QString()));
    QCOMPARE(dialog.currentPageId(), QStringLiteral("on_air"));
    QCOMPARE(shownPage(dialog), before);
    // -1 stands for an id without an entry, so callers can't mistake it for row 0.
    QCOMPARE(dialog.navigationRow(QStringLiteral("no_such_page")), -1);
}

// The GPU card is placed according to the lent controls: inside them if they have a layout to add
// it to, outside them otherwise.
void TestControllerSettingsDialog::audioOnlyDisablesVideoPagesAndShowsNote_data()
{
    QTest::addColumn<bool>("controlsHaveLayout");
    QTest::newRow("controls with a layout take the GPU card") << true;
    QTest::newRow("controls without a layout sit above it") << false;
}

void TestControllerSettingsDialog::audioOnlyDisablesVideoPagesAndShowsNote()
{
    QFETCH(bool, controlsHaveLayout);
    ControllerSettingsDialog dialog(nullptr, nullptr);
    QWidget multi;
    QWidget channels;
    // The View menu's video output controls: the program window group and the controller's
    // full-screen choice.
    auto* controls = new QWidget;
    controls->setObjectName(QStringLiteral("videoOutputControls"));
    auto* program = new QGroupBox(controls);
    program->setObjectName(QStringLiteral("videoOutputProgramGroup"));
    auto* fullScreen = new QCheckBox(controls);
    fullScreen->setObjectName(QStringLiteral("videoOutputControllerFullScreenCheckBox"));
    if (controlsHaveLayout) {
        auto* layout = new QVBoxLayout(controls);
        layout->addWidget(program);
        layout->addWidget(fullScreen);
    }
    dialog.setVideoOutputControls(controls);
    auto* gpu = child<QGroupBox>(dialog, "gpuSettingsGroup");
    QCOMPARE(controls->isAncestorOf(gpu), controlsHaveLayout);
    if (controlsHaveLayout) {
        // The tab order has to follow the new place of the card: full-screen box, then adapter
        // box, then software decoding box.
        QCOMPARE(nextTabStop(fullScreen), child<QWidget>(dialog, "gpuAdapterComboBox"));
        QCOMPARE(nextTabStop(child<QWidget>(dialog, "gpuAdapterComboBox")), child<QWidget>(dialog, "softwareDecodingCheckBox"));
    }
    dialog.addHostedPage(QStringLiteral("multi_output"), "settings.navigation.multi_output", &multi, "video_output");
    dialog.addHostedPage(QStringLiteral("audio_channels"), "settings.navigation.audio_channels", &channels, "audio_output");
    // The hosted pages are added before the switch, so this also shows that lent pages are found
    // and disabled by their ids.
    dialog.setProjectAudioOnly(true);
    QVERIFY(!multi.isEnabled());
    QVERIFY(channels.isEnabled());
    // Of the video output page only the program window group goes grey.
    QVERIFY(!program->isEnabled());
    QVERIFY(fullScreen->isEnabled());
    QVERIFY(gpu->isEnabled());
    // The note depends on the current page as well as on the project, so selecting another page
    // has to update it.
    QVERIFY(!dialog.isAudioOnlyNoteShown()); // the playlist page is current
    for (const char* page : {"multi_output", "video_output"}) {
        // Disabled pages can still be selected; the note then tells the operator why they are
        // grey.
        dialog.selectPage(QLatin1String(page));
        QVERIFY2(dialog.isAudioOnlyNoteShown(), page);
    }
    QCOMPARE(child<QLabel>(dialog, "settingsAudioOnlyNote")->text(), qtTrId("project.audio_only_note"));
    dialog.selectPage(QStringLiteral("audio_channels"));
    QVERIFY(!dialog.isAudioOnlyNoteShown());
    // Goes back to a disabled page first, so the switch happens while the note is showing and has
    // to remove it at once.
    dialog.selectPage(QStringLiteral("multi_output"));
    dialog.setProjectAudioOnly(false);
    QVERIFY(multi.isEnabled());
    QVERIFY(program->isEnabled());
    QVERIFY(!dialog.isAudioOnlyNoteShown());
    // The ids without a page (network video, switcher, keystone, preview) are skipped.
    QCOMPARE(ControllerSettingsDialog::audioOnlyDisabledPageIds(),
             (QStringList{"video_output", "network_video", "switcher", "multi_output", "keystone", "preview_output"}));
    dialog.releaseHostedPages();
}

// A size is remembered when it exceeds the fitted one in at least one direction. Wider by 4 is
// enough, and so is 20 narrower but 10 taller; smaller in both directions or unchanged is not.
void TestControllerSettingsDialog::sizeRemembered_data()
{
    QTest::addColumn<int>("dw");
    QTest::addColumn<int>("dh");
    QTest::addColumn<bool>("remembered");
    QTest::newRow("wider") << 4 << 0 << true;
    QTest::newRow("taller") << 0 << 10 << true;
    QTest::newRow("narrower and taller") << -20 << 10 << true;
    QTest::newRow("smaller") << -40 << -30 << false;
    QTest::newRow("unchanged") << 0 << 0 << false;
}

void TestControllerSettingsDialog::sizeRemembered()
{
    QFETCH(int, dw);
    QFETCH(int, dh);
    QFETCH(bool, remembered);
    // A small parent window; the dialog takes its screen from it and is not limited to its 400 x
    // 300.
    QWidget parent;
    parent.resize(400, 300);
    parent.show();
    QSize fitted;
    QSize left;
    {
        ControllerSettingsDialog dialog(nullptr, &parent);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Read once the dialog is exposed, because the size is fitted when it is shown.
        fitted = dialog.size();
        const QSize available = parent.screen()->availableGeometry().size();
        QVERIFY(fitted.width() <= available.width() && fitted.height() <= available.height());
        dialog.resize(fitted + QSize(dw, dh));
        // Read back from the dialog instead of computed, since it may limit what it is asked for.
        left = dialog.size();
        // Closing by hiding is enough to have the size remembered; no button is pressed.
        dialog.hide();
    }
    QCOMPARE(ControllerSettingsDialog::rememberedDialogSize().isValid(), remembered);
    if (remembered)
        QCOMPARE(ControllerSettingsDialog::rememberedDialogSize(), left);
    ControllerSettingsDialog again(nullptr, &parent);
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    // The larger value wins in each direction. If the fitted size were 800 x 600 and the dialog
    // left at 780 x 610, the next one would open at 800 x 610.
    QCOMPARE(again.size(), remembered ? fitted.expandedTo(left) : fitted);
    // Never beyond the screen's available area, also when asked for more.
    again.resize(5000, 5000);
    const QSize available = parent.screen()->availableGeometry().size();
    QVERIFY(again.width() <= available.width() && again.height() <= available.height());
    // Placed inside the available area.
    QVERIFY(parent.screen()->availableGeometry().contains(again.geometry().topLeft()));
}

// For each language three scales and two text sizes give six rows, and the skin adds two, which
// makes sixteen in total. The skin rows run at scale 1.
void TestControllerSettingsDialog::textsFit_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("textSize");
    QTest::addColumn<bool>("skin");
    for (const char* language : {"en", "ja"}) {
        for (const double scale : {1.0, 0.75, 0.5}) {
            for (const int textSize : {0, 2})
                QTest::addRow("%s scale %.2f text %d", language, scale, textSize) << QString::fromLatin1(language)
                                                                                   << scale << textSize << false;
        }
        // As in the program: the controller skin on the application, the dialog over its window.
        for (const int textSize : {0, 2})
            QTest::addRow("%s skin text %d", language, textSize) << QString::fromLatin1(language) << 1.0 << textSize
                                                                 << true;
    }
}

// Every group header and entry of the navigation, the "Enable" check boxes of the pages and the
// Audio Output page's check boxes show their whole text, in both languages, at the UI scales
// the window scaling uses and the text sizes.
void TestControllerSettingsDialog::textsFit()
{
    QFETCH(QString, language);
    QFETCH(double, scale);
    QFETCH(int, textSize);
    QFETCH(bool, skin);
    QTranslator japanese;
    if (language == QLatin1String("ja")) {
        QVERIFY(japanese.load(QStringLiteral(":/i18n/plovis_ja.qm")));
        QCoreApplication::installTranslator(&japanese);
    }
    QString skinError;
    // Without the skin the first part is true and applyControllerSkin() isn't called; with it, a
    // failure is reported with the skin's own message.
    QVERIFY2(!skin || applyControllerSkin(qApp, defaultControllerSkinKey(), &skinError), qPrintable(skinError));
    // The skin is a style sheet on the application and would restyle the tests that follow.
    const auto unskin = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    plovis::platform::SimulatedMidi ports;
    plovis::platform::setMidiBackend(&ports);
    // Scale and text size are set before the dialog is built, so its fonts and widths are made
    // with them.
    setUiScale(scale);
    setTextSizeLevel(textSize);
    // Declared before the input and the dialog and therefore run after they are destroyed, so the
    // backend isn't taken away while they still use it.
    const auto restore = qScopeGuard([&japanese] {
        QCoreApplication::removeTranslator(&japanese);
        setUiScale(1.0);
        setTextSizeLevel(0);
        QTest::qWait(200); // a listing worker of the MIDI page may still run
        plovis::platform::setMidiBackend(nullptr);
    });
    plovis::MidiControlInput input(nullptr, [](const QString&) {});
    input.setSettingsMode(true);
    // Over a controller window that fills the screen, as in the program.
    QWidget controller;
    controller.setObjectName(QStringLiteral("controllerWindow"));
    controller.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    controller.show();
    ControllerSettingsDialog dialog(nullptr, &controller);
    dialog.setMidiControlInput(&input);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    auto* list = child<QListWidget>(dialog, "settingsNavigationList");
    // Collects everything that doesn't fit, so one run names all the clipped texts instead of
    // stopping at the first.
    QStringList clipped;
    for (int row = 0; row < list->count(); ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        // Against the viewport, which leaves out a scroll bar when the dialog is too low for the list.
        const int room = std::min(list->visualRect(index).width(), list->viewport()->width());
        if (const char* header = navigationGroupTextId(index.data(Qt::UserRole).toString())) {
            const QString text = qtTrId(header);
            const int width = QFontMetrics(SettingsNavigationDelegate::headerFont(list->font())).horizontalAdvance(text);
            // The header is drawn with an inset on both sides. With room for 200 pixels and an
            // inset of 10, a header may be 180 wide.
            const int headerRoom = room - 2 * SettingsNavigationDelegate::headerInset();
            if (width > headerRoom)
                clipped << QStringLiteral("header %1: %2 > %3").arg(text).arg(width).arg(headerRoom);
        }
        // The hint comes from the delegate and covers the entry's text with its margins, so it can
        // be compared with the row's width directly.
        const int entryWidth = list->sizeHintForIndex(index).width();
        if (entryWidth > room)
            clipped << QStringLiteral("entry %1: %2 > %3").arg(index.data().toString()).arg(entryWidth).arg(room);
    }
    // The Audio Output page sits in the stack without a scroll area: every check box of it.
    for (const char* pageId : {"midi", "switcher", "network_video", "audio_output"}) {
        if (!dialog.selectPage(QString::fromLatin1(pageId)))
            continue; // the network video page comes with its add-on only
        // Lets the layout of the newly shown page run; before that the boxes still have the widths
        // of an unshown page.
        QCoreApplication::processEvents();
        QWidget* page = dialog.findChild<QStackedWidget*>()->currentWidget();
        // On the other pages only boxes with "Enabled" in their object name are measured.
        const bool everyBox = qstrcmp(pageId, "audio_output") == 0;
        for (QCheckBox* box : page->findChildren<QCheckBox*>()) {
            if (!everyBox && !box->objectName().contains(QLatin1String("Enabled")))
                continue;
            // The indicator and its gap come from the box's own size hint, the text from its font.
            QVERIFY2(box->isVisibleTo(&dialog), qPrintable(box->objectName()));
            // Two conditions, because a box can be as wide as its hint and still leave too little
            // inside for its text.
            if (box->width() < box->sizeHint().width() || box->contentsRect().width() < box->fontMetrics().horizontalAdvance(box->text()))
                clipped << QStringLiteral("check box %1 (%2): %3 < %4")
                               .arg(box->objectName(), box->text())
                               .arg(box->width())
                               .arg(box->sizeHint().width());
        }
    }
    // The dialog, every page shown once, stays inside the screen's available area: no page asks
    // for more height than the screen has (the window would grow past its bottom and stay so).
    const QRect area = dialog.screen()->availableGeometry();
    // Height that a window manager's frame adds around the dialog. It is 0 for offscreen windows,
    // and the lower limit keeps an odd frame report from making the dialog look smaller than it
    // is.
    const int frame = std::max(0, dialog.frameGeometry().height() - dialog.geometry().height());
    const QString artifacts = qEnvironmentVariable("ORVANE_BIN_DIR") + QStringLiteral("/../tests/artifacts");
    // Pictures are taken in the skin rows, which look like the program, and only if the folder
    // exists or can be made. Failing to make it is no test failure.
    const bool pictures = skin && QDir().mkpath(artifacts);
    for (int row = 0; row < list->count(); ++row) {
        const QString pageId = list->model()->index(row, 0).data(Qt::UserRole).toString();
        // Visiting the pages is part of the check: a page that asks for too much height can
        // enlarge the dialog when it is shown, and the dialog would stay that large.
        if (!dialog.selectPage(pageId))
            continue;
        QCoreApplication::processEvents();
        if (pictures)
            dialog.grab().save(QStringLiteral("%1/settings_%2_%3_text%4.png").arg(artifacts, language, pageId).arg(textSize));
    }
    // Brings the layout up to date, so the minimum size below includes the pages just visited.
    if (dialog.layout())
        dialog.layout()->activate();
    QCoreApplication::processEvents();
    // Checks what the dialog needs as well as where it stands. The minimum height with the frame
    // must fit the area, and the actual bottom edge must not pass the area's.
    if (dialog.minimumSizeHint().height() + frame > area.height() || dialog.frameGeometry().bottom() > area.bottom())
        clipped << QStringLiteral("dialog: minimum %1 high, frame %2, at %3..%4 on a screen of %5")
                       .arg(dialog.minimumSizeHint().height())
                       .arg(frame)
                       .arg(dialog.frameGeometry().top())
                       .arg(dialog.frameGeometry().bottom())
                       .arg(area.height());
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
}

// Framed by a window manager whose title bar is taller than the frame the dialog can guess
// before it is mapped, the dialog with a page taller than the screen still lies inside the
// screen's available area (the page scrolls), and a later opening too. Needs the frame: run
// under openbox with tall titles (the "_openbox" test); offscreen windows have none.
void TestControllerSettingsDialog::framedDialogStaysOnTheScreen_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << QStringLiteral("en");
    QTest::newRow("ja") << QStringLiteral("ja");
}

void TestControllerSettingsDialog::framedDialogStaysOnTheScreen()
{
    QFETCH(QString, language);
    // On other platforms there is no frame to test, and the wait for one below would run into its
    // timeout.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs a window manager's frame: see tst_controllersettingsdialog_openbox");
    QTranslator japanese;
    if (language == QLatin1String("ja")) {
        QVERIFY(japanese.load(QStringLiteral(":/i18n/plovis_ja.qm")));
        QCoreApplication::installTranslator(&japanese);
    }
    const auto restore = qScopeGuard([&japanese] { QCoreApplication::removeTranslator(&japanese); });
    QWidget controller;
    controller.setObjectName(QStringLiteral("controllerWindow"));
    controller.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    controller.show();
    QVERIFY(QTest::qWaitForWindowExposed(&controller));
    // The second round builds a new dialog after the first was shown and hidden, so whatever the
    // first one left behind, such as a remembered size, is in play.
    for (int opening = 0; opening < 2; ++opening) {
        ControllerSettingsDialog dialog(nullptr, &controller);
        auto* controls = new QWidget;
        auto* layout = new QVBoxLayout(controls);
        auto* tall = new QWidget(controls);
        // Twice the height of a window that covers the available area: the page can't fit and has
        // to scroll.
        tall->setMinimumHeight(2 * controller.height());
        layout->addWidget(tall);
        dialog.setVideoOutputControls(controls);
        QVERIFY(dialog.selectPage(QStringLiteral("video_output")));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QRect area = dialog.screen()->availableGeometry();
        // The frame arrives some time after the window is mapped. It is there once the frame's top
        // lies above the window's own top, and checking earlier would measure a window without a
        // title bar.
        QTRY_VERIFY_WITH_TIMEOUT(dialog.frameGeometry().top() < dialog.geometry().top(), 10000);
        // A lambda, so the message holds the geometry at the moment it is asked for and not the
        // one before the wait.
        const auto where = [&dialog, &area] {
            return QStringLiteral("opening: frame %1,%2 %3x%4 (window %5x%6) on an area %7x%8")
                .arg(dialog.frameGeometry().x())
                .arg(dialog.frameGeometry().y())
                .arg(dialog.frameGeometry().width())
                .arg(dialog.frameGeometry().height())
                .arg(dialog.width())
                .arg(dialog.height())
                .arg(area.width())
                .arg(area.height());
        };
        // Waits, because the dialog can correct its size and place only after it knows the real
        // frame.
        QTRY_VERIFY2_WITH_TIMEOUT(area.contains(dialog.frameGeometry()), qPrintable(where()), 10000);
        const QString artifacts = qEnvironmentVariable("ORVANE_BIN_DIR") + QStringLiteral("/../tests/artifacts");
        // Grabs the area from the screen, since a grab of the dialog itself would leave out the
        // frame. One picture per language is enough.
        if (opening == 0 && QDir().mkpath(artifacts))
            dialog.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                .save(QStringLiteral("%1/settings_framed_%2.png").arg(artifacts, language));
        dialog.hide();
    }
}

// The roles "card" and "page" paint the sheet's background. Others don't, and the role name is
// compared with its case.
void TestControllerSettingsDialog::cardRolePaints_data()
{
    QTest::addColumn<QByteArray>("role");
    QTest::addColumn<bool>("paints");
    QTest::newRow("card") << QByteArray("card") << true;
    QTest::newRow("page") << QByteArray("page") << true;
    QTest::newRow("Card (case differs)") << QByteArray("Card") << false;
    QTest::newRow("description") << QByteArray("description") << false;
}

void TestControllerSettingsDialog::cardRolePaints()
{
    QFETCH(QByteArray, role);
    QFETCH(bool, paints);
    QWidget root;
    // The rule matches a widget with any role, so the sheet offers the colour in all four rows.
    // The difference has to come from what setSettingsRole() does with the widget.
    root.setStyleSheet(QStringLiteral("QWidget[settingsRole] { background-color: #252930; }"));
    root.resize(60, 60);
    // Qt doesn't paint a sheet background for a QWidget subclass unless it is told to, so this
    // class shows whether the role switched that on.
    auto* card = new RoleWidget(&root);
    card->setGeometry(10, 10, 40, 40);
    setSettingsRole(card, role.constData());
    QCOMPARE(card->property("settingsRole").toString(), QString::fromLatin1(role));
    const QImage picture = root.grab().toImage();
    // (30, 30) is the middle of the card, which covers 10 to 49 in both directions. The colour is
    // the #252930 of the sheet.
    QCOMPARE(picture.pixelColor(30, 30) == QColor(0x25, 0x29, 0x30), paints);
    setSettingsRole(nullptr, "card"); // ignored
}

void TestControllerSettingsDialog::roleSetAgainRepolishesAtOnce()
{
    QWidget root;
    // The second rule is more specific and wins once ready is true, provided the sheet is
    // evaluated again.
    root.setStyleSheet(QStringLiteral("QLabel[settingsRole=\"connection\"] { color: #f28b82; }"
                                      "QLabel[settingsRole=\"connection\"][ready=\"true\"] { color: #81c995; }"));
    auto* label = new QLabel(QStringLiteral("link"), &root);
    setSettingsRole(label, "connection");
    root.ensurePolished();
    label->ensurePolished();
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0xf2, 0x8b, 0x82));
    // Changing a property doesn't make Qt evaluate the sheet again, so the label keeps the first
    // colour for now.
    label->setProperty("ready", true);
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0xf2, 0x8b, 0x82));
    // Giving the same role again has to refresh the style too. If it returned early for an
    // unchanged role, state colours like this one would stay outdated.
    setSettingsRole(label, "connection");
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0x81, 0xc9, 0x95));
}

void TestControllerSettingsDialog::selectedDeckKeyShowsTheAccentBorder()
{
    // The key grid is made of tool buttons: the black face and the selected key's accent frame
    // must come from the dialog's sheet (fonts pinned by the test set-up).
    ControllerSettingsDialog dialog(nullptr, nullptr);
    QVERIFY(dialog.selectPage(QStringLiteral("stream_deck")));
    // Shown before grabbing, so the sheet is applied and the keys have their final size.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* second = dialog.streamDeckPage()->findChild<QToolButton*>(QStringLiteral("streamDeckKey2"));
    auto* first = dialog.streamDeckPage()->findChild<QToolButton*>(QStringLiteral("streamDeckKey1"));
    QVERIFY(first && second);
    // Clicking the second key must also leave the first unchecked, so that one key is accented at
    // a time.
    second->click();
    QVERIFY(second->isChecked());
    QVERIFY(!first->isChecked());
    const QImage selected = second->grab().toImage();
    const QImage other = first->grab().toImage();
    // Half-way down the left edge, away from the corners and from text in the middle of the key.
    const int middle = selected.height() / 2;
    QCOMPARE(selected.pixelColor(0, middle), QColor(0x2B, 0xD1, 0xBE));
    // The accent frame is at least two pixels wide, at x 0 and 1, and the black face has begun by
    // x 3. The other key has its grey border at x 0 and the same face.
    QCOMPARE(selected.pixelColor(1, middle), QColor(0x2B, 0xD1, 0xBE));
    QCOMPARE(other.pixelColor(0, middle), QColor(0x3E, 0x43, 0x4C));
    QCOMPARE(other.pixelColor(3, middle), QColor(0, 0, 0));
    QCOMPARE(selected.pixelColor(3, middle), QColor(0, 0, 0));
    const QString artifacts = qEnvironmentVariable("ORVANE_BIN_DIR") + QStringLiteral("/../tests/artifacts");
    QDir().mkpath(artifacts);
    dialog.grab().save(artifacts + QStringLiteral("/settings_streamdeck_selected_key.png"));
}

// The sheet is written for the settings dialog's object name. The other rows are dialogs that
// borrow it under their own names.
void TestControllerSettingsDialog::borrowedSheetIsRescoped_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::newRow("the settings dialog") << "controllerSettingsDialog";
    QTest::newRow("the add-on start-up message") << "addonStartupDialog";
    QTest::newRow("the agreement dialog") << "addonAgreementDialog";
    QTest::newRow("the restart question") << "addonRestartDialog";
}

void TestControllerSettingsDialog::borrowedSheetIsRescoped()
{
    QFETCH(QString, objectName);
    // The unchanged text from the resources serves as the reference for both cases below.
    QFile resource(QStringLiteral(":/plovis/apps/desktop/settings.qss"));
    QVERIFY(resource.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString original = QString::fromUtf8(resource.readAll());
    const QString sheet = applySettingsStyleSheet(objectName);
    if (objectName == QLatin1String("controllerSettingsDialog")) {
        // For the dialog itself nothing is renamed; the sheet differs from the resource only by
        // the font scaling.
        QCOMPARE(sheet, scaleStyleSheetFonts(original));
        return;
    }
    QVERIFY(!sheet.contains(QLatin1String("controllerSettingsDialog")));
    // As many selectors under the new name as there were under the old one, so none was lost or
    // left behind.
    QCOMPARE(sheet.count(QStringLiteral("QDialog#") + objectName),
             original.count(QStringLiteral("QDialog#controllerSettingsDialog")));
    // A dialog of that name borrows the look: the dark background and the roles.
    QDialog borrower;
    // The selectors name the object, so without this exact name the borrowed sheet wouldn't match
    // the dialog.
    borrower.setObjectName(objectName);
    borrower.setStyleSheet(sheet);
    auto* note = new QLabel(QStringLiteral("note"), &borrower);
    setSettingsRole(note, "emptyState");
    borrower.resize(120, 80);
    note->setGeometry(0, 0, 120, 40);
    const QImage picture = borrower.grab().toImage();
    // (5, 70) lies below the note, which covers the top 40 pixels, so this is the dialog's own
    // background.
    QCOMPARE(picture.pixelColor(5, 70), QColor(0x12, 0x14, 0x17));
    // The dialog isn't shown, so the sheet's colour is applied to the label explicitly before its
    // palette is read.
    note->ensurePolished();
    QCOMPARE(note->palette().color(QPalette::WindowText), QColor(0xBB, 0xBB, 0xBB));
}

void TestControllerSettingsDialog::retitleReachesOnlySettingsCards()
{
    QWidget root;
    QGroupBox* card = applySettingsTitle(&root, "settings.category.on_air");
    QCOMPARE(card->parentWidget(), &root);
    // The stored text id marks a group box as a settings card; retranslation looks it up to set
    // the title again.
    QCOMPARE(card->property("settingsTitleKey").toString(), QStringLiteral("settings.category.on_air"));
    // Nested inside a card but without a text id, so its title has to survive the retranslation.
    auto* plain = new QGroupBox(QStringLiteral("plain"), card);
    // A wrong title first, otherwise the check below would also pass if nothing were retranslated.
    card->setTitle(QStringLiteral("stale"));
    retranslateSettingsTitles(&root);
    QCOMPARE(card->title(), qtTrId("settings.category.on_air"));
    QCOMPARE(plain->title(), QStringLiteral("plain"));
    QWidget empty;
    retranslateSettingsTitles(&empty); // nothing to do
    // A null root is accepted and does nothing.
    retranslateSettingsTitles(nullptr);
}

void TestControllerSettingsDialog::japaneseRetitlesEverything()
{
    ControllerSettingsDialog dialog(nullptr, nullptr);
    QWidget keystone;
    // Placed behind "on_air", so the entry is number 2 after playlist and ON AIR, where it is
    // looked up below.
    dialog.addHostedPage(QStringLiteral("keystone"), "settings.navigation.keystone", &keystone, QStringLiteral("on_air"));
    const auto* list = child<QListWidget>(dialog, "settingsNavigationList");
    const QString englishEntry = list->item(0)->text();
    QTranslator japanese;
    QVERIFY(japanese.load(QStringLiteral(":/i18n/plovis_ja.qm")));
    // The translator installed last is asked first, so Japanese covers the English one until it is
    // removed again.
    QCoreApplication::installTranslator(&japanese);
    // Has to wait, because the language change reaches the dialog as a posted event. Once this
    // entry is Japanese, the rest can be compared directly.
    QTRY_COMPARE(list->item(0)->text(), qtTrId("settings.navigation.playlist"));
    QVERIFY(list->item(0)->text() != englishEntry);
    QCOMPARE(list->item(2)->text(), qtTrId("settings.navigation.keystone"));
    QCOMPARE(child<QGroupBox>(dialog, "onAirSettingsCard")->title(), qtTrId("settings.category.on_air"));
    QCOMPARE(child<QGroupBox>(dialog, "playlistSettingsCard")->title(), qtTrId("settings.category.playlist"));
    QCOMPARE(child<QPushButton>(dialog, "closeSettingsButton")->text(), qtTrId("common.close"));
    QCOMPARE(child<QCheckBox>(dialog, "disableFtbButtonCheckBox")->text(), QStringLiteral("FTB ボタンを無効にする"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("設定"));
    const QList<QLabel*> titles = dialog.findChildren<QLabel*>(QStringLiteral("settingsPageTitle"));
    bool hostedTitleSeen = false;
    for (const QLabel* title : titles) {
        // Of the page titles, those that carry a text id are checked here; the others are passed
        // over.
        if (title->property("orvaneTextId").isValid()) {
            QCOMPARE(title->text(), QStringLiteral("キーストーン"));
            hostedTitleSeen = true;
        }
    }
    // Without this the loop could find no title to check and the test would still pass.
    QVERIFY(hostedTitleSeen);
    QCoreApplication::removeTranslator(&japanese);
    QTRY_COMPARE(list->item(0)->text(), englishEntry);
    dialog.releaseHostedPages();
}

void TestControllerSettingsDialog::buildingRetranslatingReloadingWriteNothing()
{
    // These values would not survive a save: toggle and retake exclude each other, and edit mode 2
    // would be written as 0. An unwanted save therefore changes the bytes.
    const QByteArray bytes = "[onAir]\ntoggleMode=true\nallowSameItemRetake=true\ndisableFtbButton=true\n"
                             "[playlist]\neditActivationMode=2\npreferAudioAlbumArt=true\n";
    writeFileBytes(path_, bytes);
    // The time also catches a save that happened to write the same bytes again.
    const QDateTime modified = QFileInfo(path_).lastModified();
    ControllerSettingsDialog dialog(nullptr, nullptr);
    QSignalSpy thumbnails(&dialog, &ControllerSettingsDialog::audioThumbnailPreferenceChanged);
    dialog.retranslateUi();
    dialog.reloadFromSettings();
    QEvent change(QEvent::LanguageChange);
    // Sent directly, so the dialog has handled the language change when the checks begin.
    QCoreApplication::sendEvent(&dialog, &change);
    QCOMPARE(thumbnails.size(), 0);
    QCOMPARE(fileBytes(path_), bytes);
    QCOMPARE(QFileInfo(path_).lastModified(), modified);
    // With both of the pair stored as true, toggle mode wins and retake is shown off.
    QVERIFY(!dialog.onAirAllowSameItemRetake());
    QVERIFY(dialog.onAirToggleModeChecked());
    QVERIFY(dialog.playlistPreferAlbumArt());

    // A reload after the file changed shows the new values, still without a save.
    writeFileBytes(path_, "[onAir]\ndisableFtbButton=false\n");
    // Keys missing from the new file go back to their defaults, so toggle mode and the album art
    // choice are off again.
    dialog.reloadFromSettings();
    QVERIFY(!dialog.onAirDisableFtbButton());
    QVERIFY(!dialog.onAirToggleModeChecked());
    QVERIFY(!dialog.playlistPreferAlbumArt());
    QCOMPARE(thumbnails.size(), 0);
    QCOMPARE(fileBytes(path_), QByteArray("[onAir]\ndisableFtbButton=false\n"));
}

// One operator action on a page, from a given file: what the page shows afterwards, what is
// stored, and whether the other box of the retake/toggle pair fired.
void TestControllerSettingsDialog::pageRules_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<int>("thumbnailSignals");

    // Toggle mode and same-item retake exclude each other. Ticking one clears the other, and both
    // values are written in the same save.
    QTest::newRow("toggle clears retake")
        << QByteArray("[onAir]\nallowSameItemRetake=true\n") << "toggle"
        << QVariantMap{{"onAir/toggleMode", true}, {"onAir/allowSameItemRetake", false}} << 0;
    QTest::newRow("retake clears toggle")
        << QByteArray("[onAir]\ntoggleMode=true\n") << "retake"
        << QVariantMap{{"onAir/toggleMode", false}, {"onAir/allowSameItemRetake", true}} << 0;
    // The conflict is settled on loading, but the file keeps it until the next save. The click on
    // another box then writes retake as false along with the rest.
    QTest::newRow("both stored: retake shown off, saved off")
        << QByteArray("[onAir]\ntoggleMode=true\nallowSameItemRetake=true\n") << "ftb"
        << QVariantMap{{"onAir/toggleMode", true}, {"onAir/allowSameItemRetake", false}, {"onAir/disableFtbButton", true}}
        << 0;
    // A stored mode of 2 is unknown and reads as 0. Changing another playlist setting saves the
    // page, so the file then holds 0 as well.
    QTest::newRow("edit mode 2 reads as double-click, saved 0")
        << QByteArray("[playlist]\neditActivationMode=2\n") << "autoselect"
        << QVariantMap{{"playlist/editActivationMode", 0}, {"playlist/autoSelectNextItemAfterOnAir", true}} << 1;
    // The signal goes out with a playlist save whatever was changed, carrying the current album
    // art preference; here that is true and not altered.
    QTest::newRow("edit mode alone emits the unchanged preference")
        << QByteArray("[playlist]\npreferAudioAlbumArt=true\n") << "editmode"
        << QVariantMap{{"playlist/editActivationMode", 1}, {"playlist/preferAudioAlbumArt", true}} << 1;
    // Starts without a settings file: one click stores all four ON AIR values, three of them at
    // their defaults.
    QTest::newRow("defaults, rate buttons hidden")
        << QByteArray() << "rate"
        << QVariantMap{{"onAir/showPlaybackRateControls", false}, {"onAir/disableFtbButton", false},
                       {"onAir/toggleMode", false}, {"onAir/allowSameItemRetake", false}}
        << 0;
}

void TestControllerSettingsDialog::pageRules()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, action);
    QFETCH(QVariantMap, stored);
    QFETCH(int, thumbnailSignals);
    // An empty entry means that no file exists, which is not the same as a file with no content.
    if (!file.isEmpty())
        writeFileBytes(path_, file);
    ControllerSettingsDialog dialog(nullptr, nullptr);
    auto* retake = child<QCheckBox>(dialog, "allowSameItemOnAirRetakeCheckBox");
    auto* toggle = child<QCheckBox>(dialog, "onAirToggleModeCheckBox");
    // At most one of the pair is ever shown ticked.
    QVERIFY(!(retake->isChecked() && toggle->isChecked()));
    if (file.contains("editActivationMode=2"))
        QCOMPARE(child<QComboBox>(dialog, "playlistEditModeComboBox")->currentData().toInt(), 0);
    if (file.isEmpty()) {
        QCOMPARE(pageStates(dialog), kDefaultStates);
    }
    // Attached after loading, so they count what the operator's action causes and not the first
    // filling of the boxes.
    QSignalSpy retakeToggled(retake, &QCheckBox::toggled);
    QSignalSpy toggleToggled(toggle, &QCheckBox::toggled);
    QSignalSpy thumbnails(&dialog, &ControllerSettingsDialog::audioThumbnailPreferenceChanged);
    if (action == QLatin1String("toggle"))
        toggle->click();
    else if (action == QLatin1String("retake"))
        retake->click();
    else if (action == QLatin1String("ftb"))
        child<QCheckBox>(dialog, "disableFtbButtonCheckBox")->click();
    else if (action == QLatin1String("rate"))
        child<QCheckBox>(dialog, "showPlaybackRateControlsCheckBox")->click();
    else if (action == QLatin1String("autoselect"))
        child<QCheckBox>(dialog, "playlistAutoSelectNextItemCheckBox")->click();
    else if (action == QLatin1String("editmode"))
        child<QComboBox>(dialog, "playlistEditModeComboBox")->setCurrentIndex(1);
    // One save: the other box of the pair changed silently.
    QCOMPARE(retakeToggled.size() + toggleToggled.size(), action == QLatin1String("toggle") || action == QLatin1String("retake") ? 1 : 0);
    QVERIFY(!(retake->isChecked() && toggle->isChecked()));
    QCOMPARE(thumbnails.size(), thumbnailSignals);
    // The signal has to carry what the page shows at that moment.
    if (thumbnailSignals)
        QCOMPARE(thumbnails.first().first().toBool(), dialog.playlistPreferAlbumArt());
    QSettings settings(path_, QSettings::IniFormat);
    // Compared as text, because an INI file gives its values back as strings: true is stored and
    // read as "true".
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        QCOMPARE(settings.value(it.key()).toString(), it.value().toString());
    // The two pages have separate status labels; the one belonging to the page that was just saved
    // is checked.
    auto* status = child<QLabel>(dialog, action == QLatin1String("autoselect") || action == QLatin1String("editmode")
                                             ? "playlistStatusLabel" : "onAirStatusLabel");
    QCOMPARE(status->property("error").toBool(), false);
}

// These values are put under every key the pages read, one kind per row. "1e400" is beyond the
// range of a double, "a, b" is read by QSettings as a list, and "yes" is not taken as true.
void TestControllerSettingsDialog::hostileFileOpensWithDefaults_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("nan") << QByteArray("nan");
    QTest::newRow("huge") << QByteArray("1e400");
    QTest::newRow("negative") << QByteArray("-1");
    QTest::newRow("variant garbage") << QByteArray("@Variant(\\0\\0\\0\\x7f\\xff\\xff)");
    QTest::newRow("broken variant") << QByteArray("@Variant(");
    QTest::newRow("list") << QByteArray("a, b");
    QTest::newRow("yes") << QByteArray("yes");
}

void TestControllerSettingsDialog::hostileFileOpensWithDefaults()
{
    QFETCH(QByteArray, value);
    QByteArray file = "[General]\nunknownKey=" + value + "\n[onAir]\n";
    // futureKey is not known to the page and gets the same value, so unknown keys with odd content
    // are covered too.
    for (const char* key : {"toggleMode", "allowSameItemRetake", "showPlaybackRateControls", "disableFtbButton", "futureKey"})
        file += QByteArray(key) + '=' + value + '\n';
    file += "[playlist]\n";
    for (const char* key : {"editActivationMode", "autoSelectNextItemAfterOnAir", "preferAudioAlbumArt"})
        file += QByteArray(key) + '=' + value + '\n';
    writeFileBytes(path_, file);
    ControllerSettingsDialog dialog(nullptr, nullptr);
    // All seven states fall back to their own defaults, which means the playback-rate buttons stay
    // on while the others are off.
    QCOMPARE(pageStates(dialog), kDefaultStates);
    // The readers the rest of the program uses agree with the page.
    QVERIFY(!readAllowSameItemRetake());
    QVERIFY(readShowPlaybackRateControls());
    QVERIFY(!readDisableFtbButton());
    QVERIFY(!readPlaylistEditActivationMode());
    // Falling back is for display only: opening the dialog must not replace the odd values in the
    // file.
    QCOMPARE(fileBytes(path_), file);
}

void TestControllerSettingsDialog::onAirChangeRewritesOnlyItsKeys()
{
    writeFileBytes(path_, "[General]\nunknownKey=kept\n[onAir]\nfutureKey=1e400\n[playlist]\neditActivationMode=nan\n"
                          "[player]\nbackgroundColor=#102030\n");
    // The file holds none of the four ON AIR keys yet, so everything in it belongs to what must be
    // kept.
    QMap<QString, QString> before;
    {
        // In a block of its own, so this reader is closed before the dialog works on the same
        // file.
        QSettings settings(path_, QSettings::IniFormat);
        for (const QString& key : settings.allKeys())
            before.insert(key, settings.value(key).toString());
    }
    ControllerSettingsDialog dialog(nullptr, nullptr);
    child<QCheckBox>(dialog, "disableFtbButtonCheckBox")->click();
    QSettings settings(path_, QSettings::IniFormat);
    const QStringList four{"onAir/toggleMode", "onAir/allowSameItemRetake", "onAir/showPlaybackRateControls",
                           "onAir/disableFtbButton"};
    QMap<QString, QString> after;
    for (const QString& key : settings.allKeys()) {
        // The four keys that an ON AIR save writes are left out; what remains has to equal the
        // earlier content, including the odd values of other pages.
        if (!four.contains(key))
            after.insert(key, settings.value(key).toString());
    }
    QCOMPARE(after, before);
    QCOMPARE(settings.value("onAir/disableFtbButton").toString(), QStringLiteral("true"));
    // Not touched by the click and not in the file before: the save writes the four values
    // together, this one with its default.
    QCOMPARE(settings.value("onAir/showPlaybackRateControls").toString(), QStringLiteral("true"));
}

void TestControllerSettingsDialog::unwritableFileKeepsChoiceAndWritesNothing()
{
    writeFileBytes(path_, "[onAir]\ndisableFtbButton=false\n");
    ControllerSettingsDialog dialog(nullptr, nullptr);
    // The file turns into a FIFO while the dialog is open (root ignores permission bits).
    QVERIFY(QFile::remove(path_));
    QCOMPARE(::mkfifo(QFile::encodeName(path_).constData(), 0600), 0);
    auto* ftb = child<QCheckBox>(dialog, "disableFtbButtonCheckBox");
    auto* status = child<QLabel>(dialog, "onAirStatusLabel");
    ftb->click();
    // A failed save leaves the operator's choice on the page, unlike the audio output page, which
    // goes back to the stored value.
    QVERIFY(ftb->isChecked());
    QCOMPARE(status->text(), QStringLiteral("ON AIR settings could not be saved."));
    QCOMPARE(status->property("error").toBool(), true);
    // The path is still the FIFO; the save did not put a regular file in its place.
    QVERIFY(QFileInfo(path_).isFile() == false);
    QSignalSpy thumbnails(&dialog, &ControllerSettingsDialog::audioThumbnailPreferenceChanged);
    child<QCheckBox>(dialog, "playlistAutoSelectNextItemCheckBox")->click();
    QCOMPARE(child<QLabel>(dialog, "playlistStatusLabel")->text(), QStringLiteral("Playlist settings could not be saved."));
    // A preference that was not stored is not announced either.
    QCOMPARE(thumbnails.size(), 0);
    // Back to a regular file: the next change stores the choices kept on the page.
    QVERIFY(QFile::remove(path_));
    // Another box is clicked, yet the earlier FTB choice is stored as well, because a save writes
    // what the whole page shows. Success also clears the error mark.
    child<QCheckBox>(dialog, "showPlaybackRateControlsCheckBox")->click();
    QCOMPARE(status->property("error").toBool(), false);
    QCOMPARE(status->text(), QStringLiteral("ON AIR settings are saved automatically."));
    QVERIFY(readDisableFtbButton());
    QVERIFY(!readShowPlaybackRateControls());
}

// The add-on page stands in its own scroll area before settings management, and its restart
// request becomes the dialog's.
void TestControllerSettingsDialog::addonPageHosted()
{
    ControllerSettingsDialog dialog(nullptr, nullptr);
    AddonManagementPage* page = dialog.addonManagementPage();
    QVERIFY(page);
    QVERIFY(dialog.selectPage(QStringLiteral("addons")));
    auto* area = dialog.findChild<QScrollArea*>(QStringLiteral("addonManagementScroll"));
    QVERIFY(area);
    // The page is the scroll area's direct widget, so shownPage() returns the page itself.
    QCOMPARE(area->widget(), page);
    QCOMPARE(shownPage(dialog), page);
    auto* list = child<QListWidget>(dialog, "settingsNavigationList");
    QCOMPARE(list->item(dialog.navigationRow(QStringLiteral("addons")))->text(), QStringLiteral("Add-ons"));
    // The stack: the add-on page right before the settings management page.
    auto* stack = dialog.findChild<QStackedWidget*>();
    // Counted from the end, so pages added earlier in the stack don't disturb the check.
    QCOMPARE(stack->indexOf(area), stack->count() - 2);
    auto* next = qobject_cast<QScrollArea*>(stack->widget(stack->count() - 1));
    QVERIFY(next && next->widget()->isAncestorOf(dialog.managementPage()));
    QSignalSpy restart(&dialog, &ControllerSettingsDialog::addonRestartRequested);
    // Emitted by the test in place of the page. The dialog passes the request on, and its owner
    // needs to listen to the dialog alone.
    emit page->restartRequested();
    QCOMPARE(restart.count(), 1);
}

void TestControllerSettingsDialog::syncPageEntry_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("entry");
    QTest::newRow("en") << "en" << "Redundancy";
    QTest::newRow("ja") << "ja" << QString::fromUtf8("冗長化");
}

// "Redundancy" follows "Roland Integration" in its group and shows the sync page in its own
// scroll area; the page the owner reaches is that one, and a reload refills it.
void TestControllerSettingsDialog::syncPageEntry()
{
    QFETCH(QString, language);
    QFETCH(QString, entry);
    QTranslator japanese;
    // The translator is installed before the dialog is built, so this checks the first texts and
    // not a later retranslation.
    if (language == QLatin1String("ja")) {
        QVERIFY(japanese.load(QStringLiteral(":/i18n/plovis_ja.qm")));
        QCoreApplication::installTranslator(&japanese);
    }
    const auto restore = qScopeGuard([&japanese] { QCoreApplication::removeTranslator(&japanese); });
    ControllerSettingsDialog dialog(nullptr, nullptr);
    const int row = dialog.navigationRow(QStringLiteral("sync"));
    QCOMPARE(row, dialog.navigationRow(QStringLiteral("switcher")) + 1);
    const auto* list = child<QListWidget>(dialog, "settingsNavigationList");
    QCOMPARE(list->item(row)->text(), entry);
    // Besides the page id, an entry keeps the text id of its category under a role of its own.
    QCOMPARE(list->item(row)->data(Qt::UserRole + 2).toString(), QStringLiteral("settings.category.sync"));
    // The entry has no header because it isn't the first of its group.
    QCOMPARE(QString::fromLatin1(navigationGroupTextId(QStringLiteral("sync"))), QString());
    QVERIFY(dialog.selectPage(QStringLiteral("sync")));
    auto* stack = dialog.findChild<QStackedWidget*>();
    QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("syncSettingsScroll"));
    SyncSettingsPage* page = dialog.syncPage();
    QVERIFY(page);
    QCOMPARE(shownPage(dialog), page);
    QCOMPARE(page->objectName(), QStringLiteral("syncSettingsPage"));
    QCOMPARE(page->property("settingsRole").toString(), QStringLiteral("page"));

    // The temporary settings object is destroyed at the end of this statement, which writes the
    // port to the file before the reload reads it.
    QSettings(path_, QSettings::IniFormat).setValue(QStringLiteral("sync/port"), 50123);
    dialog.reloadFromSettings();
    QCOMPARE(child<QSpinBox>(*page, "syncPort")->value(), 50123);
}

// The test pattern page stands unscrolled after ON AIR; its stored list becomes the dialog's
// testPatternsChanged, and a reload shows what the file holds now.
void TestControllerSettingsDialog::testPatternPageHosted()
{
    {
        // The block ends before the dialog is built, and closing the settings object writes the
        // list to the file.
        QSettings settings(path_, QSettings::IniFormat);
        settings.setValue(QLatin1String(kTestPatternEntriesKey), QStringList{"/x/a.mp4", "/x/b.mp4"});
    }
    ControllerSettingsDialog dialog(nullptr, nullptr);
    QSignalSpy changed(&dialog, &ControllerSettingsDialog::testPatternsChanged);
    QVERIFY(dialog.selectPage(QStringLiteral("test_pattern")));
    // The stack holds the page directly, without a scroll area around it.
    QCOMPARE(dialog.findChild<QStackedWidget*>()->currentWidget(), dialog.testPatternPage());
    auto* list = child<QListWidget>(*dialog.testPatternPage(), "testPatternList");
    QCOMPARE(list->count(), 2);
    // The button moves the selected entry, so one has to be chosen. Row 0 moved down turns a, b
    // into b, a.
    list->setCurrentRow(0);
    child<QPushButton>(dialog, "test_patterns.down")->click();
    QCOMPARE(changed.size(), 1);
    {
        QSettings settings(path_, QSettings::IniFormat);
        QCOMPARE(settings.value(QLatin1String(kTestPatternEntriesKey)).toStringList(), (QStringList{"/x/b.mp4", "/x/a.mp4"}));
        // Changes the file behind the page's back, so that the reload has something new to show.
        settings.setValue(QLatin1String(kTestPatternEntriesKey), QStringList{"/x/c.mp4"});
    }
    // Taken after the block has closed its settings object and the new list is in the file.
    const QByteArray bytes = fileBytes(path_);
    dialog.reloadFromSettings();
    QCOMPARE(list->count(), 1);
    // The list shows the file name without its folder, while the file stores the whole path.
    QCOMPARE(list->item(0)->text(), QStringLiteral("c.mp4"));
    // Still the one from the move: a reload fills the list without announcing a change, and the
    // file stays as it was.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(fileBytes(path_), bytes);
}

// The controller's design screen: the offscreen default (800 x 600) leaves the dialog no room
// to grow beyond its design size.
PLOVIS_TEST_MAIN_WITH_SCREENS(TestControllerSettingsDialog, R"({"screens": [
            {"name": "Design", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}
        ]})")
#include "tst_controllersettingsdialog.moc"
