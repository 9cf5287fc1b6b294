/*
 * Lets the user edit the panel configuration: on/off, brightness and, per model, pages of key
 * actions and dial actions, with a rendered preview. Edits go into the in-memory JSON object
 * config through the change handlers and storeLayout; save writes it to the settings file and
 * loadSettings replaces it from there. Layout views are rebuilt from config, so a handler must
 * store its change before it asks for a rebuild or preview. The flag loading marks programmatic
 * widget changes, which the edit handlers then ignore. While the page is visible, a timer
 * refreshes the preview and the status from the controller, if one is set.
 */
#include "streamdeck/widgets/streamdecksettingspage.h"

#include "app/settingsstore.h"
#include "app/widgets/settingsstylesheet.h"
#include "app/widgets/uimetrics.h"
#include "operations/catalog/controlleractioncatalog.h"
#include "settings/transfer/settingstransfer.h"
#include "streamdeck/streamdeckconfig.h"
#include "streamdeck/streamdeckcontroller.h"
#include "streamdeck/streamdeckhid.h"
#include "streamdeck/streamdeckmodels.h"
#include "streamdeck/streamdecktiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace plovis {

namespace {

// Upper limit for pages in a layout: rebuildPageList disables the add button at this count and
// addPage checks it again before appending.
constexpr int kMaxPages = 10;
// Dial pickers are created once for this many dials, whatever the model; rebuildKeyGrid hides the
// whole row for a model without dials.
constexpr int kDialCount = 4;
// The family number whose screen is drawn by renderTouchStrip; another family with a screen gets
// renderInfoLcd.
constexpr int kPlusFamily = 4;

// The three ids compared here get texts of this page; any other id is handed to the shared action
// catalog, so a new catalog action needs no change here.
QString actionLabel(const QString& id)
{
    if (id == QLatin1String("None"))
        return qtTrId("streamdeck.action.none");
    if (id == QLatin1String("PageNext"))
        return qtTrId("streamdeck.action.page_next");
    if (id == QLatin1String("PagePrevious"))
        return qtTrId("streamdeck.action.page_previous");
    return controllerActionTextKey(id);
}

// An id that matches none of the three volumes reads as the "none" text, so a dial entry always
// has a label.
QString dialLabel(const QString& id)
{
    if (id == QLatin1String("ItemVolume"))
        return qtTrId("midi.SetItemVolume");
    if (id == QLatin1String("MasterVolume"))
        return qtTrId("midi.SetMasterVolume");
    if (id == QLatin1String("EditVolume"))
        return qtTrId("midi.SetEditVolume");
    return qtTrId("streamdeck.action.none");
}

// The preview's state when no panel is driven: a ready standby clip, nothing ON AIR.
streamDeck::DeckState sampleDeckState()
{
    // Fields not set here keep the DeckState defaults, so remainingMs stays -1, which
    // formatDeckTime shows as "--:--".
    streamDeck::DeckState state;
    state.standbyName = QStringLiteral("Opening.mp4");
    state.standbyReady = true;
    return state;
}

QLabel* plainLabel(QWidget* parent)
{
    // QLabel guesses the format by default and would render a text that looks like HTML as rich
    // text; PlainText shows such characters literally.
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Long action names must not widen the page (and with it the dialog) beyond the screen.
void limitComboWidth(QComboBox* combo, int characters)
{
    // With this policy the width hint follows the given character count instead of the longest
    // item, so adding or translating items does not resize the row.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(characters);
}

} // namespace

// Builds the widgets mostly without texts, connects them, then lets loadSettings fill in values
// and retranslate fill in texts. loadSettings has to come after the widgets exist, because
// rebuildKeyGrid touches the grid, pickers, labels and preview in one go.
StreamDeckSettingsPage::StreamDeckSettingsPage(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("streamDeckSettingsPage"));
    setSettingsRole(this, "page");
    auto* pageLayout = new QVBoxLayout(this);
    const int pageMargin = uiScaled(20);
    pageLayout->setContentsMargins(pageMargin, pageMargin, pageMargin, pageMargin);
    pageLayout->setSpacing(uiScaled(10));

    title = new QLabel(this);
    setSettingsRole(title, "pageTitle");
    pageLayout->addWidget(title);
    description = new QLabel(this);
    description->setWordWrap(true);
    setSettingsRole(description, "description");
    pageLayout->addWidget(description);

