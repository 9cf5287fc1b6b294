/*
 * Runs the settings dialog: a navigation list on the left, a stack of pages on the right, joined
 * by a stack index stored in each list entry. The constructor builds the pages, adds the entries,
 * fills the controls, wraps pages in scroll areas and connects the list and the playlist and ON
 * AIR controls last. After that a changed row switches the stack, a changed playlist or ON AIR
 * control is written to the settings file at once, and page signals are passed on as the dialog's
 * own. reloadFromSettings refills the pages from the store and ends in retranslateUi, which looks
 * texts up again by the ids kept with the entries. Each show measures the contents, bounds the
 * dialog by the screen and centres it over its parent.
 */
#include "settings/widgets/controllersettingsdialog.h"

#include "addons/widgets/addonmanagementpage.h"
#include "app/settingsstore.h"
#include "app/widgets/controllerskin.h"
#include "app/widgets/settingsstylesheet.h"
#include "app/widgets/uimetrics.h"
#include "midi/midicontrolinput.h"
#include "midi/widgets/midicontrolsettingspage.h"
#include "settings/settingsreaders.h"
#include "settings/widgets/appearancesettingspage.h"
#include "settings/widgets/audiooutputsettingspage.h"
#include "settings/widgets/settingscardparts.h"
#include "settings/widgets/gpusettingscard.h"
#include "settings/widgets/networkvideosettingspage.h"
#include "networkvideo/networkvideoaddon.h"
#include "settings/widgets/settingsmanagementpage.h"
#include "settings/widgets/shortcutsettingspage.h"
#include "settings/widgets/timelanguagesettingspage.h"
#include "settings/widgets/settingsnavigationdelegate.h"
#include "settings/widgets/testpatternsettingspage.h"
#include "settings/widgets/switchersettingspage.h"
#include "streamdeck/widgets/streamdecksettingspage.h"
#include "switcher/switchercontroller.h"
#include "switcher/widgets/switchercheckwindow.h"
#include "sync/widgets/syncsettingspage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QShowEvent>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Each navigation entry carries three values: the page id that selectPage and the audio-only rules
// look for, the page's index in the stack, and the text id that retranslateUi translates again.
constexpr int kPageIdRole = Qt::UserRole;
constexpr int kStackIndexRole = Qt::UserRole + 1;
constexpr int kTextIdRole = Qt::UserRole + 2;

// A function-local static, so it is made on first use and shared by every dialog of the process.
// buildAudioOutputPage reads it once per dialog.
QString& audioDeviceListProgram()
{
    static QString program;
    return program;
}

// Shared by all dialogs of the process and held in memory only. A default QSize is invalid, which
// fitToContents reads as "nothing remembered"; hideEvent fills it.
QSize& rememberedSize()
{
    static QSize size;
    return size;
}

// Gives the first entry whose data equals the value, or -1. Callers that select by the result must
// turn -1 into a real row, as setCurrentIndex(-1) would leave the box without a selection.
int indexOfData(const QComboBox* box, const QVariant& data)
{
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemData(i) == data)
            return i;
    }
    return -1;
}

// Entries are found by their data and not by position or text, so a language change renames them
// in place and keeps the selection. A value the box does not hold is skipped.
void setItemTextByData(QComboBox* box, const QVariant& data, const char* textId)
{
    const int index = indexOfData(box, data);
    if (index >= 0)
        box->setItemText(index, qtTrId(textId));
}

} // namespace

// Same dialog without a switcher: the null controller is handed on to the switcher page, and
// openSwitcherCheck then closes the dialog without opening a check window.
ControllerSettingsDialog::ControllerSettingsDialog(plovis::UiLanguageManager* languages, QWidget* parent)
    : ControllerSettingsDialog(nullptr, languages, parent)
{
}

