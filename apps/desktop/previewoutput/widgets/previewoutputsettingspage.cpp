/*
 * Builds the preview output page from the stored settings and the screens present at that moment,
 * then keeps file, controller and widgets in step. A toggled box calls save, which rebuilds the
 * screen list from the rows, writes it and hands the result to the controller. The NDI destination
 * is not written here; the page only reads the registry to decide what is usable and what the
 * status line says. A timer and the registry's change signal refresh the NDI part, and a language
 * change sets the texts again.
 */
#include "previewoutput/widgets/previewoutputsettingspage.h"

#include "app/widgets/settingsstylesheet.h"
#include "app/widgets/uimetrics.h"
#include "multioutput/ndioutputregistry.h"
#include "multioutput/widgets/ndidestinationcombo.h"
#include "multioutput/widgets/screendisplayname.h"
#include "networkvideo/networkvideoaddon.h"
#include "networkvideo/previewndistate.h"
#include "previewoutput/widgets/previewoutputcontroller.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace plovis {

namespace {

constexpr int kPreviewSource = 1;  // the preview's place in the NDI output registry
constexpr int kStatusIntervalMs = 500;

QLabel* noteLabel(const char* textId, QWidget* parent)
{
    auto* label = new QLabel(qtTrId(textId), parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setSettingsRole(label, "status");
    return label;
}

} // namespace

// The order matters: widgets are created first, stored values are put into them next, and each box
// is connected to save only after that. Connecting earlier would make restoring a tick write a
// half-built page back to the file.
PreviewOutputSettingsPage::PreviewOutputSettingsPage(PreviewOutputController* controller_, QWidget* parent)
    : QWidget(parent)
    , controller(controller_)
{
    setObjectName(QStringLiteral("previewOutputSettingsPage"));
    setSettingsRole(this, "page");
    auto* layout = new QVBoxLayout(this);

    titleLabel = new QLabel(qtTrId("settings.navigation.preview_output"), this);
    titleLabel->setTextFormat(Qt::PlainText);
    setSettingsRole(titleLabel, "pageTitle");
    layout->addWidget(titleLabel);
    descriptionLabel = new QLabel(qtTrId("settings.preview_output.description"), this);
    descriptionLabel->setTextFormat(Qt::PlainText);
    descriptionLabel->setWordWrap(true);
    setSettingsRole(descriptionLabel, "description");
    layout->addWidget(descriptionLabel);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    const PreviewOutputSettings stored = PreviewOutputSettings::load();
    // Taken once, so a screen that becomes occupied while the page is open keeps its box enabled.
    // Without a controller no screen counts as in use.
    const QStringList occupied = controller ? controller->occupiedScreenNames() : QStringList();

    QGroupBox* screensCard = applySettingsTitle(content, "settings.preview_output.screens");
    QVBoxLayout* screensLayout = settingsCardLayout(screensCard);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(uiScaled(24));
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size(); ++i) {
        QScreen* screen = screens.at(i);
        const bool inUse = occupied.contains(screen->name());
        PreviewScreenRow row;
        row.screenName = screen->name();
        // Kept as a QPointer because a screen can be unplugged while the page is open; retranslate
        // then falls back on the last display name stored in the row.
        row.screen = screen;
        row.screenText = displayName(screen);
        row.inUse = inUse;
        row.screenBox = new QCheckBox(screensCard);
        row.screenBox->setObjectName(QStringLiteral("previewOutputScreen%1").arg(i));
        row.guidesBox = new QCheckBox(qtTrId("settings.preview_output.guides"), screensCard);
        row.guidesBox->setObjectName(QStringLiteral("previewOutputScreenGuides%1").arg(i));
        // There is no early exit, so with duplicate entries the last one decides the guides box:
        // stored with guides on and then off, the box ends up unticked. The next save writes a
        // single entry for that screen.
        for (const PreviewOutputScreen& entry : stored.screens) {
            if (entry.screen == row.screenName) {
                row.screenBox->setChecked(true);
                row.guidesBox->setChecked(entry.guides);
            }
        }
        // A screen in use is locked but keeps its stored tick. Since save looks at the tick and
        // not at the enabled state, the choice survives until the screen is free again.
        row.screenBox->setEnabled(!inUse);
        row.guidesBox->setEnabled(!inUse && row.screenBox->isChecked());
        grid->addWidget(row.screenBox, i, 0);
        grid->addWidget(row.guidesBox, i, 1);
        // The row is a local that is copied into screenRows at the end of the pass, so the lambda
        // captures the widget pointer and not the row.
        QCheckBox* guidesBox = row.guidesBox;
        // Unticking a screen disables its guides box without clearing it. The entry leaves the
        // file, but ticking the screen again on the same page brings back the same guides choice.
        connect(row.screenBox, &QCheckBox::toggled, this, [this, guidesBox](bool checked) {
            guidesBox->setEnabled(checked);
            save();
        });
        connect(row.guidesBox, &QCheckBox::toggled, this, [this] { save(); });
        screenRows.append(row);
    }
    // The empty third column takes the spare width, which keeps both boxes of a row together on
    // the left.
    grid->setColumnStretch(2, 1);
    screensLayout->addLayout(grid);
    screenNote = noteLabel("settings.preview_output.screen_note", screensCard);
    screensLayout->addWidget(screenNote);
    contentLayout->addWidget(screensCard);