    QGroupBox* deviceGroup = applySettingsTitle(this, QT_TRID_NOOP("streamdeck.group.device"));
    QVBoxLayout* deviceLayout = settingsCardLayout(deviceGroup);
    enabledBox = new QCheckBox(deviceGroup);
    enabledBox->setObjectName(QStringLiteral("streamDeckEnabled"));
    deviceLayout->addWidget(enabledBox);
    auto* brightnessRow = new QHBoxLayout;
    brightnessLabel = new QLabel(deviceGroup);
    brightnessBox = new QSpinBox(deviceGroup);
    brightnessBox->setObjectName(QStringLiteral("streamDeckBrightness"));
    brightnessBox->setRange(0, 100);
    brightnessBox->setSingleStep(10);
    brightnessBox->setSuffix(QStringLiteral(" %"));
    brightnessLabel->setBuddy(brightnessBox);
    brightnessRow->addWidget(brightnessLabel);
    brightnessRow->addWidget(brightnessBox);
    brightnessRow->addStretch();
    deviceLayout->addLayout(brightnessRow);
    // Device names and open errors come from outside: plain text only.
    statusLabel = plainLabel(deviceGroup);
    statusLabel->setObjectName(QStringLiteral("streamDeckStatus"));
    statusLabel->setWordWrap(true);
    setSettingsRole(statusLabel, "connection");
    deviceLayout->addWidget(statusLabel);
    elgatoWarning = new QLabel(deviceGroup);
    elgatoWarning->setObjectName(QStringLiteral("streamDeckElgatoWarning"));
    elgatoWarning->setWordWrap(true);
    setSettingsRole(elgatoWarning, "warning");
    elgatoWarning->hide();
    deviceLayout->addWidget(elgatoWarning);
    pageLayout->addWidget(deviceGroup);

    QGroupBox* layoutGroup = applySettingsTitle(this, QT_TRID_NOOP("streamdeck.group.layout"));
    QVBoxLayout* layoutLayout = settingsCardLayout(layoutGroup);
    auto* modelRow = new QHBoxLayout;
    modelLabel = new QLabel(layoutGroup);
    modelCombo = new QComboBox(layoutGroup);
    modelCombo->setObjectName(QStringLiteral("streamDeckModel"));
    for (int family : allStreamDeckFamilies()) {
        const StreamDeckFamily& row = streamDeckFamily(family);
        // The visible name can change, since updateStatus adds a connected mark to it; the id in
        // the item data is what selectedFamily and setController look up.
        modelCombo->addItem(QString::fromLatin1(row.name), QString::fromLatin1(row.id));
    }
    modelLabel->setBuddy(modelCombo);
    limitComboWidth(modelCombo, 4);
    pageLabel = new QLabel(layoutGroup);
    pageCombo = new QComboBox(layoutGroup);
    pageCombo->setObjectName(QStringLiteral("streamDeckPage"));
    pageLabel->setBuddy(pageCombo);
    limitComboWidth(pageCombo, 4);
    addPageButton = new QPushButton(layoutGroup);
    addPageButton->setObjectName(QStringLiteral("streamDeckAddPage"));
    removePageButton = new QPushButton(layoutGroup);
    removePageButton->setObjectName(QStringLiteral("streamDeckRemovePage"));
    // They keep their natural width where there is room; on a narrow screen they give way first.
    addPageButton->setMinimumWidth(uiScaled(60));
    removePageButton->setMinimumWidth(uiScaled(60));
    modelRow->addWidget(modelLabel);
    modelRow->addWidget(modelCombo, 1);
    modelRow->addSpacing(uiScaled(12));
    modelRow->addWidget(pageLabel);
    modelRow->addWidget(pageCombo);
    modelRow->addWidget(addPageButton);
    modelRow->addWidget(removePageButton);
    layoutLayout->addLayout(modelRow);

    auto* gridRow = new QHBoxLayout;
    keyGrid = new QWidget(layoutGroup);
    keyGrid->setObjectName(QStringLiteral("streamDeckKeyGrid"));
    keyGridLayout = new QGridLayout(keyGrid);
    keyGridLayout->setContentsMargins(0, 0, 0, 0);
    keyGridLayout->setSpacing(uiScaled(8));
    gridRow->addWidget(keyGrid);
    gridRow->addStretch();
    layoutLayout->addLayout(gridRow);

    screenPreview = new QLabel(layoutGroup);
    screenPreview->setObjectName(QStringLiteral("streamDeckScreenPreview"));
    layoutLayout->addWidget(screenPreview);