ControllerSettingsDialog::ControllerSettingsDialog(plovis::SwitcherController* switcher,
                                                   plovis::UiLanguageManager* languages, QWidget* parent)
    : QDialog(parent)
    , switcher_(switcher)
    , languages_(languages)
{
    // The name has to be in place before the style sheet is made, since applySettingsStyleSheet is
    // given it, here and again in restyleForTextSize.
    setObjectName(QStringLiteral("controllerSettingsDialog"));
    setWindowTitle(qtTrId("settings.title"));
    setWindowModality(Qt::WindowModal);
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setAttribute(Qt::WA_StyledBackground, true);
    setPalette(controllerPalette(ControllerPaletteKind::Dialog));
    setMinimumSize(uiScaledSize(720, 480));
    resize(uiScaledSize(780, 540));
    setStyleSheet(applySettingsStyleSheet(objectName()));

    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    navigationPane_ = new QWidget(this);
    navigationPane_->setObjectName(QStringLiteral("settingsNavigationPane"));
    navigationPane_->setAttribute(Qt::WA_StyledBackground, true);
    auto* navigationLayout = new QVBoxLayout(navigationPane_);
    navigationLayout->setContentsMargins(uiScaled(20), uiScaled(22), uiScaled(12), uiScaled(20));
    navigationLayout->setSpacing(uiScaled(18));
    navigationTitle_ = new QLabel(navigationPane_);
    navigationTitle_->setObjectName(QStringLiteral("settingsTitle"));
    setSettingsRole(navigationTitle_, "title");
    navigationLayout->addWidget(navigationTitle_);
    navigationList_ = new QListWidget(navigationPane_);
    navigationList_->setObjectName(QStringLiteral("settingsNavigationList"));
    navigationList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    navigationList_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    navigationList_->setSelectionMode(QAbstractItemView::SingleSelection);
    navigationDelegate_ = new SettingsNavigationDelegate(navigationList_);
    navigationList_->setItemDelegate(navigationDelegate_);
    navigationLayout->addWidget(navigationList_, 1);
    root->addWidget(navigationPane_, 0);

    auto* contentPane = new QWidget(this);
    contentPane->setObjectName(QStringLiteral("settingsContentPane"));
    contentPane->setAttribute(Qt::WA_StyledBackground, true);
    auto* contentLayout = new QVBoxLayout(contentPane);
    contentLayout->setContentsMargins(uiScaled(32), uiScaled(26), uiScaled(28), uiScaled(22));
    contentLayout->setSpacing(uiScaled(12));
    // Made before its place in the layout is known, because the build methods below add their
    // pages to it. It joins contentLayout further down, under the audio-only note.
    stack_ = new QStackedWidget(contentPane);

    // Stack order: the playlist page, then the ON AIR page; pages of other areas join here as
    // they are built, hosted pages are appended.
    buildPlaylistPage();
    // The order of these calls fixes the stack indexes, which differ from the order of the list.
    // Without the network video page the test pattern page gets stack index 6 but is the third
    // entry, row 2; with it the index is 7. Only the index stored in the entry links the two.
    buildOnAirPage();
    buildAudioOutputPage();
    buildVideoOutputPage();
    // Stack index 4, right after the video output page, only with the network video add-on.
    if (isNetworkVideoAddonInstalled()) {
        networkVideoPage_ = new NetworkVideoSettingsPage(stack_);
        // wrapPagesInScrollAreas reads this property and leaves such a page directly in the stack.
        networkVideoPage_->setProperty("settingsUnscrolled", true);  // it scrolls its own cards
        stack_->addWidget(networkVideoPage_);
    }
    buildSystemPages();
    buildTestPatternPage();
    // The MIDI page is made on the first visit of its entry, inside this container.
    midiContainer_ = new QWidget(stack_);
    midiContainer_->setObjectName(QStringLiteral("midiSettingsContainer"));
    (new QVBoxLayout(midiContainer_))->setContentsMargins(0, 0, 0, 0);
    stack_->addWidget(midiContainer_);
    buildStreamDeckPage();
    buildSwitcherPage();
    buildSyncPage();
    buildShortcutAndManagementPages();
    // The entries can be added only now: addNavigationItem asks the stack for the page's index, so
    // the page must already be in it. The order here is the order the user sees.
    addNavigationItem(QStringLiteral("playlist"), playlistFrame_.page, QT_TRID_NOOP("settings.navigation.playlist"));
    addNavigationItem(QStringLiteral("on_air"), onAirFrame_.page, QT_TRID_NOOP("settings.navigation.on_air"));
    addNavigationItem(QStringLiteral("test_pattern"), testPatternPage_, QT_TRID_NOOP("menu.tools.test_pattern"));
    addNavigationItem(QStringLiteral("video_output"), videoFrame_.page, QT_TRID_NOOP("settings.category.video_output"));
    // Without the add-on the page is null and gets no entry, so navigationRow gives -1 for its id
    // and applyAudioOnlyState passes over it.
    if (networkVideoPage_)
        addNavigationItem(QStringLiteral("network_video"), networkVideoPage_, QT_TRID_NOOP("settings.group.ndi"));
    addNavigationItem(QStringLiteral("audio_output"), audioFrame_.page, QT_TRID_NOOP("settings.category.audio_output"));
    addNavigationItem(QStringLiteral("shortcuts"), shortcutFrame_.page, QT_TRID_NOOP("settings.category.shortcuts"));
    addNavigationItem(QStringLiteral("midi"), midiContainer_, QT_TRID_NOOP("midi.title"));
    addNavigationItem(QStringLiteral("stream_deck"), streamDeckPage_, QT_TRID_NOOP("streamdeck.title"));
    addNavigationItem(QStringLiteral("switcher"), switcherFrame_.page, QT_TRID_NOOP("settings.category.roland"));
    addNavigationItem(QStringLiteral("sync"), syncPage_, QT_TRID_NOOP("settings.category.sync"));
    addNavigationItem(QStringLiteral("appearance"), appearanceFrame_.page, QT_TRID_NOOP("settings.category.appearance"));
    addNavigationItem(QStringLiteral("time_language"), timeFrame_.page, QT_TRID_NOOP("settings.category.time_language"));
    addNavigationItem(QStringLiteral("addons"), addonPage_, QT_TRID_NOOP("settings.addons.title"));
    addNavigationItem(QStringLiteral("save_reset"), managementFrame_.page, QT_TRID_NOOP("settings.category.save_reset"));
    // The list is not connected yet, so this switches no page; the direct call of
    // showCurrentNavigationPage below does it.
    navigationList_->setCurrentRow(0);
    loadPlaylistAndOnAirControls();
    wrapPagesInScrollAreas();
    // A page inside a scroll area has the viewport as parent and the area as grandparent. This
    // page shares the object name "settingsPage" with others, so its area would be one of several
    // called "settingsPageScroll"; the name given here makes it findable alone. If the page were
    // left unscrolled, the cast would give null and nothing would be renamed.
    if (auto* area = qobject_cast<QScrollArea*>(appearanceFrame_.page->parentWidget()->parentWidget()))
        area->setObjectName(QStringLiteral("appearanceSettingsScroll"));
    if (auto* area = qobject_cast<QScrollArea*>(streamDeckPage_->parentWidget()->parentWidget()))
        area->setObjectName(QStringLiteral("streamDeckSettingsScroll"));
    if (auto* area = qobject_cast<QScrollArea*>(addonPage_->parentWidget()->parentWidget()))
        area->setObjectName(QStringLiteral("addonManagementScroll"));
    if (auto* area = qobject_cast<QScrollArea*>(syncPage_->parentWidget()->parentWidget()))
        area->setObjectName(QStringLiteral("syncSettingsScroll"));
    // Has to follow the wrapping: taking the current page out of the stack makes the stack move to
    // another one, and this brings back the page of the selected entry.
    showCurrentNavigationPage();

    audioOnlyNote_ = new QLabel(contentPane);
    audioOnlyNote_->setObjectName(QStringLiteral("settingsAudioOnlyNote"));
    setSettingsRole(audioOnlyNote_, "warning");
    audioOnlyNote_->setWordWrap(true);
    audioOnlyNote_->setTextFormat(Qt::PlainText);
    audioOnlyNote_->hide();
    // The note sits above the stack and outside the pages, so one label serves every page that
    // audio-only projects restrict.
    contentLayout->addWidget(audioOnlyNote_);
    contentLayout->addWidget(stack_, 1);
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    closeButton_ = new QPushButton(contentPane);
    closeButton_->setObjectName(QStringLiteral("closeSettingsButton"));
    closeRow->addWidget(closeButton_);
    contentLayout->addLayout(closeRow);
    root->addWidget(contentPane, 1);

    // Controls that belong to the page classes are reached by object name. This works only once
    // their pages are below the dialog, and a control renamed in its page must be renamed here as
    // well, or the tab chain is broken at that point.
    const auto child = [this](const char* name) { return findChild<QWidget*>(QLatin1String(name)); };
    QWidget* previous = navigationList_;
    for (QWidget* next : std::initializer_list<QWidget*>{playlistEditMode_, playlistAutoSelectNext_,
                                                          playlistAudioThumbnail_, allowRetake_, toggleMode_,
                                                          showRateControls_, disableFtb_,
                                                          audioPage_->programDeviceBox(), audioPage_->pflDeviceBox(),
                                                          child("rolandV8HdEnabledCheckBox"), child("rolandModelComboBox"),
                                                          child("rolandHostEdit"), child("rolandPortSpinBox"),
                                                          child("rolandV8HdSourceSpinBox"),
                                                          child("rolandTakeProgramWhenOnAirCheckBox"),
                                                          child("rolandTakeOnAirWhenProgramSelectedCheckBox"),
                                                          child("rolandFtbFollowsProgramCheckBox"),
                                                          child("controllerSkinComboBox"), child("applySkinButton"),
                                                          child("uiTextSizeSlider"), child("timeZoneCombo"),
                                                          child("timeSyncButton"), child("timeRemainingDefaultCombo"),
                                                          child("currentTimeFontCombo"), child("currentTimeFontSize"),
                                                          child("languageComboBox"), child("resetSettingsButton"),
                                                          child("exportSettingsButton"), child("importSettingsButton"),
                                                          closeButton_}) {
        // Each call ties one control to the one before it, so the list above reads as the order of
        // the Tab key, from the navigation list to the close button.
        setTabOrder(previous, next);
        previous = next;
    }

    // Connected after the first selection, so that building the dialog runs the page switch once,
    // by the direct call above.
    connect(navigationList_, &QListWidget::currentRowChanged, this, [this] { showCurrentNavigationPage(); });
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::accept);
    connectPageControls();
    // The switcher page was filled from the store while it was built; its controls are connected
    // only here, after that filling.
    switcherPage_->connectControls();
    // The pages were built with empty titles, labels and combo box entries; this gives them their
    // first texts and fits the navigation width to them.
    retranslateUi();
}

// The pages have to leave before the base class destructor deletes the child widgets, since a page
// still inside a frame would be deleted with it.
ControllerSettingsDialog::~ControllerSettingsDialog()
{
    // A lender that forgot to take its pages back still gets them alive.
    releaseHostedPages();
}

// Makes a page with a title, a wrapped description and a gap, to which the caller adds its
// content. The page is not put into the stack here. The frame holds plain pointers; the widgets
// belong to the page, and the page to the given parent. Callers that pass empty texts rely on
// retranslateUi to set them through the kept frame.
ControllerSettingsDialog::PageFrame ControllerSettingsDialog::buildSettingsPage(QWidget* parent, const QString& title,
                                                                                const QString& description)
{
    PageFrame frame;
    frame.page = new QWidget(parent);
    frame.page->setObjectName(QStringLiteral("settingsPage"));
    setSettingsRole(frame.page, "page");
    frame.layout = new QVBoxLayout(frame.page);
    frame.layout->setContentsMargins(0, 0, 0, 0);
    frame.layout->setSpacing(uiScaled(8));
    frame.title = new QLabel(title, frame.page);
    frame.title->setObjectName(QStringLiteral("settingsPageTitle"));
    frame.title->setTextFormat(Qt::PlainText);
    setSettingsRole(frame.title, "pageTitle");
    frame.layout->addWidget(frame.title);
    frame.description = new QLabel(description, frame.page);
    frame.description->setObjectName(QStringLiteral("settingsDescription"));
    frame.description->setTextFormat(Qt::PlainText);
    frame.description->setWordWrap(true);
    setSettingsRole(frame.description, "description");
    frame.layout->addWidget(frame.description);
    frame.layout->addSpacing(uiScaled(12));
    return frame;
}