    for (const PreviewOutputScreen& entry : stored.screens) {
        // A stored screen without a row has no box to represent it. It is remembered here, or the
        // first save would erase the choice for a monitor that is merely unplugged.
        const bool present = std::any_of(screenRows.cbegin(), screenRows.cend(),
                                         [&](const PreviewScreenRow& row) { return row.screenName == entry.screen; });
        if (!present)
            keptTargets.append(entry);
    }

    QGroupBox* ndiCard = applySettingsTitle(content, "settings.preview_output.ndi");
    QVBoxLayout* ndiLayout = settingsCardLayout(ndiCard);
    auto* form = new QFormLayout;
    destinationLabel = new QLabel(qtTrId("ndi_outputs.destination"), ndiCard);
    setSettingsRole(destinationLabel, "fieldLabel");
    destinationCombo = new NdiDestinationCombo(kPreviewSource, ndiCard);
    destinationLabel->setBuddy(destinationCombo);
    form->addRow(destinationLabel, destinationCombo);
    ndiLayout->addLayout(form);
    managedNote = noteLabel("ndi_outputs.managed_note", ndiCard);
    ndiLayout->addWidget(managedNote);
    ndiGuidesBox = new QCheckBox(qtTrId("settings.preview_output.guides"), ndiCard);
    ndiGuidesBox->setObjectName(QStringLiteral("previewOutputNdiGuides"));
    ndiGuidesBox->setChecked(stored.ndiGuides);
    ndiLayout->addWidget(ndiGuidesBox);
    ndiStatusLabel = new QLabel(ndiCard);
    ndiStatusLabel->setObjectName(QStringLiteral("previewOutputNdiStatus"));
    ndiStatusLabel->setTextFormat(Qt::PlainText);
    ndiStatusLabel->setWordWrap(true);
    setSettingsRole(ndiStatusLabel, "status");
    ndiLayout->addWidget(ndiStatusLabel);
    contentLayout->addWidget(ndiCard);
    contentLayout->addStretch();

    // Must be set before retranslate, whose last step builds the status line from it. The timer
    // goes on using this value while the page is open.
    addonInstalled = isNetworkVideoAddonInstalled();
    retranslate();
    updateNdiAvailability(addonInstalled);
    // Registry changes only recheck which controls are usable; the status line follows at the next
    // timer tick, at most about half a second later.
    connect(NdiOutputsNotifier::instance(), &NdiOutputsNotifier::changed, this,
            [this] { updateNdiAvailability(addonInstalled); });
    connect(ndiGuidesBox, &QCheckBox::toggled, this, [this] { save(); });

    auto* timer = new QTimer(this);
    timer->setInterval(kStatusIntervalMs);
    connect(timer, &QTimer::timeout, this, [this] { updateNdiStatus(addonInstalled); });
    timer->start();
    updateNdiStatus(addonInstalled);
}