    auto* actionRow = new QHBoxLayout;
    keyActionLabel = new QLabel(layoutGroup);
    keyActionCombo = new QComboBox(layoutGroup);
    keyActionCombo->setObjectName(QStringLiteral("streamDeckKeyAction"));
    keyActionLabel->setBuddy(keyActionCombo);
    limitComboWidth(keyActionCombo, 12);
    actionRow->addWidget(keyActionLabel);
    actionRow->addWidget(keyActionCombo, 1);
    layoutLayout->addLayout(actionRow);

    dialsWidget = new QWidget(layoutGroup);
    auto* dialsLayout = new QGridLayout(dialsWidget);
    dialsLayout->setContentsMargins(0, 0, 0, 0);
    dialsTitle = new QLabel(dialsWidget);
    setSettingsRole(dialsTitle, "fieldLabel");
    dialsLayout->addWidget(dialsTitle, 0, 0, 1, kDialCount);
    // The pickers are filled before their signals are connected further down. The first addItem
    // moves the index from -1 to 0, which would otherwise run applyDialAction while the page is
    // half built.
    for (int n = 0; n < kDialCount; ++n) {
        auto* label = new QLabel(dialsWidget);
        auto* combo = new QComboBox(dialsWidget);
        combo->setObjectName(QStringLiteral("streamDeckDial%1").arg(n + 1));
        for (const QString& id : streamDeckDialActionIds())
            combo->addItem(dialLabel(id), id);
        label->setBuddy(combo);
        limitComboWidth(combo, 5);
        dialsLayout->addWidget(label, 1, n);
        dialsLayout->addWidget(combo, 2, n);
        dialLabels.append(label);
        dialCombos.append(combo);
    }
    layoutLayout->addWidget(dialsWidget);

    helpLabel = new QLabel(layoutGroup);
    helpLabel->setWordWrap(true);
    setSettingsRole(helpLabel, "description");
    layoutLayout->addWidget(helpLabel);
    pageLayout->addWidget(layoutGroup);

    saveStatus = new QLabel(this);
    saveStatus->setObjectName(QStringLiteral("streamDeckSaveStatus"));
    setSettingsRole(saveStatus, "status");
    pageLayout->addWidget(saveStatus);

    auto* buttonRow = new QHBoxLayout;
    resetButton = new QPushButton(this);
    resetButton->setObjectName(QStringLiteral("streamDeckResetLayout"));
    saveButton = new QPushButton(this);
    saveButton->setObjectName(QStringLiteral("streamDeckSaveButton"));
    setSettingsRole(saveButton, "primaryButton");
    buttonRow->addWidget(resetButton);
    buttonRow->addStretch();
    buttonRow->addWidget(saveButton);
    pageLayout->addLayout(buttonRow);
    pageLayout->addStretch();

    // Two refreshes a second, but the timer is not started here: showEvent starts it and hideEvent
    // stops it.
    refreshTimer.setInterval(500);
    connect(&refreshTimer, &QTimer::timeout, this, &StreamDeckSettingsPage::refreshNowForTests);
    // setChecked in loadSettings emits toggled as well; without the loading test, opening the page
    // would already report unsaved changes. The same holds for the brightness box below.
    connect(enabledBox, &QCheckBox::toggled, this, [this](bool on) {
        if (loading)
            return;
        config.insert(QStringLiteral("enabled"), on);
        markPending();
    });
    connect(brightnessBox, &QSpinBox::valueChanged, this, [this](int value) {
        if (loading)
            return;
        config.insert(QStringLiteral("brightness"), value);
        markPending();
    });
    // Choosing a model changes what is being edited, not config, so nothing is marked as pending.
    // The key selection returns to the first key because the next model may have fewer keys.
    connect(modelCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (loading)
            return;
        selectedKey = 0;
        rebuildKeyGrid();
    });
    connect(pageCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (loading)
            return;
        refreshPreview();
        loadKeyAction();
    });
    connect(addPageButton, &QPushButton::clicked, this, &StreamDeckSettingsPage::addPage);
    connect(removePageButton, &QPushButton::clicked, this, &StreamDeckSettingsPage::removePage);
    // This combo is still empty here; loadKeyAction fills it on first use with loading set, so
    // that filling does not store an action.
    connect(keyActionCombo, &QComboBox::currentIndexChanged, this, &StreamDeckSettingsPage::applyKeyAction);
    for (int n = 0; n < kDialCount; ++n)
        connect(dialCombos.at(n), &QComboBox::currentIndexChanged, this, [this, n] { applyDialAction(n); });
    connect(resetButton, &QPushButton::clicked, this, &StreamDeckSettingsPage::resetLayout);
    connect(saveButton, &QPushButton::clicked, this, &StreamDeckSettingsPage::save);

    loadSettings();
    retranslate();
}