// Adds a titled group box to the page and returns the layout inside it. The layout passed in must
// already be installed on a widget, which becomes the box's parent, and card must not be null, as
// it is written without a check.
QVBoxLayout* ControllerSettingsDialog::addSettingsCard(QVBoxLayout* pageLayout, const char* textId, QWidget** card)
{
    QGroupBox* box = applySettingsTitle(pageLayout->parentWidget(), textId);
    QVBoxLayout* layout = settingsCardLayout(box, 12);
    pageLayout->addWidget(box);
    // The stretch takes the spare height below the card, so the card keeps its own height at the
    // top of the page.
    pageLayout->addStretch(1);
    *card = box;
    return layout;
}

void ControllerSettingsDialog::buildPlaylistPage()
{
    playlistFrame_ = buildSettingsPage(stack_, QString(), QString());
    QWidget* card = nullptr;
    QVBoxLayout* layout = addSettingsCard(playlistFrame_.layout, QT_TRID_NOOP("settings.category.playlist"), &card);
    card->setObjectName(QStringLiteral("playlistSettingsCard"));
    playlistEditModeLabel_ = new QLabel(card);
    playlistEditModeLabel_->setObjectName(QStringLiteral("playlistEditModeFieldLabel"));
    setSettingsRole(playlistEditModeLabel_, "fieldLabel");
    layout->addWidget(playlistEditModeLabel_);
    playlistEditMode_ = new QComboBox(card);
    playlistEditMode_->setObjectName(QStringLiteral("playlistEditModeComboBox"));
    // The data is what counts, the text comes later: 1 means that selecting an item opens it for
    // editing, 0 means the button does. savePlaylistSettings and playlistEditOnSelection compare
    // with 1.
    playlistEditMode_->addItem(QString(), 0);
    playlistEditMode_->addItem(QString(), 1);
    layout->addWidget(playlistEditMode_);
    playlistAutoSelectNext_ = new QCheckBox(card);
    playlistAutoSelectNext_->setObjectName(QStringLiteral("playlistAutoSelectNextItemCheckBox"));
    layout->addWidget(playlistAutoSelectNext_);
    playlistAudioThumbnailLabel_ = new QLabel(card);
    playlistAudioThumbnailLabel_->setObjectName(QStringLiteral("playlistAudioThumbnailFieldLabel"));
    setSettingsRole(playlistAudioThumbnailLabel_, "fieldLabel");
    layout->addWidget(playlistAudioThumbnailLabel_);
    playlistAudioThumbnail_ = new QComboBox(card);
    playlistAudioThumbnail_->setObjectName(QStringLiteral("playlistAudioThumbnailComboBox"));
    // The data is the stored preference itself: false shows the waveform, true the album art.
    playlistAudioThumbnail_->addItem(QString(), false);
    playlistAudioThumbnail_->addItem(QString(), true);
    layout->addWidget(playlistAudioThumbnail_);
    playlistStatus_ = new QLabel(card);
    playlistStatus_->setObjectName(QStringLiteral("playlistStatusLabel"));
    playlistStatus_->setWordWrap(true);
    setSettingsRole(playlistStatus_, "status");
    layout->addWidget(playlistStatus_);
    stack_->addWidget(playlistFrame_.page);
}

void ControllerSettingsDialog::buildOnAirPage()
{
    onAirFrame_ = buildSettingsPage(stack_, QString(), QString());
    QWidget* card = nullptr;
    QVBoxLayout* layout = addSettingsCard(onAirFrame_.layout, QT_TRID_NOOP("settings.category.on_air"), &card);
    card->setObjectName(QStringLiteral("onAirSettingsCard"));
    // Captures by reference, which holds because the helper is used only while this method runs.
    // The box joins the card's layout in call order, so the calls below set the order on the page.
    const auto addBox = [&](const char* name) {
        auto* box = new QCheckBox(card);
        box->setObjectName(QLatin1String(name));
        layout->addWidget(box);
        return box;
    };
    allowRetake_ = addBox("allowSameItemOnAirRetakeCheckBox");
    toggleMode_ = addBox("onAirToggleModeCheckBox");
    showRateControls_ = addBox("showPlaybackRateControlsCheckBox");
    disableFtb_ = addBox("disableFtbButtonCheckBox");
    onAirStatus_ = new QLabel(card);
    onAirStatus_->setObjectName(QStringLiteral("onAirStatusLabel"));
    onAirStatus_->setWordWrap(true);
    setSettingsRole(onAirStatus_, "status");
    layout->addWidget(onAirStatus_);
    stack_->addWidget(onAirFrame_.page);
}

void ControllerSettingsDialog::buildStreamDeckPage()
{
    // Built without a parent and handed to the stack, which owns it from then on.
    streamDeckPage_ = new plovis::StreamDeckSettingsPage;
    stack_->addWidget(streamDeckPage_);
    // The page writes its own settings; the dialog only tells its owner that they were stored.
    connect(streamDeckPage_, &plovis::StreamDeckSettingsPage::saved, this,
            &ControllerSettingsDialog::streamDeckSettingsChanged);
    // The page starts without a controller until setStreamDeckController hands one over.
    streamDeckPage_->setController(nullptr);
}

void ControllerSettingsDialog::buildShortcutAndManagementPages()
{
    shortcutFrame_ = buildSettingsPage(stack_, QString(), QString());
    shortcutPage_ = new ShortcutSettingsPage(shortcutFrame_.page);
    shortcutFrame_.layout->addWidget(shortcutPage_, 1);
    stack_->addWidget(shortcutFrame_.page);
    connect(shortcutPage_, &ShortcutSettingsPage::shortcutsChanged, this, &ControllerSettingsDialog::shortcutsChanged);

    // Stack order: the add-on page right before the settings management page.
    addonPage_ = new AddonManagementPage(stack_);
    stack_->addWidget(addonPage_);
    connect(addonPage_, &AddonManagementPage::restartRequested, this, &ControllerSettingsDialog::addonRestartRequested);

    managementFrame_ = buildSettingsPage(stack_, QString(), QString());
    managementPage_ = new SettingsManagementPage(managementFrame_.page);
    managementFrame_.layout->addWidget(managementPage_, 1);
    stack_->addWidget(managementFrame_.page);
    // The reset is carried out by the dialog, since every page has to be refilled after it; export
    // and import are only passed on to the owner.
    connect(managementPage_, &SettingsManagementPage::resetRequested, this, &ControllerSettingsDialog::resetAllSettings);
    connect(managementPage_, &SettingsManagementPage::exportRequested, this,
            &ControllerSettingsDialog::exportSettingsRequested);
    connect(managementPage_, &SettingsManagementPage::importRequested, this,
            &ControllerSettingsDialog::importSettingsRequested);
}

void ControllerSettingsDialog::reloadShortcutTable()
{
    shortcutPage_->reloadShortcutTable();
}

void ControllerSettingsDialog::setManageStatusText(const QString& text)
{
    managementPage_->setStatusText(text);
}

// Resets the store, tells the owner and then refills the pages, in that order: listeners of
// settingsReplaced run before the controls show the new values. When the reset fails, nothing is
// announced and the controls stay as they are.
void ControllerSettingsDialog::resetAllSettings()
{
    // The clock font box must not store the font it is refilled with.
    QObject* fontBox = findChild<QObject*>(QStringLiteral("currentTimeFontCombo"));
    // Held here over the whole reset, because reloadFromSettings gives the signals back before its
    // last steps, the test pattern reload and retranslateUi. As it restores the state it found,
    // the box stays blocked until the end of this method.
    const bool fontBoxBlocked = fontBox && fontBox->blockSignals(true);
    if (managementPage_->resetTransferableSettings()) {
        emit settingsReplaced();
        reloadFromSettings();
        // Set after the reload, whose last step rewrites the texts of the management page.
        setManageStatusText(qtTrId("settings.reset.succeeded"));
    }
    if (fontBox)
        fontBox->blockSignals(fontBoxBlocked);
}

void ControllerSettingsDialog::buildSyncPage()
{
    syncPage_ = new SyncSettingsPage(stack_);
    stack_->addWidget(syncPage_);
}

