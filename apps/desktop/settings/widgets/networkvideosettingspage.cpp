/*
 * Builds the NDI settings page and keeps it in step with two stores: the destination registry and
 * the ON AIR settings. A user action loads the stored values, changes a local copy and saves it; a
 * failed save sets storeFailed_, which updateStatus() shows. The registry's changed signal leads
 * back through followRegistry(), which refills the controls with their signals blocked so that a
 * refill never counts as a user action. updateControls() derives enabling from the registry and
 * the boxes, while a timer polls the sender state. The free functions check and prompt for
 * destination names.
 */
#include "settings/widgets/networkvideosettingspage.h"

#include "addons/widgets/addonruntimestatuswidget.h"
#include "app/widgets/nditrademarknotice.h"
#include "app/widgets/settingsstylesheet.h"
#include "app/widgets/uimetrics.h"
#include "multioutput/ndioutputregistry.h"
#include "multioutput/widgets/ndidestinationcombo.h"
#include "networkvideo/networkvideoaddon.h"
#include "networkvideo/ndisendername.h"
#include "networkvideo/networkvideosettings.h"
#include "networkvideo/previewndistate.h"
#include "networkvideo/programndistate.h"
#include "settings/widgets/settingscardparts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kMaxNameLength = 200;
// The order composite, fill, key, alpha is shared with variants_, with the arrays and indices in
// loadOutputSelection() and applySettings(), and with the sender states read in updateStatus().
// Reordering it here alone would put one variant's text on another's box and status line.
constexpr std::array<const char*, 4> kVariantTextIds{"output.on_air_composite", "output.on_air_fill", "output.on_air_key",
                                                     "output.on_air_alpha"};
constexpr std::array<const char*, 4> kVariantNames{"networkVideoCompositeEnabled", "networkVideoFillEnabled",
                                                   "networkVideoKeyEnabled", "networkVideoAlphaEnabled"};
// The suffixes the fill, key and alpha senders of a destination are published under.
const std::array<QLatin1String, 4> kSenderSuffixes{QLatin1String(""), QLatin1String(" Fill"), QLatin1String(" Key"),
                                                   QLatin1String(" Alpha")};

// A card of the page: Preferred across, Maximum down, so the cards stack at their own height.
QVBoxLayout* addCard(QVBoxLayout* layout, QWidget* parent, const char* textId)
{
    // The group box is titled by text id, and retranslate() sets such titles again through
    // retranslateSettingsTitles(). The size policy keeps a card from growing past its size hint,
    // so spare height goes to the stretch added after it.
    QGroupBox* card = applySettingsTitle(parent, textId);
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    QVBoxLayout* cardLayout = settingsCardLayout(card, 12);
    layout->addWidget(card, 0);
    layout->addStretch(0);
    return cardLayout;
}

// The status labels are set only when their text changes: a tick that changes nothing leaves
// them, and an operator's selection in them, alone.
void setTextIfChanged(QLabel* label, const QString& text)
{
    if (label->text() != text)
        label->setText(text);
}

QString senderState(const QString& error, bool sending)
{
    // An error wins over the sending flag, so a sender that reports both shows its error. One with
    // neither an error nor output counts as still starting.
    if (!error.isEmpty())
        return qtTrId("network_video.output_error") + QLatin1Char(' ') + error;
    return sending ? qtTrId("network_video.output_running") : qtTrId("network_video.output_starting");
}

} // namespace

QString ndiOutputUserTitle(const NdiOutputRegistry& registry, const QString& destinationId)
{
    // An empty id must stop here: it would compare equal to any source whose assigned id is empty,
    // and a missing selection would then look like a destination in use.
    if (destinationId.isEmpty())
        return QString();
    for (int source = 0; source < NdiOutputRegistry::kSourceCount; ++source) {
        if (registry.assigned[std::size_t(source)] == destinationId)
            return ndiSourceTitle(source);
    }
    return QString();
}