StreamDeckSettingsPage::~StreamDeckSettingsPage() = default;

// Besides direct calls, this is the slot of the refresh timer, so it runs regularly while the page
// is visible and has to stay cheap.
void StreamDeckSettingsPage::refreshNowForTests()
{
    refreshPreview();
    updateStatus();
}

// Caps the preferred width at uiScaled(440), but not below what the content needs. If that gives
// 440, a natural width of 700 with a minimum of 300 becomes 440, with a minimum of 500 it becomes
// 500, and a natural width of 400 stays 400.
QSize StreamDeckSettingsPage::sizeHint() const
{
    const QSize natural = QWidget::sizeHint();
    const int width = std::max(minimumSizeHint().width(), uiScaled(440));
    return QSize(std::min(natural.width(), width), natural.height());
}

// Resolves the model from the item's id, not from its position. An empty combo or an unknown id
// falls back to family 0.
int StreamDeckSettingsPage::selectedFamily() const
{
    return streamDeckFamilyById(modelCombo->currentData().toString()).value_or(0);
}

// Reads from config on each call, so callers see stored edits at once. The result is a copy:
// changes to it count after storeLayout has put them back.
QJsonObject StreamDeckSettingsPage::currentLayout() const
{
    return streamDeckLayoutFor(config, selectedFamily());
}

// The combo reports -1 while it has no items; callers get 0 then and still have to check it
// against the page count.
int StreamDeckSettingsPage::currentPageIndex() const
{
    return std::max(0, pageCombo->currentIndex());
}

// Keeps the id next to the shown text so that retranslate can repeat the message in a new
// language. A null id clears the line.
void StreamDeckSettingsPage::setSaveStatus(const char* textId, bool error)
{
    saveStatusId = textId;
    saveStatus->setText(textId ? qtTrId(textId) : QString());
    // A style sheet does not follow a changed dynamic property by itself, so the role is applied
    // again, and just when the error state really flips.
    if (saveStatus->property("error").toBool() != error) {
        saveStatus->setProperty("error", error);
        setSettingsRole(saveStatus, "status");
    }
}

void StreamDeckSettingsPage::markPending()
{
    setSaveStatus(QT_TRID_NOOP("streamdeck.pending"), false);
}

// Writes the selected model's layout into config and leaves other models' entries alone. It
// neither marks the change as pending nor redraws; each caller does that itself.
void StreamDeckSettingsPage::storeLayout(const QJsonObject& layout)
{
    const int family = selectedFamily();
    const QString id = QString::fromLatin1(streamDeckFamily(family).id);
    QJsonObject layouts = config.value(QLatin1String("layouts")).toObject();
    // A layout equal to the default is never kept, so a later change of the defaults reaches it.
    if (layout == streamDeckLayoutFor(defaultStreamDeckConfig(), family))
        layouts.remove(id);
    else
        layouts.insert(id, layout);
    config.insert(QStringLiteral("layouts"), layouts);
}

// Recreates everything that depends on the model: buttons, visibility of dials and screen, dial
// choices, page list and help text. It reads config and does not change it, so it suits a model
// switch as well as a load or reset.
void StreamDeckSettingsPage::rebuildKeyGrid()
{
    const StreamDeckFamily& family = streamDeckFamily(selectedFamily());
    // Deleting a button also takes it out of the grid layout. The list is cleared right after,
    // because selectKey and refreshPreview walk it and would otherwise meet dangling pointers.
    qDeleteAll(keyButtons);
    keyButtons.clear();
    const int edge = family.keyImageSize;
    for (int i = 0; i < family.keyCount; ++i) {
        auto* button = new QToolButton(keyGrid);
        button->setObjectName(QStringLiteral("streamDeckKey%1").arg(i + 1));
        setSettingsRole(button, "deckKey");
        button->setCheckable(true);
        button->setAutoExclusive(false);
        button->setIconSize(QSize(edge, edge));
        button->setFixedSize(edge + uiScaled(10), edge + uiScaled(10));
        // Keys run row by row: with 5 columns, index 7 lands in row 1, column 2. The same index
        // addresses the key in the stored page array.
        keyGridLayout->addWidget(button, i / family.columns, i % family.columns);
        connect(button, &QToolButton::clicked, this, [this, i] { selectKey(i); });
        keyButtons.append(button);
    }
    dialsWidget->setVisible(family.dialCount > 0);
    screenPreview->setVisible(family.lcdSize.isValid() && !family.lcdSize.isEmpty());

    loading = true;
    const QJsonArray dials = currentLayout().value(QLatin1String("dials")).toArray();
    for (int n = 0; n < kDialCount; ++n) {
        // A missing array entry reads as an undefined value, and an id the picker lacks gives -1;
        // both end up on the first item instead of an empty combo.
        const int index = dialCombos.at(n)->findData(dials.at(n).toString());
        dialCombos.at(n)->setCurrentIndex(std::max(0, index));
    }
    // Cleared before the next call because loading is a plain flag, not a counter: rebuildPageList
    // and loadKeyAction set and clear it themselves.
    loading = false;
    rebuildPageList();
    // The help text depends on the selected model, so it has to be set again even though the
    // language is the same.
    retranslate();
}