// The list takes the page's spare height, so the page goes into the stack unscrolled.
void ControllerSettingsDialog::buildTestPatternPage()
{
    testPatternPage_ = new TestPatternSettingsPage(stack_);
    testPatternPage_->setProperty("settingsUnscrolled", true);
    // A plain callback takes the place of a signal here; it captures the dialog, which owns the
    // page through the stack.
    testPatternPage_->setChangeCallback([this] { emit testPatternsChanged(); });
    stack_->addWidget(testPatternPage_);
}

void ControllerSettingsDialog::setStreamDeckController(plovis::StreamDeckController* controller)
{
    streamDeckPage_->setController(controller);
}

// The input is kept even while there is no MIDI page: showCurrentNavigationPage hands it over when
// the page is first made. An existing page gets it at once.
void ControllerSettingsDialog::setMidiControlInput(plovis::MidiControlInput* input)
{
    midiInput_ = input;
    if (midiPage_)
        midiPage_->setInput(input);
}

// Callers block the controls' signals (construction has no connections yet), so filling them
// never stores anything.
void ControllerSettingsDialog::loadPlaylistAndOnAirControls()
{
    const auto store = openSettingsFile();
    const int mode = indexOfData(playlistEditMode_, readPlaylistEditActivationMode(*store) ? 1 : 0);
    // A value without an entry gives -1 and falls back to the first entry, so the box always shows
    // a choice that can be saved.
    playlistEditMode_->setCurrentIndex(std::max(mode, 0));
    playlistAutoSelectNext_->setChecked(readAutoSelectNextItemAfterOnAir(*store));
    playlistAudioThumbnail_->setCurrentIndex(std::max(indexOfData(playlistAudioThumbnail_, readPreferAudioAlbumArt(*store)), 0));
    allowRetake_->setChecked(readAllowSameItemRetake(*store));
    toggleMode_->setChecked(readOnAirToggleMode(*store));
    showRateControls_->setChecked(readShowPlaybackRateControls(*store));
    disableFtb_->setChecked(readDisableFtbButton(*store));
}

// Called once, by the constructor, after the controls are filled. A second call would double the
// connections and with them every save.
void ControllerSettingsDialog::connectPageControls()
{
    connect(playlistEditMode_, &QComboBox::currentIndexChanged, this, &ControllerSettingsDialog::savePlaylistSettings);
    connect(playlistAutoSelectNext_, &QCheckBox::toggled, this, &ControllerSettingsDialog::savePlaylistSettings);
    connect(playlistAudioThumbnail_, &QComboBox::currentIndexChanged, this,
            &ControllerSettingsDialog::savePlaylistSettings);
    // Retake and toggle mode exclude each other: ticking one clears the other without a second save.
    const auto exclusive = [this](QCheckBox* other) {
        // With toggle mode on, ticking retake clears toggle mode silently and then saves once,
        // with retake true and toggle mode false. Without the blocker the cleared box would run
        // its own handler and save as well. Unticking a box leaves the other alone, so both may be
        // off.
        return [this, other](bool checked) {
            if (checked) {
                const QSignalBlocker blocker(other);
                other->setChecked(false);
            }
            saveOnAirSettings();
        };
    };
    connect(allowRetake_, &QCheckBox::toggled, this, exclusive(toggleMode_));
    connect(toggleMode_, &QCheckBox::toggled, this, exclusive(allowRetake_));
    connect(showRateControls_, &QCheckBox::toggled, this, &ControllerSettingsDialog::saveOnAirSettings);
    connect(disableFtb_, &QCheckBox::toggled, this, &ControllerSettingsDialog::saveOnAirSettings);
}

void ControllerSettingsDialog::buildAudioOutputPage()
{
    audioFrame_ = buildSettingsPage(stack_, QString(), QString());
    // The device boxes are the page's height: it goes into the stack without a scroll area.
    audioFrame_.page->setProperty("settingsUnscrolled", true);
    // The device list program is read at this moment only; a later change reaches the next dialog,
    // not this page.
    audioPage_ = new AudioOutputSettingsPage(audioFrame_.page, audioDeviceListProgram());
    audioFrame_.layout->addWidget(audioPage_, 1);
    stack_->addWidget(audioFrame_.page);
    // The page has already stored the device when this arrives. The signal goes on to the dialog's
    // owner, who applies it.
    connect(audioPage_, &AudioOutputSettingsPage::programOutputDeviceChanged, this,
            &ControllerSettingsDialog::programOutputDeviceChanged);
    connect(audioPage_, &AudioOutputSettingsPage::editPflOutputDeviceChanged, this,
            &ControllerSettingsDialog::editPflOutputDeviceChanged);
}

void ControllerSettingsDialog::buildVideoOutputPage()
{
    videoFrame_ = buildSettingsPage(stack_, QString(), QString());
    gpuCard_ = new GpuSettingsCard(videoFrame_.page);
    videoFrame_.layout->addWidget(gpuCard_);
    // setVideoOutputControls counts on this stretch being the last item, as it inserts the
    // controls just before it.
    videoFrame_.layout->addStretch(1);
    stack_->addWidget(videoFrame_.page);
}

// Puts the owner's controls on the video output page together with the GPU card. Controls that
// have a layout take the card in as their last item; controls without one are placed above it.
// Null is ignored. It is written for one call per dialog, since it moves the card.
void ControllerSettingsDialog::setVideoOutputControls(QWidget* controls)
{
    if (!controls)
        return;
    QVBoxLayout* page = videoFrame_.layout;
    if (QLayout* own = controls->layout()) {
        page->removeWidget(gpuCard_);
        // From here on the card is a child of the controls and is deleted with them. retranslateUi
        // and showEvent go on using it, so the controls must live as long as the dialog does.
        gpuCard_->setParent(controls);
        own->addWidget(gpuCard_);
        // With the card taken out, the page holds title, description, gap and stretch: four items,
        // so the controls go in at 3 and the stretch moves to 4.
        page->insertWidget(page->count() - 1, controls);
        if (auto* fullScreen = controls->findChild<QCheckBox*>(QStringLiteral("videoOutputControllerFullScreenCheckBox"))) {
            // The card now follows the controls' own widgets, so the Tab key is led from the full
            // screen box to the adapter box and then to the decoding box.
            setTabOrder(fullScreen, gpuCard_->findChild<QWidget*>(QStringLiteral("gpuAdapterComboBox")));
            setTabOrder(gpuCard_->findChild<QWidget*>(QStringLiteral("gpuAdapterComboBox")),
                        gpuCard_->findChild<QWidget*>(QStringLiteral("softwareDecodingCheckBox")));
        }
    } else {
        const int at = page->indexOf(gpuCard_);
        // The card starts at index 3, after title, description and gap. The controls take 3, the
        // spacing 4, and the card ends up at 5.
        page->insertWidget(at, controls);
        page->insertSpacing(at + 1, uiScaled(8));
    }
    // The controls may bring the group that is disabled in audio-only projects, and the project
    // state may have been set before they arrived.
    applyAudioOnlyState();
}

// Pages restricted while the project has no video. An id without an entry is passed over, so a
// page hosted later under one of these ids is caught when addHostedPage applies the state again.
const QStringList& ControllerSettingsDialog::audioOnlyDisabledPageIds()
{
    static const QStringList ids{QStringLiteral("video_output"), QStringLiteral("network_video"),
                                 QStringLiteral("switcher"),     QStringLiteral("multi_output"),
                                 QStringLiteral("keystone"),     QStringLiteral("preview_output")};
    return ids;
}

void ControllerSettingsDialog::buildSystemPages()
{
    appearanceFrame_ = buildSettingsPage(stack_, QString(), QString());
    appearancePage_ = new AppearanceSettingsPage(appearanceFrame_.page);
    appearanceFrame_.layout->addWidget(appearancePage_, 1);
    stack_->addWidget(appearanceFrame_.page);
    // A text size applied on the page restyles the whole dialog, not only that page.
    connect(appearancePage_, &AppearanceSettingsPage::textSizeApplied, this, &ControllerSettingsDialog::restyleForTextSize);

    timeFrame_ = buildSettingsPage(stack_, QString(), QString());
    timePage_ = new TimeLanguageSettingsPage(languages_, timeFrame_.page);
    timeFrame_.layout->addWidget(timePage_, 1);
    stack_->addWidget(timeFrame_.page);
    connect(timePage_, &TimeLanguageSettingsPage::timeSettingsChanged, this, &ControllerSettingsDialog::timeSettingsChanged);
    connect(timePage_, &TimeLanguageSettingsPage::timeSynchronizationRequested, this,
            &ControllerSettingsDialog::timeSynchronizationRequested);
}