bool isAcceptableNdiOutputName(const NdiOutputRegistry& registry, const QString& name, const QString& excludedId)
{
    // An empty name is refused here as well, which lets promptNdiOutputName() use an empty result
    // to mean cancelled.
    if (name.isEmpty() || name.size() > kMaxNameLength || !isUsableNdiName(name))
        return false;
    for (const NdiOutputEntry& other : registry.entries) {
        if (other.id == excludedId)
            continue;
        // Each suffix is tried on both sides because either name may be the longer one. With
        // "Studio" in the list, "studio fill" is refused by the first comparison; with "Studio
        // Key" in the list, "Studio" is refused by the second. The empty suffix covers plain
        // equality.
        for (const QLatin1String& suffix : kSenderSuffixes) {
            if ((other.name + suffix).compare(name, Qt::CaseInsensitive) == 0
                || (name + suffix).compare(other.name, Qt::CaseInsensitive) == 0)
                return false;
        }
    }
    return true;
}

QString promptNdiOutputName(QWidget* parent, const NdiOutputRegistry& registry, const QString& initial,
                            const QString& excludedId)
{
    // Holds the last entry across rounds, so a refused name comes back for correction instead of
    // the initial one.
    QString text = initial;
    for (;;) {
        QInputDialog prompt(parent);
        prompt.setObjectName(QStringLiteral("ndiOutputNamePrompt"));
        prompt.setInputMode(QInputDialog::TextInput);
        prompt.setWindowTitle(qtTrId("ndi_outputs.list_group"));
        prompt.setLabelText(qtTrId("ndi_outputs.name_prompt"));
        prompt.setTextEchoMode(QLineEdit::Normal);
        prompt.setTextValue(text);
        if (prompt.exec() != QDialog::Accepted)
            return QString();
        // Trimming comes before the check, so the name that is tested is exactly the one returned.
        // Input of spaces alone becomes empty, is refused with the warning and does not pass for a
        // cancel.
        text = prompt.textValue().trimmed();
        if (isAcceptableNdiOutputName(registry, text, excludedId))
            return text;
        QMessageBox warning(QMessageBox::Warning, qtTrId("ndi_outputs.list_group"), qtTrId("ndi_outputs.name_invalid"),
                            QMessageBox::Ok, parent);
        warning.setObjectName(QStringLiteral("ndiOutputNameInvalid"));
        warning.setTextFormat(Qt::PlainText);
        warning.exec();
    }
}