void StreamDeckSettingsPage::rebuildPageList()
{
    const int count = int(currentLayout().value(QLatin1String("pages")).toArray().size());
    // Has to be read before clear(), which resets the index to -1.
    const int remembered = pageCombo->currentIndex();
    loading = true;
    pageCombo->clear();
    for (int k = 1; k <= count; ++k)
        pageCombo->addItem(qtTrId("streamdeck.page_number").arg(k));
    // Keeps the page where possible: after removing the last of 3 pages, the remembered index 2 is
    // clamped to 1. The inner max keeps the upper bound at 0 or more, as std::clamp requires
    // bounds in order.
    pageCombo->setCurrentIndex(std::clamp(remembered, 0, std::max(0, count - 1)));
    loading = false;
    removePageButton->setEnabled(count > 1);
    addPageButton->setEnabled(count < kMaxPages);
    // Runs after loading is cleared, since it reaches loadKeyAction, which clears the flag too.
    // With loading set above, the page combo's own handler did nothing, so key action and preview
    // are brought up to date here.
    selectKey(std::clamp(selectedKey, 0, std::max(0, int(keyButtons.size()) - 1)));
    refreshPreview();
}

void StreamDeckSettingsPage::selectKey(int index)
{
    // A click on a checkable button toggles it, so a second click on the selected key would
    // uncheck it. Setting every button's state again keeps exactly the chosen one checked;
    // setChecked does not emit clicked, so this does not recurse.
    selectedKey = index;
    for (int i = 0; i < keyButtons.size(); ++i)
        keyButtons.at(i)->setChecked(i == index);
    keyActionLabel->setText(qtTrId("streamdeck.key_action").arg(index + 1));
    loadKeyAction();
}

void StreamDeckSettingsPage::loadKeyAction()
{
    const QJsonArray pages = currentLayout().value(QLatin1String("pages")).toArray();
    // With no pages this is -1, and the next line then uses an undefined value. That value, a
    // missing key or a non-string entry all show as "None".
    const int page = std::min(currentPageIndex(), int(pages.size()) - 1);
    const QJsonValue entry = page >= 0 ? pages.at(page).toArray().at(selectedKey) : QJsonValue();
    const QString action = entry.isString() ? entry.toString() : QStringLiteral("None");
    loading = true;
    // Filled once and then reused; on a language change retranslate renames the items through
    // their ids. The first addItem changes the index, hence loading is already set.
    if (keyActionCombo->count() == 0) {
        for (const QString& id : streamDeckKeyActionIds())
            keyActionCombo->addItem(actionLabel(id), id);
    }
    // An action the picker does not offer shows as "Nothing" and stays stored until replaced.
    keyActionCombo->setCurrentIndex(std::max(0, keyActionCombo->findData(action)));
    loading = false;
}

// Stores the picked action for the selected key on the current page. Nothing is stored when the
// page or key does not exist in the layout, so a short page array is not extended here.
void StreamDeckSettingsPage::applyKeyAction()
{
    if (loading)
        return;
    QJsonObject layout = currentLayout();
    QJsonArray pages = layout.value(QLatin1String("pages")).toArray();
    const int p = currentPageIndex();
    if (p >= pages.size())
        return;
    QJsonArray keys = pages.at(p).toArray();
    if (selectedKey < 0 || selectedKey >= keys.size())
        return;
    // QJsonArray and QJsonObject are values, so the edit has to be written back level by level:
    // keys into pages, pages into layout, layout into config. Leaving out one step loses the
    // change.
    keys[selectedKey] = keyActionCombo->currentData().toString();
    pages[p] = keys;
    layout.insert(QStringLiteral("pages"), pages);
    storeLayout(layout);
    markPending();
    refreshPreview();
}