// Makes the style sheet again for the text size now in effect, then measures the entries with the
// new fonts. In the other order the pane would get the width of the old text.
void ControllerSettingsDialog::restyleForTextSize()
{
    setStyleSheet(applySettingsStyleSheet(objectName()));
    fitNavigationWidth();
}

void ControllerSettingsDialog::fitNavigationWidth()
{
    // The group headers and entries are painted, not laid out: the pane is made wide enough for
    // the widest of them in the language and fonts now in effect, with room for a scroll bar.
    navigationPane_->ensurePolished();
    // Style sheet fonts take effect when a widget is polished, which normally happens on first
    // show. Without this the texts would be measured in the wrong font while the dialog is still
    // hidden.
    navigationList_->ensurePolished();
    const QFontMetrics headerMetrics(SettingsNavigationDelegate::headerFont(navigationList_->font()));
    int content = 0;
    for (int row = 0; row < navigationList_->count(); ++row) {
        const QModelIndex index = navigationList_->model()->index(row, 0);
        content = std::max(content, navigationList_->sizeHintForIndex(index).width());
        // Null means the entry has no group header. A header is drawn with an inset on both sides,
        // so the inset counts twice.
        if (const char* header = navigationGroupTextId(index.data(kPageIdRole).toString()))
            content = std::max(content, headerMetrics.horizontalAdvance(qtTrId(header))
                                            + 2 * SettingsNavigationDelegate::headerInset());
    }
    const QMargins margins = navigationPane_->layout()->contentsMargins();
    // The scroll bar's own hint and the style's general extent can differ, for instance under a
    // style sheet, so the larger one is reserved. The room is kept even while no bar is shown, so
    // its appearance never covers an entry.
    const int scrollBar = std::max(navigationList_->verticalScrollBar()->sizeHint().width(),
                                   navigationList_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                                         navigationList_));
    const int needed = content + scrollBar + 2 * navigationList_->frameWidth() + margins.left() + margins.right();
    // With content 180, a scroll bar of 12, no frame and margins of 20 and 12, the pane needs 224
    // and goes beyond a floor of 190. Content of 120 needs 164, and the floor wins.
    navigationPane_->setFixedWidth(std::max(uiScaledFontPixels(190), needed));
}

void ControllerSettingsDialog::setTimeSyncInProgress(bool inProgress, const QString& statusText)
{
    timePage_->setTimeSyncInProgress(inProgress, statusText);
}

void ControllerSettingsDialog::reloadAudioOutputSelection()
{
    audioPage_->reloadAudioOutputSelection();
}

void ControllerSettingsDialog::setActiveOutputDevices(const QString& programDeviceId, const QString& applyStatusTextId)
{
    audioPage_->setActiveOutputDevices(programDeviceId, applyStatusTextId);
}

// Must be called before the dialog is made, and stays in force for later dialogs of the process
// until it is set again.
void ControllerSettingsDialog::setAudioDeviceListProgramForTests(const QString& program)
{
    audioDeviceListProgram() = program;
}

// The page must already be in the stack. Otherwise indexOf gives -1, and showCurrentNavigationPage
// would ignore the entry. The list takes ownership of the item.
void ControllerSettingsDialog::addNavigationItem(const QString& pageId, QWidget* page, const char* textId)
{
    auto* item = new QListWidgetItem(qtTrId(textId));
    item->setData(kPageIdRole, pageId);
    item->setData(kStackIndexRole, stack_->indexOf(page));
    // The id is kept beside the translated text, as the text alone could not be translated again
    // after a language change.
    item->setData(kTextIdRole, QString::fromLatin1(textId));
    item->setFlags(item->flags() & ~(Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled));
    navigationList_->addItem(item);
}

// Puts each page that does not scroll by itself into a scroll area. Entries already hold their
// stack indexes, so every area must end up at exactly the index of its page.
void ControllerSettingsDialog::wrapPagesInScrollAreas()
{
    for (int i = 0; i < stack_->count(); ++i) {
        QWidget* page = stack_->widget(i);
        if (qobject_cast<QScrollArea*>(page) || page->property("settingsUnscrolled").toBool())
            continue;
        // Removing page 3 moves the later pages down by one, and inserting the area at 3 moves
        // them back, so both the loop and the stored indexes stay right. removeWidget does not
        // delete the page; setWidget then gives it to the area.
        stack_->removeWidget(page);
        auto* area = new QScrollArea(stack_);
        area->setObjectName(page->objectName() + QStringLiteral("Scroll"));
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        area->setWidget(page);
        stack_->insertWidget(i, area);
    }
}

// Takes in a page lent by the caller, at the end of the stack and anywhere in the list. The entry
// goes right below afterPageId, or to the end when that id is unknown. Two pages added after the
// same id therefore appear in reverse: after "midi", adding A and then B gives midi, B, A. A null
// page is ignored.
void ControllerSettingsDialog::addHostedPage(const QString& pageId, const char* textId, QWidget* page,
                                             const QString& afterPageId)
{
    if (!page || !navigationList_ || !stack_)
        return;
    auto* area = new QScrollArea(stack_);
    area->setObjectName(pageId + QStringLiteral("HostedScroll"));
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    PageFrame frame = buildSettingsPage(area, qtTrId(textId), QString());
    frame.description->hide();
    // A hosted page has no member of its own to name its text, so the label carries the text id,
    // and retranslateUi reads it from there.
    frame.title->setProperty("orvaneTextId", QString::fromLatin1(textId));
    // A lent window comes in as a top-level: made a plain child first, it joins the frame's layout.
    page->setParent(frame.page, Qt::Widget);
    frame.layout->addWidget(page, 1);
    area->setWidget(frame.page);
    // Changing the parent hides a widget, so the page has to be shown again explicitly to appear
    // inside its frame.
    page->show();
    const int index = stack_->addWidget(area);

    auto* item = new QListWidgetItem(qtTrId(textId));
    item->setData(kPageIdRole, pageId);
    item->setData(kStackIndexRole, index);
    item->setData(kTextIdRole, QString::fromLatin1(textId));
    item->setFlags(item->flags() & ~(Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled));
    // Looked up by page id because rows shift as entries are inserted. The stack index is not
    // affected, since the area was appended.
    const int after = navigationRow(afterPageId);
    if (after >= 0)
        navigationList_->insertItem(after + 1, item);
    else
        navigationList_->addItem(item);

    hostedAreas_.append(area);
    hostedPages_.append(page);
    hostedTitles_.append(frame.title);
    // The new entry may be wider than the others, and the page may be one that the current project
    // restricts.
    fitNavigationWidth();
    applyAudioOnlyState();
}

// Gives lent pages back to their lenders, hidden and without a parent, so the dialog no longer
// deletes them. A page its lender has already deleted reads as null and is skipped. The entries
// and the emptied frames stay in the dialog. The lists are cleared, so a second call, such as the
// one in the destructor, does nothing.
void ControllerSettingsDialog::releaseHostedPages()
{
    for (const QPointer<QWidget>& page : std::as_const(hostedPages_)) {
        if (!page)
            continue;
        page->hide();
        page->setParent(nullptr);
    }
    hostedAreas_.clear();
    hostedPages_.clear();
    hostedTitles_.clear();
}

// Gives the position in the visible list, not the stack index, or -1 for an unknown id.
int ControllerSettingsDialog::navigationRow(const QString& pageId) const
{
    if (!navigationList_)
        return -1;
    for (int row = 0; row < navigationList_->count(); ++row) {
        if (navigationList_->item(row)->data(kPageIdRole).toString() == pageId)
            return row;
    }
    return -1;
}

// Only moves the selection; the page follows through the currentRowChanged connection. Returns
// true as well when the page is already selected, and false, with nothing changed, when the id has
// no entry.
bool ControllerSettingsDialog::selectPage(const QString& pageId)
{
    const int row = navigationRow(pageId);
    if (row < 0)
        return false;
    navigationList_->setCurrentRow(row);
    return true;
}