NetworkVideoSettingsPage::NetworkVideoSettingsPage(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("networkVideoSettingsPage"));
    setSettingsRole(this, "page");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(uiScaled(8));
    auto* title = settingsRoleLabel(this, "pageTitle", false);
    title->setObjectName(QStringLiteral("settingsPageTitle"));
    title->setText(QStringLiteral("NDI®"));
    layout->addWidget(title);
    description_ = settingsRoleLabel(this, "description", true);
    layout->addWidget(description_);
    layout->addWidget(createNdiTrademarkNotice(this));

    auto* area = new QScrollArea(this);
    // The inner widget follows the width of the viewport, and only the cards scroll; the title,
    // description and trademark notice stay in the outer layout above them.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->viewport()->setAutoFillBackground(false);
    auto* inner = new QWidget(area);
    inner->setAutoFillBackground(false);
    auto* cards = new QVBoxLayout(inner);
    cards->setContentsMargins(0, 0, 0, 0);
    area->setWidget(inner);
    layout->addWidget(area, 1);

    QVBoxLayout* card = addCard(cards, inner, QT_TRID_NOOP("settings.group.ndi"));
    runtimeStatus_ = new plovis::AddonRuntimeStatusWidget(networkVideoAddonPath(), inner);
    card->addWidget(runtimeStatus_);
    enabled_ = new QCheckBox(inner);
    enabled_->setObjectName(QStringLiteral("networkVideoOutputEnabled"));
    card->addWidget(enabled_);
    enableNote_ = settingsRoleLabel(inner, "description", true);
    card->addWidget(enableNote_);

    card = addCard(cards, inner, QT_TRID_NOOP("ndi_outputs.list_group"));
    listNote_ = settingsRoleLabel(inner, "description", true);
    card->addWidget(listNote_);
    list_ = new QListWidget(inner);
    list_->setObjectName(QStringLiteral("ndiOutputList"));
    list_->setMinimumHeight(uiScaled(120));
    card->addWidget(list_);
    auto* buttons = new QHBoxLayout;
    // Adds to the buttons row in call order, so the three calls below also fix the order from left
    // to right.
    const auto addButton = [&](const char* name) {
        auto* button = new QPushButton(inner);
        button->setObjectName(QLatin1String(name));
        buttons->addWidget(button);
        return button;
    };
    add_ = addButton("ndiOutputAdd");
    rename_ = addButton("ndiOutputRename");
    remove_ = addButton("ndiOutputRemove");
    buttons->addStretch(1);
    card->addLayout(buttons);
    inUseHint_ = settingsRoleLabel(inner, "description", true);
    inUseHint_->setObjectName(QStringLiteral("ndiOutputInUseHint"));
    inUseHint_->hide();
    card->addWidget(inUseHint_);

    card = addCard(cards, inner, QT_TRID_NOOP("ndi_outputs.assign_group"));
    assignNote_ = settingsRoleLabel(inner, "description", true);
    card->addWidget(assignNote_);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(uiScaled(16));
    grid->setColumnStretch(2, 1);
    // The source number serves as grid row, array index and the combo's own source, so one row
    // always shows the label, destination and state of the same source.
    for (int source = 0; source < NdiOutputRegistry::kSourceCount; ++source) {
        sourceLabels_[std::size_t(source)] = settingsRoleLabel(inner, "fieldLabel", false);
        destinations_[std::size_t(source)] = new plovis::NdiDestinationCombo(source, inner);
        sourceStates_[std::size_t(source)] = settingsRoleLabel(inner, "status", true);
        sourceStates_[std::size_t(source)]->setObjectName(QStringLiteral("ndiSourceState%1").arg(source));
        grid->addWidget(sourceLabels_[std::size_t(source)], source, 0);
        grid->addWidget(destinations_[std::size_t(source)], source, 1);
        grid->addWidget(sourceStates_[std::size_t(source)], source, 2);
    }
    card->addLayout(grid);

    card = addCard(cards, inner, QT_TRID_NOOP("ndi_outputs.on_air_group"));
    outputsCaption_ = settingsRoleLabel(inner, "fieldLabel", false);
    card->addWidget(outputsCaption_);
    for (std::size_t kind = 0; kind < variants_.size(); ++kind) {
        variants_[kind] = new QCheckBox(inner);
        variants_[kind]->setObjectName(QLatin1String(kVariantNames[kind]));
        card->addWidget(variants_[kind]);
    }
    details_ = new QToolButton(inner);
    details_->setObjectName(QStringLiteral("networkVideoDetails"));
    details_->setCheckable(true);
    details_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    details_->setArrowType(Qt::RightArrow);
    card->addWidget(details_);
    detailsBox_ = new QWidget(inner);
    detailsBox_->setObjectName(QStringLiteral("networkVideoDetailsBox"));
    auto* form = new QFormLayout(detailsBox_);
    form->setContentsMargins(0, 0, 0, 0);
    fillFormatLabel_ = settingsRoleLabel(detailsBox_, "fieldLabel", false);
    fillFormat_ = new QComboBox(detailsBox_);
    fillFormat_->setObjectName(QStringLiteral("networkVideoFillFormat"));
    // The item order is part of the logic: loadOutputSelection() and applySettings() treat index 1
    // as premultiplied and index 0 as straight.
    fillFormat_->addItem(QStringLiteral("Straight"));
    fillFormat_->addItem(QStringLiteral("Premultiplied"));
    fillFormatLabel_->setBuddy(fillFormat_);
    form->addRow(fillFormatLabel_, fillFormat_);
    detailsBox_->hide();
    card->addWidget(detailsBox_);
    alphaHelp_ = settingsRoleLabel(inner, "description", true);
    alphaHelp_->setObjectName(QStringLiteral("networkVideoAlphaHelp"));
    card->addWidget(alphaHelp_);
    status_ = settingsRoleLabel(inner, "status", true);
    status_->setObjectName(QStringLiteral("networkVideoStatus"));
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    card->addWidget(status_);
    card->addStretch(1);

    // Loaded before anything is connected, so the first fill runs no change handler.
    reload();
    retranslate();

    connect(enabled_, &QCheckBox::toggled, this, &NetworkVideoSettingsPage::setOutputEnabled);
    connect(add_, &QPushButton::clicked, this, &NetworkVideoSettingsPage::addOutput);
    connect(rename_, &QPushButton::clicked, this, &NetworkVideoSettingsPage::renameOutput);
    connect(list_, &QListWidget::itemDoubleClicked, this, &NetworkVideoSettingsPage::renameOutput);
    connect(remove_, &QPushButton::clicked, this, &NetworkVideoSettingsPage::removeOutput);
    connect(list_, &QListWidget::currentRowChanged, this, &NetworkVideoSettingsPage::updateControls);
    // Saves made outside this page reach it through this signal too, so the controls do not depend
    // on which code changed the registry.
    connect(plovis::NdiOutputsNotifier::instance(), &plovis::NdiOutputsNotifier::changed, this,
            &NetworkVideoSettingsPage::followRegistry);
    // A combo reports a failed store through this callback, so the failure lands in the same
    // storeFailed_ flag and status line as the page's own. The combos are children of the page's
    // inner widget and do not outlive the captured pointer.
    for (plovis::NdiDestinationCombo* combo : destinations_)
        combo->onStoreFailed = [this] { noteFailedStore(); };
    for (QCheckBox* variant : variants_) {
        connect(variant, &QCheckBox::toggled, this, [this, variant](bool on) {
            if (applySettings())
                return;
            // The store was refused, so the box goes back to its earlier state. The blocker keeps
            // that from starting a second store attempt. applySettings() has already set the
            // enabling from the refused state, which is why updateControls() has to run again.
            const QSignalBlocker blocker(variant);
            variant->setChecked(!on);
            updateControls();
        });
    }
    connect(fillFormat_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (applySettings())
            return;
        const QSignalBlocker blocker(fillFormat_);
        // With two items the earlier index is simply the other one: a refused change to 1 returns
        // to 0, and the reverse. No control's enabling depends on the index, so updateControls()
        // is not needed here.
        fillFormat_->setCurrentIndex(index == 1 ? 0 : 1);
    });
    connect(details_, &QToolButton::toggled, this, [this](bool on) {
        detailsBox_->setVisible(on);
        details_->setArrowType(on ? Qt::DownArrow : Qt::RightArrow);
    });
    statusTimer_.setInterval(500);
    connect(&statusTimer_, &QTimer::timeout, this, &NetworkVideoSettingsPage::updateStatus);
    statusTimer_.start();
}