void StreamDeckSettingsPage::applyDialAction(int dial)
{
    if (loading)
        return;
    QJsonObject layout = currentLayout();
    QJsonArray dials = layout.value(QLatin1String("dials")).toArray();
    // Pads a short list so that the index below exists: with one stored dial, picking
    // "MasterVolume" for dial index 2 gives ItemVolume, None, MasterVolume, None if the first was
    // ItemVolume.
    while (dials.size() < kDialCount)
        dials.append(QStringLiteral("None"));
    dials[dial] = dialCombos.at(dial)->currentData().toString();
    layout.insert(QStringLiteral("dials"), dials);
    storeLayout(layout);
    markPending();
    refreshPreview();
}

void StreamDeckSettingsPage::addPage()
{
    QJsonObject layout = currentLayout();
    QJsonArray pages = layout.value(QLatin1String("pages")).toArray();
    if (pages.size() >= kMaxPages)
        return;
    QJsonArray page;
    // The new page gets one entry per key of this model, because applyKeyAction refuses an index
    // beyond the stored array.
    for (int i = 0; i < streamDeckFamily(selectedFamily()).keyCount; ++i)
        page.append(QStringLiteral("None"));
    pages.append(page);
    layout.insert(QStringLiteral("pages"), pages);
    storeLayout(layout);
    // Comes after storeLayout, as the list is counted from config. It keeps the old page selected;
    // the next line moves to the new one, and that index change loads its preview and key action.
    rebuildPageList();
    pageCombo->setCurrentIndex(pageCombo->count() - 1);
    markPending();
}

void StreamDeckSettingsPage::removePage()
{
    QJsonObject layout = currentLayout();
    QJsonArray pages = layout.value(QLatin1String("pages")).toArray();
    // A layout keeps at least one page; rebuildPageList disables the button at one page and this
    // guards the direct call.
    if (pages.size() <= 1)
        return;
    pages.removeAt(std::clamp(pageCombo->currentIndex(), 0, int(pages.size()) - 1));
    layout.insert(QStringLiteral("pages"), pages);
    storeLayout(layout);
    rebuildPageList();
    markPending();
}

void StreamDeckSettingsPage::resetLayout()
{
    QJsonObject layouts = config.value(QLatin1String("layouts")).toObject();
    // Dropping the entry is the reset: currentLayout then has no stored layout for this model to
    // use, just as when storeLayout finds a layout equal to the default.
    layouts.remove(QString::fromLatin1(streamDeckFamily(selectedFamily()).id));
    config.insert(QStringLiteral("layouts"), layouts);
    selectedKey = 0;
    rebuildKeyGrid();
    markPending();
}

// Draws the stored layout, not the pickers' contents, so edits have to go through storeLayout
// first. Changes neither config nor the selection.
void StreamDeckSettingsPage::refreshPreview()
{
    const StreamDeckFamily& family = streamDeckFamily(selectedFamily());
    const QJsonObject layout = currentLayout();
    const QJsonArray pages = layout.value(QLatin1String("pages")).toArray();
    const int page = std::min(currentPageIndex(), int(pages.size()) - 1);
    const QJsonArray keys = page >= 0 ? pages.at(page).toArray() : QJsonArray();
    // An enabled controller supplies the live state, so the preview follows the program; without
    // one, or with it disabled, the fixed sample is drawn.
    const streamDeck::DeckState state =
        controller && controller->status().enabled ? controller->currentDeckState() : sampleDeckState();
    streamDeck::DeckPageInfo info;
    info.pageIndex = std::max(0, page);
    info.pageCount = int(pages.size());
    for (int i = 0; i < keyButtons.size(); ++i) {
        // at() beyond the end yields an undefined value, so a page with fewer entries than the
        // model has keys shows the rest as "None".
        const QJsonValue entry = keys.at(i);
        const QString action = entry.isString() ? entry.toString() : QStringLiteral("None");
        QToolButton* button = keyButtons.at(i);
        button->setIcon(QPixmap::fromImage(streamDeck::renderKeyTile(action, state, info, family.keyImageSize)));
        const QString label = actionLabel(action);
        button->setToolTip(label);
        button->setAccessibleName(qtTrId("streamdeck.key_number").arg(i + 1) + QStringLiteral(": ") + label);
    }
    if (family.lcdSize.isValid() && !family.lcdSize.isEmpty()) {
        QStringList dialIds;
        for (const QJsonValue& dial : layout.value(QLatin1String("dials")).toArray())
            dialIds.append(dial.toString());
        const QImage image = family.number == kPlusFamily
                                 ? streamDeck::renderTouchStrip(dialIds, state, family.lcdSize)
                                 : streamDeck::renderInfoLcd(state, family.lcdSize);
        screenPreview->setPixmap(QPixmap::fromImage(image));
    }
}