// Meant for a dialog that is already visible: showEvent gives the focus to the navigation list and
// would take it away from the device box again.
void ControllerSettingsDialog::showAudioOutputPage()
{
    selectPage(QStringLiteral("audio_output"));
    if (auto* box = findChild<QComboBox*>(QStringLiteral("programOutputDeviceComboBox")))
        box->setFocus(Qt::OtherFocusReason);
}

QString ControllerSettingsDialog::currentPageId() const
{
    const QListWidgetItem* item = navigationList_ ? navigationList_->currentItem() : nullptr;
    return item ? item->data(kPageIdRole).toString() : QString();
}

// Brings the stack to the page of the selected entry. Runs on every row change and once from the
// constructor. An entry with an index outside the stack leaves the shown page as it is.
void ControllerSettingsDialog::showCurrentNavigationPage()
{
    const QListWidgetItem* item = navigationList_ ? navigationList_->currentItem() : nullptr;
    if (item && stack_) {
        const int index = item->data(kStackIndexRole).toInt();
        if (index >= 0 && index < stack_->count()) {
            QWidget* page = stack_->widget(index);
            // Most pages sit inside a scroll area, so the page itself has to be taken out before
            // it can be compared with the MIDI container.
            if (auto* area = qobject_cast<QScrollArea*>(page))
                page = area->widget();
            // True only on the first visit, as midiPage_ is set below. Later visits take the plain
            // branch and keep the page with its state.
            if (page && page == midiContainer_ && !midiPage_) {
                QElapsedTimer elapsed;
                elapsed.start();
                midiPage_ = new plovis::MidiControlSettingsPage(midiContainer_);
                midiContainer_->layout()->addWidget(midiPage_);
                connect(midiPage_, &plovis::MidiControlSettingsPage::saved, this,
                        &ControllerSettingsDialog::midiSettingsChanged);
                // The input may have been set long before the page existed; setMidiControlInput
                // kept it for this moment.
                midiPage_->setInput(midiInput_);
                qInfo().noquote() << "MIDI_SETTINGS_CREATE_TIMING elapsedMs=" << elapsed.elapsed();
                stack_->setCurrentIndex(index);
                // The page did not exist when the dialog was last measured, so its contents may
                // need more room than the dialog has now.
                fitToContents();
            } else {
                stack_->setCurrentIndex(index);
            }
        }
    }
    // Needed on each switch, even with an unchanged project, because the note depends on which
    // page is shown.
    applyAudioOnlyState();
}

void ControllerSettingsDialog::setProjectAudioOnly(bool audioOnly)
{
    projectAudioOnly_ = audioOnly;
    applyAudioOnlyState();
}

bool ControllerSettingsDialog::isAudioOnlyNoteShown() const
{
    // isHidden tells whether the label itself was hidden. isVisible would also be false whenever
    // the dialog is not on screen, so this answer holds before the dialog is shown.
    return audioOnlyNote_ && !audioOnlyNote_->isHidden();
}

// Brings pages and note in line with the project. It can be repeated at will, as it sets states
// instead of toggling them. The entries stay selectable: a restricted page can be opened, is
// greyed out, and the note above it tells why.
void ControllerSettingsDialog::applyAudioOnlyState()
{
    if (!navigationList_ || !stack_)
        return;
    for (const QString& id : audioOnlyDisabledPageIds()) {
        const int row = navigationRow(id);
        if (row < 0)
            continue;
        QWidget* page = stack_->widget(navigationList_->item(row)->data(kStackIndexRole).toInt());
        if (auto* area = qobject_cast<QScrollArea*>(page))
            page = area->widget();
        if (!page)
            continue;
        // The controller window's choices and the GPU card stay usable without video.
        if (id == QLatin1String("video_output")) {
            if (auto* group = page->findChild<QWidget*>(QStringLiteral("videoOutputProgramGroup")))
                group->setEnabled(!projectAudioOnly_);
        } else {
            page->setEnabled(!projectAudioOnly_);
        }
    }
    // The note also shows on the video output page, although only one group there is disabled.
    // With a project that has video it is hidden on every page.
    const bool showNote = projectAudioOnly_ && audioOnlyDisabledPageIds().contains(currentPageId());
    // The constructor's first page switch comes before the label is made, hence the check.
    if (audioOnlyNote_) {
        audioOnlyNote_->setText(qtTrId("project.audio_only_note"));
        audioOnlyNote_->setVisible(showNote);
    }
}

void ControllerSettingsDialog::buildSwitcherPage()
{
    switcherFrame_ = buildSettingsPage(stack_, QString(), QString());
    // Replaces the common name "settingsPage". The scroll area later takes its name from the page
    // and becomes "switcherSettingsScroll".
    switcherFrame_.page->setObjectName(QStringLiteral("switcherSettings"));
    // The page object builds its controls into the frame's page and layout and is held by a
    // unique_ptr, while the widgets belong to the page widget. It is therefore handed the frame
    // before that goes into the stack.
    switcherPage_ = std::make_unique<SwitcherSettingsPage>(switcherFrame_.page, switcherFrame_.layout, switcher_);
    stack_->addWidget(switcherFrame_.page);
    connect(switcherPage_.get(), &SwitcherSettingsPage::checkRequested, this, [this] { openSwitcherCheck(); });
    connect(switcherPage_.get(), &SwitcherSettingsPage::settingsStored, this,
            &ControllerSettingsDialog::switcherControlSettingsChanged);
    switcherPage_->showStoredSettings();
}

void ControllerSettingsDialog::retranslateSwitcherPage()
{
    switcherFrame_.title->setText(qtTrId("settings.category.roland"));
    switcherFrame_.description->setText(qtTrId("settings.switcher.roland.description"));
    switcherPage_->retranslate();
}

void ControllerSettingsDialog::openSwitcherCheck()
{
    // The dialog goes first; the check window belongs to the dialog's parent, one per parent.
    QPointer<plovis::SwitcherController> switcher = switcher_;
    // Everything needed after accept() is copied to locals, because the owner may delete the
    // dialog once it is closed. The guarded pointers turn null if the switcher or the parent goes
    // away in the meantime.
    plovis::UiLanguageManager* languages = languages_;
    QPointer<QWidget> owner = parentWidget();
    // No member may be touched after this call.
    accept();
    if (switcher)
        plovis::openSwitcherCheckWindow(switcher, languages, owner);
}

plovis::SwitcherControlSettings ControllerSettingsDialog::switcherSettingsFromUi() const
{
    return switcherPage_->settingsFromUi();
}

void ControllerSettingsDialog::showSwitcherSettings(const plovis::SwitcherControlSettings& settings)
{
    switcherPage_->showSettings(settings);
}

const plovis::SwitcherControlSettings& ControllerSettingsDialog::switcherControlSettings() const
{
    return switcherPage_->settings();
}

void ControllerSettingsDialog::updateSwitcherTexts()
{
    switcherPage_->updateTexts();
}

void ControllerSettingsDialog::updateSwitcherConnectionStatus(bool ready, const QString& detail)
{
    switcherPage_->updateConnectionStatus(ready, detail);
}

void ControllerSettingsDialog::saveSwitcherSettings()
{
    switcherPage_->save();
}

// Handles all three playlist controls and writes the three values together, whichever of them
// changed.
void ControllerSettingsDialog::savePlaylistSettings()
{
    const bool editOnSelection = playlistEditMode_->currentData().toInt() == 1;
    const bool autoSelect = playlistAutoSelectNext_->isChecked();
    const bool preferAlbumArt = playlistAudioThumbnail_->currentData().toBool();
    bool ok = false;
    {
        // The inner block lets go of the store before the status line and the signal, so a
        // receiver that opens the settings file does not meet this one still in use.
        const auto store = openSettingsFile();
        ok = writePlaylistSettings(*store, editOnSelection, autoSelect, preferAlbumArt);
    }
    setSettingsStatusLine(playlistStatus_, !ok,
                  ok ? QT_TRID_NOOP("settings.playlist.saved_automatically") : QT_TRID_NOOP("settings.playlist.save_failed"));
    // Sent after every successful save, so a change of the auto-select box repeats the same
    // preference; receivers must cope with an unchanged value. After a failed save nothing is
    // sent.
    if (ok)
        emit audioThumbnailPreferenceChanged(preferAlbumArt);
}