PreviewOutputSettingsPage::~PreviewOutputSettingsPage() = default;

// The language can change while the settings dialog is open (its Language page): every text of
// the page follows, not only the title the dialog sets.
void PreviewOutputSettingsPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

// Also gives the screen boxes their first text, as the constructor creates them without one. It
// dereferences the labels, the boxes and the destination combo, so it may run only once all of
// them exist.
void PreviewOutputSettingsPage::retranslate()
{
    titleLabel->setText(qtTrId("settings.navigation.preview_output"));
    descriptionLabel->setText(qtTrId("settings.preview_output.description"));
    for (PreviewScreenRow& row : screenRows) {
        // The display name holds translated words too ("Display 2", "[Main]").
        if (row.screen)
            row.screenText = displayName(row.screen);
        // The suffix is appended with no separator, so the translated text has to bring its own
        // leading space.
        row.screenBox->setText(row.inUse ? row.screenText + qtTrId("settings.preview_output.screen_in_use")
                                         : row.screenText);
        row.guidesBox->setText(qtTrId("settings.preview_output.guides"));
    }
    screenNote->setText(qtTrId("settings.preview_output.screen_note"));
    destinationLabel->setText(qtTrId("ndi_outputs.destination"));
    managedNote->setText(qtTrId("ndi_outputs.managed_note"));
    ndiGuidesBox->setText(qtTrId("settings.preview_output.guides"));
    updateNdiStatus(addonInstalled);
}

// The guides box follows the registry's enabled flag in both directions. The destination combo is
// only ever switched off here, when the add-on is absent.
void PreviewOutputSettingsPage::updateNdiAvailability(bool addonInstalled)
{
    ndiGuidesBox->setEnabled(addonInstalled && loadNdiOutputs().enabled);
    if (!addonInstalled)
        destinationCombo->setEnabled(false);
}

// Ticked rows come first in row order and the absent screens after them: stored as A, B, C with B
// unplugged, the list becomes A, C, B if the rows run A, C.
void PreviewOutputSettingsPage::save()
{
    QList<PreviewOutputScreen> targets;
    for (const PreviewScreenRow& row : std::as_const(screenRows)) {
        if (row.screenBox->isChecked())
            targets.append({row.screenName, row.guidesBox->isChecked()});
    }
    targets += keptTargets;
    // Loaded afresh because the NDI enabled flag and name may have changed since the page was
    // built, and the controller receives the complete settings below.
    PreviewOutputSettings settings = PreviewOutputSettings::load();
    settings.screens = targets;
    settings.ndiGuides = ndiGuidesBox->isChecked();
    settings.save();
    // The choices are on their way to the file already, so a controller that is gone only means
    // that nothing is applied now.
    if (controller)
        controller->applySettings(settings);
    updateNdiStatus(isNetworkVideoAddonInstalled());
}

// The first obstacle wins: no add-on, then output disabled, then no destination chosen. Only past
// these three is the sender's own state asked for.
void PreviewOutputSettingsPage::updateNdiStatus(bool addonInstalled)
{
    QString text;
    if (!addonInstalled) {
        text = qtTrId("settings.preview_output.ndi_no_addon");
    } else if (!loadNdiOutputs().enabled) {
        text = qtTrId("network_video.output_disabled");
    } else if (destinationCombo->currentData().toString().isEmpty()) {
        text = qtTrId("settings.preview_output.ndi_off");
    } else {
        // One copy serves all branches, so the name and the frame count shown belong together. An
        // error is shown even if the sender is still active.
        const PreviewNdiStatus status = previewNdiStatus();
        if (!status.lastError.isEmpty())
            text = qtTrId("settings.preview_output.ndi_error").arg(status.lastError);
        else if (status.active)
            text = qtTrId("settings.preview_output.ndi_running").arg(status.publishedName, QString::number(status.framesSent));
        else
            text = qtTrId("settings.preview_output.ndi_starting");
    }
    // Runs every 500 ms, so an unchanged text is left alone to spare the label a needless update.
    if (ndiStatusLabel->text() != text)
        ndiStatusLabel->setText(text);
}

} // namespace plovis