// Runs on each timer tick and on the controller's statusChanged, so it compares before it writes
// and leaves unchanged widgets alone.
void StreamDeckSettingsPage::updateStatus()
{
    QString text;
    bool ready = false;
    bool enabled = false;
    if (!controller) {
        text = qtTrId("streamdeck.status.unavailable");
    } else {
        const StreamDeckController::Status status = controller->status();
        if (status.enabled) {
            // Taken over just while the controller is enabled; otherwise the result of the page's
            // own check in loadSettings or showEvent stays in force.
            elgatoSoftwareRunning = status.elgatoSoftwareRunning;
            enabled = true;
            if (!status.devices.isEmpty()) {
                QStringList names;
                for (const streamDeck::DeviceInfo& device : status.devices)
                    names.append(device.modelName);
                text = qtTrId("streamdeck.status.connected").arg(names.join(QStringLiteral(", ")));
                ready = true;
            } else {
                text = qtTrId("streamdeck.status.none");
            }
        } else {
            text = qtTrId("streamdeck.status.disabled");
        }
        // Open errors are added one per line below the main text, also when other devices are
        // connected or the feature is disabled.
        for (const QString& error : status.errors)
            text += QLatin1Char('\n') + qtTrId("streamdeck.status.open_failed").arg(error);
        for (int i = 0; i < modelCombo->count(); ++i) {
            const std::optional<int> family = streamDeckFamilyById(modelCombo->itemData(i).toString());
            if (!family)
                continue;
            const QString name = QString::fromLatin1(streamDeckFamily(*family).name);
            // The mark is worked out for every model on each call, so it also disappears when a
            // device is unplugged.
            const bool connected = std::any_of(status.devices.begin(), status.devices.end(),
                                               [&](const streamDeck::DeviceInfo& d) { return d.family == *family; });
            const QString itemText = connected ? qtTrId("streamdeck.model_connected").arg(name) : name;
            if (modelCombo->itemText(i) != itemText)
                modelCombo->setItemText(i, itemText);
        }
    }
    if (statusLabel->text() != text)
        statusLabel->setText(text);
    // Re-polished only on a change, so the periodic refresh does not restyle the label.
    if (statusLabel->property("ready").toBool() != ready || statusLabel->property("enabled").toBool() != enabled
        || !statusLabel->property("ready").isValid() || !statusLabel->property("enabled").isValid()) {
        // A property that was never set reads as false, so a first call with both values false
        // would look unchanged. The isValid tests above make that call set them too, so that style
        // rules on these properties can match.
        statusLabel->setProperty("ready", ready);
        statusLabel->setProperty("enabled", enabled);
        setSettingsRole(statusLabel, "connection");
        ++statusRepolishes;
    }
    elgatoWarning->setVisible(elgatoSoftwareRunning);
}

void StreamDeckSettingsPage::retranslate()
{
    title->setText(qtTrId("streamdeck.title"));
    description->setText(qtTrId("streamdeck.description"));
    enabledBox->setText(qtTrId("streamdeck.enable"));
    brightnessLabel->setText(qtTrId("streamdeck.brightness"));
    elgatoWarning->setText(qtTrId("streamdeck.elgato_running"));
    modelLabel->setText(qtTrId("streamdeck.model"));
    pageLabel->setText(qtTrId("streamdeck.page"));
    addPageButton->setText(qtTrId("streamdeck.add_page"));
    removePageButton->setText(qtTrId("streamdeck.remove_page"));
    dialsTitle->setText(qtTrId("streamdeck.dials"));
    for (int n = 0; n < dialLabels.size(); ++n)
        dialLabels.at(n)->setText(qtTrId("streamdeck.dial_number").arg(n + 1));
    // Texts are derived from the ids in the item data, so the items stay in place and the
    // selection survives a language change.
    for (QComboBox* combo : std::as_const(dialCombos)) {
        for (int i = 0; i < combo->count(); ++i)
            combo->setItemText(i, dialLabel(combo->itemData(i).toString()));
    }
    const int family = selectedFamily();
    helpLabel->setText(family == 1   ? qtTrId("streamdeck.help.neo")
                       : family == 4 ? qtTrId("streamdeck.help.plus")
                                     : qtTrId("streamdeck.help.keys"));
    for (int i = 0; i < keyActionCombo->count(); ++i)
        keyActionCombo->setItemText(i, actionLabel(keyActionCombo->itemData(i).toString()));
    loading = true;
    for (int k = 0; k < pageCombo->count(); ++k)
        pageCombo->setItemText(k, qtTrId("streamdeck.page_number").arg(k + 1));
    loading = false;
    retranslateSettingsTitles(this);
    keyActionLabel->setText(qtTrId("streamdeck.key_action").arg(selectedKey + 1));
    resetButton->setText(qtTrId("streamdeck.reset_layout"));
    saveButton->setText(qtTrId("settings.shortcuts.save"));
    if (saveStatusId)
        saveStatus->setText(qtTrId(saveStatusId));
    updateStatus();
    refreshPreview();
}