void ControllerSettingsDialog::saveOnAirSettings()
{
    bool ok = false;
    {
        const auto store = openSettingsFile();
        // Four bools in a row: toggle mode comes last here, although its box is second on the
        // page. A swapped pair would compile and store the wrong setting.
        ok = writeOnAirSettings(*store, allowRetake_->isChecked(), showRateControls_->isChecked(),
                                disableFtb_->isChecked(), toggleMode_->isChecked());
    }
    setSettingsStatusLine(onAirStatus_, !ok,
                  ok ? QT_TRID_NOOP("settings.on_air.saved_automatically") : QT_TRID_NOOP("settings.on_air.save_failed"));
}

// This and the five getters after it read the controls and not the store. After a failed save they
// give the choice on screen, which the file does not hold. A missing control reads as false.
bool ControllerSettingsDialog::playlistEditOnSelection() const
{
    return playlistEditMode_ && playlistEditMode_->currentData().toInt() == 1;
}

bool ControllerSettingsDialog::playlistAutoSelectNext() const
{
    return playlistAutoSelectNext_ && playlistAutoSelectNext_->isChecked();
}

bool ControllerSettingsDialog::playlistPreferAlbumArt() const
{
    return playlistAudioThumbnail_ && playlistAudioThumbnail_->currentData().toBool();
}

bool ControllerSettingsDialog::onAirAllowSameItemRetake() const
{
    return allowRetake_ && allowRetake_->isChecked();
}

bool ControllerSettingsDialog::onAirToggleModeChecked() const
{
    return toggleMode_ && toggleMode_->isChecked();
}

bool ControllerSettingsDialog::onAirShowPlaybackRateControls() const
{
    return showRateControls_ && showRateControls_->isChecked();
}

bool ControllerSettingsDialog::onAirDisableFtbButton() const
{
    return disableFtb_ && disableFtb_->isChecked();
}

// Refills the pages after the store was changed from elsewhere, such as by a reset. Only the
// children are held; the dialog's own signals are not blocked.
void ControllerSettingsDialog::reloadFromSettings()
{
    // Every child's signals held, so refilling the controls runs no save handler.
    const QList<QObject*> children = findChildren<QObject*>();
    // Remembers each child with the state it had. The guarded pointers matter because a page may
    // delete child objects while it refills, and those must not be touched afterwards.
    std::vector<std::pair<QPointer<QObject>, bool>> previous;
    previous.reserve(children.size());
    for (QObject* child : children)
        previous.emplace_back(child, child->blockSignals(true));
    syncPage_->reload();
    loadPlaylistAndOnAirControls();
    audioPage_->reloadFromSettings();
    appearancePage_->reloadFromSettings();
    // Called directly, because the appearance page's textSizeApplied cannot arrive while its
    // signals are held.
    restyleForTextSize();
    timePage_->reloadFromSettings();
    switcherPage_->reloadFromSettings();
    streamDeckPage_->loadSettings();
    shortcutPage_->reloadShortcutTable();
    // The MIDI page exists only after its first visit. If it is made later, there is nothing to
    // reload here.
    if (midiPage_)
        midiPage_->loadSettings();
    if (networkVideoPage_)
        networkVideoPage_->reload();
    // Each child gets back its earlier state and not simply "unblocked", so a caller that holds a
    // control itself, as resetAllSettings does with the clock font box, keeps it held.
    for (const auto& [child, wasBlocked] : previous) {
        if (child)
            child->blockSignals(wasBlocked);
    }
    // Refilled with its list model's signals flowing, so the view hears of the new rows; the page
    // stores nothing while it reloads.
    testPatternPage_->reload();
    retranslateUi();
}

// Sets the dialog's texts in the language now in effect: at the end of construction, on a language
// change and after a reload. It expects every page to exist except the network video page, which
// depends on the add-on.
void ControllerSettingsDialog::retranslateUi()
{
    setWindowTitle(qtTrId("settings.title"));
    navigationTitle_->setText(qtTrId("settings.title"));
    navigationList_->setAccessibleName(qtTrId("settings.categories.accessible"));
    audioOnlyNote_->setText(qtTrId("project.audio_only_note"));
    for (int row = 0; row < navigationList_->count(); ++row) {
        QListWidgetItem* item = navigationList_->item(row);
        // Translated from the stored text id, so built-in and hosted entries are handled alike.
        item->setText(qtTrId(item->data(kTextIdRole).toString().toLatin1().constData()));
    }
    for (const QPointer<QLabel>& title : std::as_const(hostedTitles_)) {
        // A title label is gone once its frame has been deleted; the guarded pointer then skips
        // it.
        if (title)
            title->setText(qtTrId(title->property("orvaneTextId").toString().toLatin1().constData()));
    }
    testPatternPage_->retranslate();
    retranslateSettingsTitles(this);
    // Has to follow the loop over the entries, as the pane's width is measured from their new
    // texts.
    fitNavigationWidth();
    closeButton_->setText(qtTrId("common.close"));

    playlistFrame_.title->setText(qtTrId("settings.playlist.title"));
    playlistFrame_.description->setText(qtTrId("settings.playlist.description"));
    playlistEditModeLabel_->setText(qtTrId("settings.playlist.edit_mode.field"));
    playlistEditMode_->setAccessibleName(qtTrId("settings.playlist.edit_mode.accessible"));
    setItemTextByData(playlistEditMode_, 0, QT_TRID_NOOP("settings.playlist.edit_mode.button"));
    setItemTextByData(playlistEditMode_, 1, QT_TRID_NOOP("settings.playlist.edit_mode.selection"));
    playlistAutoSelectNext_->setText(qtTrId("settings.playlist.auto_select_next"));
    playlistAutoSelectNext_->setAccessibleDescription(qtTrId("settings.playlist.auto_select_next.description"));
    playlistAudioThumbnailLabel_->setText(qtTrId("settings.playlist.audio_thumbnail.field"));
    playlistAudioThumbnail_->setAccessibleName(qtTrId("settings.playlist.audio_thumbnail.field"));
    playlistAudioThumbnail_->setAccessibleDescription(qtTrId("settings.playlist.audio_thumbnail.description"));
    setItemTextByData(playlistAudioThumbnail_, false, QT_TRID_NOOP("settings.playlist.audio_thumbnail.waveform"));
    setItemTextByData(playlistAudioThumbnail_, true, QT_TRID_NOOP("settings.playlist.audio_thumbnail.album_art"));
    playlistStatus_->setAccessibleName(qtTrId("settings.playlist.status_accessible"));
    // Puts the standing line back, so the result of the last save is no longer shown after a
    // language change or a reload.
    playlistStatus_->setText(qtTrId("settings.playlist.saved_automatically"));

    onAirFrame_.title->setText(qtTrId("settings.on_air.title"));
    onAirFrame_.description->setText(qtTrId("settings.on_air.description"));
    allowRetake_->setText(qtTrId("settings.on_air.allow_same_item_retake"));
    allowRetake_->setAccessibleDescription(qtTrId("settings.on_air.allow_same_item_retake.description"));
    toggleMode_->setText(qtTrId("settings.on_air.toggle_mode"));
    showRateControls_->setText(qtTrId("settings.on_air.show_playback_rate_controls"));
    showRateControls_->setAccessibleDescription(qtTrId("settings.on_air.show_playback_rate_controls.description"));
    disableFtb_->setText(qtTrId("settings.on_air.disable_ftb_button"));
    disableFtb_->setAccessibleDescription(qtTrId("settings.on_air.disable_ftb_button.description"));
    onAirStatus_->setAccessibleName(qtTrId("settings.on_air.status_accessible"));
    onAirStatus_->setText(qtTrId("settings.on_air.saved_automatically"));

    audioFrame_.title->setText(qtTrId("settings.category.audio_output"));
    audioFrame_.description->setText(qtTrId("settings.output.description"));
    audioPage_->retranslateUi();

    appearanceFrame_.title->setText(qtTrId("settings.category.appearance"));
    appearanceFrame_.description->setText(qtTrId("settings.appearance.description"));
    appearancePage_->retranslateUi();
    timeFrame_.title->setText(qtTrId("settings.category.time_language"));
    timeFrame_.description->setText(qtTrId("settings.time_language.description"));
    timePage_->retranslateUi();

    videoFrame_.title->setText(qtTrId("settings.category.video_output"));
    videoFrame_.description->setText(qtTrId("settings.video_output.description"));
    gpuCard_->refreshGpuSettings();
    if (networkVideoPage_)
        networkVideoPage_->retranslate();
    retranslateSwitcherPage();
    shortcutFrame_.title->setText(qtTrId("settings.category.shortcuts"));
    shortcutFrame_.description->setText(qtTrId("settings.shortcuts.description"));
    shortcutPage_->retranslateUi();
    managementFrame_.title->setText(qtTrId("settings.reset.title"));
    managementFrame_.description->setText(qtTrId("settings.reset.description"));
    managementPage_->retranslateUi();
}