NetworkVideoSettingsPage::~NetworkVideoSettingsPage() = default;

void NetworkVideoSettingsPage::reload()
{
    // The list comes first because loadOutputSelection() ends in updateControls(), which reads the
    // selected destination. refreshOutputList() blocks the list's signals, so its own selection
    // change would not update the buttons.
    refreshOutputList();
    {
        const QSignalBlocker blocker(enabled_);
        enabled_->setChecked(loadNdiOutputs().enabled);
    }
    for (plovis::NdiDestinationCombo* combo : destinations_)
        combo->refreshItems();
    loadOutputSelection();
}

void NetworkVideoSettingsPage::followRegistry()
{
    {
        // Blocked so that following a stored value does not call setOutputEnabled(), the handler
        // for a click by the user.
        const QSignalBlocker blocker(enabled_);
        enabled_->setChecked(loadNdiOutputs().enabled);
    }
    refreshOutputList();
    loadOutputSelection();
    updateStatus();
}

QString NetworkVideoSettingsPage::selectedOutputId() const
{
    // The list has no current item while it is empty, so callers must expect an empty id. The id
    // comes from the item's data because the visible text may also carry the title of the source
    // using it.
    const QListWidgetItem* item = list_->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

void NetworkVideoSettingsPage::refreshOutputList()
{
    const NdiOutputRegistry registry = loadNdiOutputs();
    // Read before clear() drops the items. The selection is remembered by id, so it survives a
    // rename and a change in the order of the entries.
    const QString remembered = selectedOutputId();
    const QSignalBlocker blocker(list_);
    list_->clear();
    for (const NdiOutputEntry& entry : registry.entries) {
        QString text = entry.name;
        for (int source = 0; source < NdiOutputRegistry::kSourceCount; ++source) {
            // Multi-argument arg(): a name holding "%2" stays as it is.
            if (registry.assigned[std::size_t(source)] == entry.id)
                text = qtTrId("ndi_outputs.used_by").arg(entry.name, ndiSourceTitle(source));
        }
        auto* item = new QListWidgetItem(text, list_);
        item->setData(Qt::UserRole, entry.id);
        if (entry.id == remembered)
            list_->setCurrentItem(item);
    }
    // Reached with no current item when nothing was selected before or the remembered destination
    // is gone. The first row is then taken, so rename and remove have a target whenever the list
    // is not empty.
    if (!list_->currentItem() && list_->count() > 0)
        list_->setCurrentRow(0);
}

void NetworkVideoSettingsPage::loadOutputSelection()
{
    const NetworkVideoSettings settings = readNetworkVideoSettings();
    const std::array<bool, 4> on{settings.composite, settings.fill, settings.key, settings.alpha};
    for (std::size_t kind = 0; kind < variants_.size(); ++kind) {
        // Without the blocker each setChecked() that changes a box would run applySettings() and
        // store a mix of loaded and old states. Loading composite off and fill on, for example,
        // would write composite off while fill still had its old value.
        const QSignalBlocker blocker(variants_[kind]);
        variants_[kind]->setChecked(on[kind]);
    }
    const QSignalBlocker blocker(fillFormat_);
    fillFormat_->setCurrentIndex(settings.fillPremultiplied ? 1 : 0);
    updateControls();
}

bool NetworkVideoSettingsPage::applySettings()
{
    const NdiOutputRegistry registry = loadNdiOutputs();
    NetworkVideoSettings settings;
    // Only source 0, the ON AIR picture, feeds these settings. Whether it is enabled follows from
    // the effective name, while the stored name is the plain assignment. Both are read from the
    // stored registry, so a registry change must be saved before this method runs.
    settings.enabled = !registry.effectiveAssignedName(0).isEmpty();
    settings.name = registry.assignedName(0);
    settings.composite = variants_[0]->isChecked();
    settings.fill = variants_[1]->isChecked();
    settings.key = variants_[2]->isChecked();
    settings.alpha = variants_[3]->isChecked();
    settings.fillPremultiplied = fillFormat_->currentIndex() == 1;
    const bool stored = writeNetworkVideoSettings(settings);
    // Set before updateStatus() so the status line shows the result of this very attempt; a
    // success also clears the mark left by an earlier failure.
    storeFailed_ = !stored;
    updateControls();
    updateStatus();
    return stored;
}

void NetworkVideoSettingsPage::setOutputEnabled(bool enabled)
{
    NdiOutputRegistry registry = loadNdiOutputs();
    // Nothing is written when the registry already holds this value. Otherwise the whole registry
    // is loaded and saved again with just the switch changed, which keeps the entries and
    // assignments.
    if (registry.enabled == enabled)
        return;
    registry.enabled = enabled;
    if (!saveNdiOutputs(registry)) {
        noteFailedStore();
        const QSignalBlocker blocker(enabled_);
        // Puts the box back to the value still stored. The blocker keeps this from calling the
        // method again.
        enabled_->setChecked(!enabled);
        return;
    }
    // The ON AIR settings hold an enabled value derived from the registry, so they are written
    // after it. applySettings() loads the registry again and would still see the old switch if it
    // ran first.
    applySettings();
}

void NetworkVideoSettingsPage::noteFailedStore()
{
    storeFailed_ = true;
    updateControls();
    updateStatus();
}

void NetworkVideoSettingsPage::addOutput()
{
    NdiOutputRegistry registry = loadNdiOutputs();
    // The suggestion comes from uniqueNdiOutputName(). The empty last argument leaves no entry out
    // of the name check, as a new destination has no id yet.
    const QString name =
        promptNdiOutputName(this, registry, uniqueNdiOutputName(registry, QStringLiteral("Orvane-NDI")), QString());
    if (name.isEmpty())
        return;
    const QString id = registry.addOutput(name);
    if (!saveNdiOutputs(registry)) {
        noteFailedStore();
        return;
    }
    storeFailed_ = false;
    // Selects the new destination by its id. The row is there once followRegistry() has refilled
    // the list after the save; if no row matches, the selection stays as it is.
    for (int row = 0; row < list_->count(); ++row) {
        if (list_->item(row)->data(Qt::UserRole).toString() == id)
            list_->setCurrentRow(row);
    }
    updateStatus();
}

void NetworkVideoSettingsPage::renameOutput()
{
    NdiOutputRegistry registry = loadNdiOutputs();
    const QString id = selectedOutputId();
    // Ends the method when nothing is selected or the id is no longer in the stored registry.
    const std::optional<NdiOutputEntry> entry = registry.findById(id);
    if (!entry)
        return;
    // The entry's own id is left out of the check; otherwise its current name would conflict with
    // any change of letter case.
    const QString name = promptNdiOutputName(this, registry, entry->name, id);
    // A change of letter case alone is a rename.
    if (name.isEmpty() || name == entry->name)
        return;
    // The entry found above is a copy, so the new name has to be written into the registry's own
    // list. The id stays the same, and with it the source assignments that refer to it.
    for (NdiOutputEntry& output : registry.entries) {
        if (output.id == id)
            output.name = name;
    }
    storeDestinations(registry);
}

void NetworkVideoSettingsPage::removeOutput()
{
    NdiOutputRegistry registry = loadNdiOutputs();
    const QString id = selectedOutputId();
    // Refused while a source sends to it: the button is off then and the hint names the source.
    if (!registry.findById(id) || !ndiOutputUserTitle(registry, id).isEmpty())
        return;
    registry.removeOutput(id);
    storeDestinations(registry);
}

void NetworkVideoSettingsPage::storeDestinations(const NdiOutputRegistry& registry)
{
    // The change exists only in the caller's copy until this succeeds, so a failure leaves the
    // store and the list as they were. The list is not refilled here; that is left to
    // followRegistry().
    if (!saveNdiOutputs(registry)) {
        noteFailedStore();
        return;
    }
    storeFailed_ = false;
    updateStatus();
}

void NetworkVideoSettingsPage::updateControls()
{
    const NdiOutputRegistry registry = loadNdiOutputs();
    // Uses the effective name rather than the assignment alone, the same test by which
    // applySettings() stores the ON AIR output as enabled.
    const bool onAir = !registry.effectiveAssignedName(0).isEmpty();
    const QString selected = selectedOutputId();
    const QString usedBy = ndiOutputUserTitle(registry, selected);
    list_->setEnabled(registry.enabled);
    add_->setEnabled(registry.enabled);
    rename_->setEnabled(registry.enabled && !selected.isEmpty());
    // The same condition that removeOutput() checks again on a freshly loaded registry. A
    // destination in use has to be unassigned before it can be removed.
    remove_->setEnabled(registry.enabled && !selected.isEmpty() && usedBy.isEmpty());
    if (!usedBy.isEmpty())
        inUseHint_->setText(qtTrId("ndi_outputs.remove_in_use").arg(usedBy));
    inUseHint_->setVisible(!usedBy.isEmpty());

    // With only fill ticked the count is 1 and its box is locked; ticking key makes it 2 and frees
    // both. At least one variant thus stays on through clicks.
    int checked = 0;
    for (const QCheckBox* variant : variants_)
        checked += variant->isChecked() ? 1 : 0;
    // The last variant on cannot be switched off.
    for (QCheckBox* variant : variants_)
        variant->setEnabled(onAir && !(variant->isChecked() && checked == 1));
    outputsCaption_->setEnabled(onAir);
    const bool fill = variants_[1]->isChecked();
    fillFormat_->setEnabled(onAir && fill);
    fillFormatLabel_->setEnabled(onAir && fill);
    // The help text concerns fill, key and alpha, so it is hidden while composite is the only
    // variant on.
    alphaHelp_->setVisible(onAir && (fill || variants_[2]->isChecked() || variants_[3]->isChecked()));
}

void NetworkVideoSettingsPage::updateSourceStates(const NdiOutputRegistry& registry, const ProgramNdiStatus& program)
{
    for (int source = 0; source < NdiOutputRegistry::kSourceCount; ++source) {
        QString text;
        // The order matters: the master switch hides everything else, then a missing assignment,
        // and only then is a live state shown. Sources 2 and 3 get a fixed text, with no sender
        // state looked up.
        if (!registry.enabled) {
            text = qtTrId("network_video.output_disabled");
        } else if (registry.assignedName(source).isEmpty()) {
            text = qtTrId("ndi_outputs.unassigned");
        } else if (source == 0) {
            text = senderState(program.status[0].error, program.status[0].sending);
        } else if (source == 1) {
            const PreviewNdiStatus preview = previewNdiStatus();
            text = senderState(preview.lastError, preview.active);
        } else {
            text = qtTrId("ndi_outputs.aux_state");
        }
        setTextIfChanged(sourceStates_[std::size_t(source)], text);
    }
}

void NetworkVideoSettingsPage::updateStatus()
{
    // One load and one snapshot serve the whole tick.
    const NdiOutputRegistry registry = loadNdiOutputs();
    const ProgramNdiStatus program = programNdiStatus();
    updateSourceStates(registry, program);
    QStringList lines;
    if (!registry.enabled) {
        lines << qtTrId("network_video.output_disabled");
    } else if (!registry.effectiveAssignedName(0).isEmpty()) {
        // One line for each ticked variant, with the sender state taken at the same index. The
        // published name is added only once the sender reports one.
        for (std::size_t kind = 0; kind < variants_.size(); ++kind) {
            if (!variants_[kind]->isChecked())
                continue;
            const NdiSenderStatus& sender = program.status[kind];
            QString line = qtTrId(kVariantTextIds[kind]) + QStringLiteral(": ") + senderState(sender.error, sender.sending);
            if (!sender.publishedName.isEmpty())
                line += QStringLiteral(" — ") + sender.publishedName;
            lines << line;
        }
        if (lines.isEmpty())
            lines << qtTrId("network_video.no_outputs");
    } else {
        lines << qtTrId("ndi_outputs.on_air_off");
    }
    // These two are added after any of the branches above, so a runtime error or a failed store
    // stays visible even while the output is off.
    if (!program.lastError.isEmpty())
        lines << program.lastError;
    if (storeFailed_)
        lines << qtTrId("ndi_outputs.save_failed");
    setTextIfChanged(status_, lines.join(QLatin1Char('\n')));
    // A changed property does not restyle the label by itself, hence the repolish. The comparison
    // spares that work on each tick; an unset property reads as false, which matches the initial
    // storeFailed_.
    if (status_->property("error").toBool() != storeFailed_) {
        status_->setProperty("error", storeFailed_);
        repolishSettingsWidget(status_);
    }
}

void NetworkVideoSettingsPage::retranslate()
{
    retranslateSettingsTitles(this);
    runtimeStatus_->updateStatusView();
    description_->setText(qtTrId("network_video.description"));
    enabled_->setText(qtTrId("network_video.enable_output"));
    enableNote_->setText(qtTrId("ndi_outputs.enable_note"));
    listNote_->setText(qtTrId("ndi_outputs.list_note"));
    assignNote_->setText(qtTrId("ndi_outputs.assign_note"));
    add_->setText(qtTrId("ndi_outputs.add"));
    rename_->setText(qtTrId("ndi_outputs.rename"));
    remove_->setText(qtTrId("ndi_outputs.remove"));
    updateControls();
    for (int source = 0; source < NdiOutputRegistry::kSourceCount; ++source) {
        sourceLabels_[std::size_t(source)]->setText(ndiSourceTitle(source));
        destinations_[std::size_t(source)]->setAccessibleName(ndiSourceTitle(source));
        // The combo's items are refilled as well, since setting the accessible name leaves their
        // texts alone.
        destinations_[std::size_t(source)]->refreshItems();
    }
    // Rows of destinations in use contain a translated source title, so the list is rebuilt; the
    // selection is kept by id.
    refreshOutputList();
    outputsCaption_->setText(qtTrId("network_video.outputs"));
    for (std::size_t kind = 0; kind < variants_.size(); ++kind)
        variants_[kind]->setText(qtTrId(kVariantTextIds[kind]));
    details_->setText(qtTrId("network_video.details"));
    fillFormatLabel_->setText(qtTrId("network_video.fill_format"));
    fillFormat_->setAccessibleName(qtTrId("network_video.fill_format"));
    alphaHelp_->setText(qtTrId("network_video.alpha_help"));
    // Run last so the source rows and the status line change language at once instead of at the
    // next timer tick.
    updateStatus();
}