// Checks config, writes it and reports the outcome. On failure config keeps the edits, so the user
// can try again, and saved() is not emitted.
void StreamDeckSettingsPage::save()
{
    if (!normalizeStreamDeckConfig(config).isEmpty()) {
        setSaveStatus(QT_TRID_NOOP("settings.manage.failed"), true);
        return;
    }
    bool written = false;
    {
        // The inner block ends the QSettings object, whose destructor flushes pending writes,
        // before saved() is emitted; a receiver that reads the file then finds the new values.
        QSettings store(settingsFilePath(), QSettings::IniFormat);
        QJsonObject snapshot = settingsSnapshot(store);
        // Replaces just this page's key in a snapshot of the settings, so the others go back as
        // they were read.
        snapshot.insert(QLatin1String(kStreamDeckSettingsKey), config);
        written = applySettingsSnapshot(store, snapshot);
    }
    if (!written) {
        setSaveStatus(QT_TRID_NOOP("settings.manage.failed"), true);
        return;
    }
    setSaveStatus(QT_TRID_NOOP("streamdeck.saved"), false);
    emit saved();
    // Receivers of saved() may have changed the controller's state by now, so the status is read
    // once more.
    updateStatus();
}

// Replaces config with the stored one, which discards unsaved edits, and clears the save message.
// Missing values read as disabled and 70 % brightness.
void StreamDeckSettingsPage::loadSettings()
{
    {
        QSettings store(settingsFilePath(), QSettings::IniFormat);
        config = readStreamDeckConfig(store);
    }
    loading = true;
    enabledBox->setChecked(config.value(QLatin1String("enabled")).toBool(false));
    brightnessBox->setValue(config.value(QLatin1String("brightness")).toInt(70));
    loading = false;
    elgatoSoftwareRunning = streamDeck::isElgatoSoftwareRunning();
    rebuildKeyGrid();
    setSaveStatus(nullptr, false);
    updateStatus();
}

// Accepts null to detach. The previous controller is disconnected from this page but not deleted.
void StreamDeckSettingsPage::setController(StreamDeckController* newController)
{
    if (controller)
        disconnect(controller, nullptr, this, nullptr);
    controller = newController;
    if (controller) {
        connect(controller, &StreamDeckController::statusChanged, this, &StreamDeckSettingsPage::updateStatus);
        // Starts with the model that is plugged in. The index change is made without loading, so
        // its handler rebuilds the grid for that model.
        if (const std::optional<int> family = controller->connectedFamily()) {
            const int index = modelCombo->findData(QString::fromLatin1(streamDeckFamily(*family).id));
            if (index >= 0 && index != modelCombo->currentIndex())
                modelCombo->setCurrentIndex(index);
        }
    }
    updateStatus();
    refreshPreview();
}

void StreamDeckSettingsPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The controller reports the panels' software only while its backend runs.
    if (!controller || !controller->status().enabled)
        elgatoSoftwareRunning = streamDeck::isElgatoSoftwareRunning();
    updateStatus();
    refreshPreview();
    // Started after one immediate refresh, so the page does not show old data for the first half
    // second.
    refreshTimer.start();
}

void StreamDeckSettingsPage::hideEvent(QHideEvent* event)
{
    // A hidden page needs no preview, so the regular rendering of its key images ends here.
    refreshTimer.stop();
    QWidget::hideEvent(event);
}

void StreamDeckSettingsPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Qt delivers this event when a translator is installed or removed; retranslate then sets the
    // texts again without touching config.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

} // namespace plovis