void ControllerSettingsDialog::changeEvent(QEvent* event)
{
    // Qt sends this event when a translator is installed or removed. Other changes, such as style
    // or palette, go straight to the base class.
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

// Gives the dialog size at which the largest page fits without scrolling. It measures every page,
// not just the current one, so that switching pages does not call for a new size.
QSize ControllerSettingsDialog::contentsSizeHint() const
{
    QSize largest;
    for (int i = 0; i < stack_->count(); ++i) {
        QWidget* page = stack_->widget(i);
        QSize hint;
        if (auto* area = qobject_cast<QScrollArea*>(page)) {
            if (QWidget* inner = area->widget()) {
                // The inner widget is asked instead of the area, because QScrollArea limits its
                // own hint and would under-report a tall page. Room for a vertical scroll bar and
                // the frame is added to the width.
                hint = inner->sizeHint().expandedTo(inner->minimumSizeHint());
                hint.rwidth() += area->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * area->frameWidth();
            }
        } else {
            hint = page->sizeHint();
        }
        largest = largest.expandedTo(hint);
    }
    // What the largest page needs beyond the stack's own hint is added to the dialog's hint. With
    // a largest page of 700x600, a stack hint of 640x480 and a dialog hint of 900x560, the excess
    // is 60x120 and the result 960x680. A negative difference counts as zero.
    const QSize excess = (largest - stack_->sizeHint()).expandedTo(QSize(0, 0));
    return sizeHint().expandedTo(minimumSizeHint()) + excess;
}

QSize ControllerSettingsDialog::rememberedDialogSize()
{
    return rememberedSize();
}

// The next dialog is then sized by its contents and its initial size alone.
void ControllerSettingsDialog::forgetRememberedDialogSize()
{
    rememberedSize() = QSize();
}

// Enlarges the dialog to its contents or the remembered size and caps it by the screen. It starts
// from the current size, so it does not shrink the dialog except where the screen demands it.
void ControllerSettingsDialog::fitToContents()
{
    // A layout hears of a child's new size hint only from a child that is not hidden, so a page
    // hidden in the stack whose widgets grew (polished, their texts set, a larger text size)
    // leaves every layout above them with the older hint. The cached hints are dropped, and the
    // sizes below are read anew.
    for (QWidget* widget : findChildren<QWidget*>()) {
        widget->updateGeometry();
        if (QLayout* own = widget->layout())
            own->invalidate();
    }
    if (layout())
        layout()->activate();
    QSize target = size().expandedTo(contentsSizeHint());
    if (rememberedSize().isValid())
        target = target.expandedTo(rememberedSize());
    // The parent's screen is used where there is a parent, because that is where placeOverParent
    // puts the dialog.
    QWidget* anchor = parentWidget() ? parentWidget() : this;
    if (QScreen* screen = anchor->screen()) {
        // Before the window is framed both geometries are equal and the difference is zero. A
        // frame of 16x40 is then assumed, and keepFrameOnScreen corrects it once the real one is
        // known.
        QSize margins = frameGeometry().size() - geometry().size();
        if (margins.height() <= 0)
            margins = QSize(16, 40);
        margins = margins.expandedTo(QSize(0, 0));
        // On an available area of 1366x728 with the assumed frame, 1350x688 remains, so a target
        // of 1400x700 is cut to that. The area is never taken as smaller than the minimum size, as
        // the maximum set below must not fall under it.
        const QSize available = (screen->availableGeometry().size() - margins).expandedTo(minimumSize());
        target = target.boundedTo(available);
        setMaximumSize(available);
    }
    resize(target);
    // Read back after the resize, so it holds the size actually reached. hideEvent compares with
    // it to tell whether the user enlarged the dialog.
    fittedSize_ = size();
}

// Centres the dialog over its parent and moves it back inside the parent's screen. It uses the
// size without the window frame, and keepFrameOnScreen adjusts for the frame later. Without a
// parent the place is left to the window system.
void ControllerSettingsDialog::placeOverParent()
{
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    QRect rect(QPoint(0, 0), size());
    rect.moveCenter(parent->frameGeometry().center());
    if (QScreen* screen = parent->screen()) {
        const QRect area = screen->availableGeometry();
        if (rect.left() < area.left())
            rect.moveLeft(area.left());
        if (rect.top() < area.top())
            rect.moveTop(area.top());
        if (rect.right() > area.right())
            rect.moveRight(area.right());
        if (rect.bottom() > area.bottom())
            rect.moveBottom(area.bottom());
    }
    move(rect.topLeft());
}

// The order matters: the GPU card is refreshed before the contents are measured, and the size is
// settled before the dialog is centred by it.
void ControllerSettingsDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    gpuCard_->refreshGpuSettings();
    if (layout())
        layout()->activate();
    fitToContents();
    placeOverParent();
    raise();
    activateWindow();
    navigationList_->setFocus(Qt::OtherFocusReason);
}

// The window manager frames the window only after it is mapped, and the frame it draws may be
// taller than the one fitToContents guessed: once the frame is known, the size and place are
// bounded by it (the window manager moves the window when it frames it).
void ControllerSettingsDialog::keepFrameOnScreen()
{
    QWidget* anchor = parentWidget() ? parentWidget() : this;
    QScreen* screen = anchor->screen();
    if (!screen || !isVisible())
        return;
    const QRect outer = frameGeometry();
    const QSize margins = outer.size() - geometry().size();
    // A frame without height means the window manager has not framed the window yet; a later move
    // event brings the call back here.
    if (margins.height() <= 0)
        return;  // not framed (yet)
    const QRect area = screen->availableGeometry();
    // If the area is 728 high and the real frame takes 50 where 40 was assumed, the room is 678,
    // and a dialog fitted to 688 loses 10.
    const QSize room = (area.size() - margins).expandedTo(minimumSize());
    setMaximumSize(room);
    if (width() > room.width() || height() > room.height()) {
        resize(size().boundedTo(room));
        // The baseline follows the cut, so hideEvent measures any enlargement from the size that
        // really fitted.
        fittedSize_ = fittedSize_.isValid() ? fittedSize_.boundedTo(room) : size();
    }
    // Built from the present size, not from the outer rectangle read above, which is out of date
    // if the dialog was just made smaller.
    QRect placed(outer.topLeft(), size() + margins);
    if (placed.right() > area.right())
        placed.moveRight(area.right());
    if (placed.bottom() > area.bottom())
        placed.moveBottom(area.bottom());
    // Left and top come last and so win: if the frame does not fit, its top left corner stays on
    // screen and the overflow goes to the right and the bottom.
    if (placed.left() < area.left())
        placed.moveLeft(area.left());
    if (placed.top() < area.top())
        placed.moveTop(area.top());
    // move() leads to another move event and so back into this method. The second pass finds the
    // frame in place and does not move it, which ends the loop.
    if (placed.topLeft() != outer.topLeft())
        move(placed.topLeft());
}

// Also runs while the user drags the dialog, so the frame is held inside the available area of the
// parent's screen.
void ControllerSettingsDialog::moveEvent(QMoveEvent* event)
{
    QDialog::moveEvent(event);
    keepFrameOnScreen();
}

// Remembers the size only if the dialog is wider or higher than fitted. Fitted to 780x540 and
// closed at 900x500 it is remembered, and the next dialog opens at no less than 900 wide; closed
// at 700x500 it is not. A size remembered earlier then stays in force.
void ControllerSettingsDialog::hideEvent(QHideEvent* event)
{
    const QSize current = size();
    if (fittedSize_.isValid() && current != fittedSize_
        && (current.width() > fittedSize_.width() || current.height() > fittedSize_.height()))
        rememberedSize() = current;
    QDialog::hideEvent(event);
}
