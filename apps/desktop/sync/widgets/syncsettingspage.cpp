/*
 * Fills a settings form from the stored sync settings, checks and saves what the operator entered,
 * and stores the link's key separately. The constructor creates the controls without most of their
 * texts, connects them, then loads the values through reload() and the texts through
 * retranslateUi(), which runs again on each language change. apply() builds a new settings object
 * from the controls and saves it only once its checks have passed. setPassPhrase() hands the slow
 * derivation to a pool thread and comes back through the event loop to finishSetPassPhrase();
 * storingKey_ and the wait cursor are held for exactly that span. Both paths reach the key store
 * through keyProtector(), so a protector set for tests replaces it everywhere at once.
 */
#include "sync/widgets/syncsettingspage.h"

#include "app/widgets/settingsstylesheet.h"
#include "app/widgets/uimetrics.h"
#include "sync/synckeys.h"
#include "sync/synckeystore.h"
#include "sync/syncpath.h"
#include "sync/syncsettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

using plovis::sync::SyncKeyProtector;
using plovis::sync::SyncRole;
using plovis::sync::SyncSecret;
using plovis::sync::SyncSettings;

namespace {

// Returns a reference to the function's static pointer, so the test setter assigns through the
// same call that keyProtector() reads. It is shared by all pages of the process, not held per
// page.
SyncKeyProtector*& keyProtectorForTests()
{
    static SyncKeyProtector* protector = nullptr;
    return protector;
}

// Same pattern as the protector above: one process-wide slot, empty until a test fills it.
// setPassPhrase() copies it at the start of each Set.
std::function<SyncSecret(const QString&)>& keyDerivationForTests()
{
    static std::function<SyncSecret(const QString&)> derive;
    return derive;
}

// Chosen anew on each call, so a protector set or reset after the page was built takes effect at
// the next load or store.
SyncKeyProtector& keyProtector()
{
    SyncKeyProtector* protector = keyProtectorForTests();
    return protector ? *protector : plovis::sync::userSyncKeyProtector();
}

// Characters as the operator counts them: a surrogate pair is one.
qsizetype characterCount(const QString& text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Skips the second half of a pair so that the two units count once. A letter, an emoji and
        // a letter are 4 units in the QString and give 3. The bound check comes before at(i + 1),
        // and a lone surrogate still counts as one character.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        ++count;
    }
    return count;
}

} // namespace

SyncSettingsPage::SyncSettingsPage(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("syncSettingsPage"));
    setSettingsRole(this, "page");
    // Must come first: the connections, reload() and retranslateUi() below all use the control
    // pointers it sets.
    buildControls();

    connect(enabled_, &QCheckBox::toggled, this, &SyncSettingsPage::updateEnabling);
    connect(autoSwitcher_, &QCheckBox::toggled, this, &SyncSettingsPage::updateEnabling);
    connect(apply_, &QPushButton::clicked, this, &SyncSettingsPage::apply);
    connect(setPassPhrase_, &QPushButton::clicked, this, &SyncSettingsPage::setPassPhrase);
    connect(browse_, &QPushButton::clicked, this, &SyncSettingsPage::chooseFolder);
    liveStatusTimer_ = new QTimer(this);
    liveStatusTimer_->setInterval(kLiveStatusPeriodMs);
    connect(liveStatusTimer_, &QTimer::timeout, this, &SyncSettingsPage::refreshLiveStatus);
    // Runs for the page's whole life; refreshLiveStatus() itself skips the ticks while the page is
    // hidden.
    liveStatusTimer_->start();

    reload();
    retranslateUi();
}

// Override cursors form an application-wide stack. finishSetPassPhrase() normally takes off the
// one pushed by setPassPhrase(), but it is not called for a destroyed page, so the wait cursor
// would otherwise stay on the whole application.
SyncSettingsPage::~SyncSettingsPage()
{
    // The pending Set still stores its key; only the cursor is this page's to give back.
    if (storingKey_)
        QApplication::restoreOverrideCursor();
}

// Texts that depend on the language are left out here and set by retranslateUi(). The order of the
// addRow calls matters, because rowLabels_ is matched by position with the text ids there.
void SyncSettingsPage::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(uiScaled(8));
    title_ = settingsRoleLabel(this, "pageTitle", false);
    layout->addWidget(title_);
    description_ = settingsRoleLabel(this, "description", true);
    layout->addWidget(description_);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Without a fields layout the buddy widget is itself the row's field; with one, the buddy is
    // the widget inside it that the label belongs to. Check box rows bypass this helper, as they
    // carry their own text and need no label.
    const auto addRow = [&](QWidget* buddy, QLayout* fields) {
        QLabel* label = settingsRoleLabel(this, nullptr, false);
        label->setBuddy(buddy);
        rowLabels_.append(label);
        if (fields)
            form->addRow(label, fields);
        else
            form->addRow(label, buddy);
    };
    // QSpinBox clamps to its range, so apply() can take these values without checking them again.
    const auto spinBox = [this](const char* name, int lowest, int highest) {
        auto* box = new QSpinBox(this);
        box->setObjectName(QLatin1String(name));
        box->setRange(lowest, highest);
        return box;
    };

    enabled_ = new QCheckBox(this);
    enabled_->setObjectName(QStringLiteral("syncEnabled"));
    form->addRow(enabled_);

    role_ = new QComboBox(this);
    role_->setObjectName(QStringLiteral("syncRole"));
    // Added empty to fix the positions: index 0 is primary and 1 is secondary. reload(),
    // retranslateUi() and apply() all rely on these indexes.
    role_->addItem(QString(), 0);
    role_->addItem(QString(), 1);
    addRow(role_, nullptr);

    peerHost_ = new QLineEdit(this);
    peerHost_->setObjectName(QStringLiteral("syncPeerHost"));
    peerHost_->setPlaceholderText(QStringLiteral("192.168.1.20"));
    addRow(peerHost_, nullptr);

    auto* portRow = new QHBoxLayout;
    port_ = spinBox("syncPort", plovis::sync::kMinSyncPort, plovis::sync::kMaxSyncPort);
    portRow->addWidget(port_);
    // The link takes three ports from the one entered; a firewall must let all of them through.
    portHint_ = settingsRoleLabel(this, nullptr, false);
    portHint_->setObjectName(QStringLiteral("syncPortHint"));
    portHint_->setTextFormat(Qt::PlainText);
    portRow->addWidget(portHint_, 1);
    addRow(port_, portRow);
    connect(port_, &QSpinBox::valueChanged, this, &SyncSettingsPage::refreshPortHint);

    auto* passPhraseRow = new QHBoxLayout;
    passPhrase_ = new QLineEdit(this);
    passPhrase_->setObjectName(QStringLiteral("syncPassphrase"));
    passPhrase_->setEchoMode(QLineEdit::Password);
    passPhraseRow->addWidget(passPhrase_, 1);
    setPassPhrase_ = new QPushButton(this);
    setPassPhrase_->setObjectName(QStringLiteral("syncSetPassphrase"));
    passPhraseRow->addWidget(setPassPhrase_);
    keyFingerprint_ = settingsRoleLabel(this, nullptr, false);
    keyFingerprint_->setObjectName(QStringLiteral("syncKeyFingerprint"));
    passPhraseRow->addWidget(keyFingerprint_);
    addRow(passPhrase_, passPhraseRow);

    auto* folderRow = new QHBoxLayout;
    syncRoot_ = new QLineEdit(this);
    syncRoot_->setObjectName(QStringLiteral("syncRoot"));
    folderRow->addWidget(syncRoot_, 1);
    browse_ = new QPushButton(this);
    folderRow->addWidget(browse_);
    addRow(syncRoot_, folderRow);

    autoSwitcher_ = new QCheckBox(this);
    autoSwitcher_->setObjectName(QStringLiteral("syncAutoSwitcher"));
    form->addRow(autoSwitcher_);

    auto* inputsRow = new QHBoxLayout;
    primaryInput_ = spinBox("syncPrimaryInput", 1, plovis::sync::kMaxSwitcherInput);
    inputsRow->addWidget(primaryInput_);
    secondaryInput_ = spinBox("syncSecondaryInput", 1, plovis::sync::kMaxSwitcherInput);
    inputsRow->addWidget(secondaryInput_);
    inputsRow->addStretch(1);
    addRow(primaryInput_, inputsRow);

    transferRate_ = spinBox("syncTransferRate", plovis::sync::kMinTransferRateMBps, plovis::sync::kMaxTransferRateMBps);
    transferRate_->setSuffix(QStringLiteral(" MB/s"));
    addRow(transferRate_, nullptr);

    transferDuringOnAir_ = new QCheckBox(this);
    transferDuringOnAir_->setObjectName(QStringLiteral("syncTransferDuringOnAir"));
    form->addRow(transferDuringOnAir_);
    layout->addLayout(form);

    auto* applyRow = new QHBoxLayout;
    apply_ = new QPushButton(this);
    apply_->setObjectName(QStringLiteral("syncApply"));
    applyRow->addWidget(apply_);
    applyRow->addStretch(1);
    layout->addLayout(applyRow);

    status_ = settingsRoleLabel(this, "status", true);
    layout->addWidget(status_);
    liveStatus_ = settingsRoleLabel(this, nullptr, true);
    liveStatus_->setObjectName(QStringLiteral("syncLiveStatus"));
    liveStatus_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(liveStatus_);
    layout->addStretch(1);
}

void SyncSettingsPage::refreshPortHint()
{
    // Each arg() fills the lowest numbered marker still left, so the order of the calls matters.
    // An entered port of 5000 gives 5000, 5001 and 5002.
    const int port = port_->value();
    portHint_->setText(qtTrId("settings.sync.port_hint").arg(port).arg(port + 1).arg(port + 2));
}

void SyncSettingsPage::reload()
{
    const SyncSettings settings = plovis::sync::loadSyncSettings();
    // Filled quietly: the enabling rule runs once below, and nothing here may store.
    const auto fill = [](QWidget* widget, const auto& set) {
        // Signals are blocked only until this lambda returns, so edits by the operator after the
        // reload are noticed as usual.
        const QSignalBlocker blocker(widget);
        set();
    };
    fill(enabled_, [&] { enabled_->setChecked(settings.enabled); });
    fill(role_, [&] { role_->setCurrentIndex(settings.role == SyncRole::Secondary ? 1 : 0); });
    fill(peerHost_, [&] { peerHost_->setText(settings.peerHost); });
    fill(port_, [&] { port_->setValue(settings.port); });
    // The blocked port box did not emit valueChanged, so the hint has to be brought up to date by
    // hand.
    refreshPortHint();
    fill(syncRoot_, [&] { syncRoot_->setText(QDir::toNativeSeparators(settings.syncRoot)); });
    fill(autoSwitcher_, [&] { autoSwitcher_->setChecked(settings.autoSwitcher); });
    fill(primaryInput_, [&] { primaryInput_->setValue(settings.primaryInput); });
    fill(secondaryInput_, [&] { secondaryInput_->setValue(settings.secondaryInput); });
    fill(transferRate_, [&] { transferRate_->setValue(settings.transferRateMBps); });
    fill(transferDuringOnAir_, [&] { transferDuringOnAir_->setChecked(settings.transferDuringOnAir); });
    refreshKeyDisplay();
    // Also needed because the toggled signals of both check boxes were blocked above.
    updateEnabling();
}

void SyncSettingsPage::setLiveStatusProvider(LiveStatusProvider provider)
{
    liveStatusProvider_ = std::move(provider);
    // Shows the text at once if the page is visible; otherwise the first timer tick after it is
    // shown does so.
    refreshLiveStatus();
}

void SyncSettingsPage::setFolderChooserForTests(std::function<QString(const QString&)> chooser)
{
    folderChooser_ = std::move(chooser);
}

void SyncSettingsPage::setKeyProtectorForTests(SyncKeyProtector* protector)
{
    keyProtectorForTests() = protector;
}

void SyncSettingsPage::setKeyDerivationForTests(std::function<SyncSecret(const QString&)> derive)
{
    keyDerivationForTests() = std::move(derive);
}

void SyncSettingsPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
}

void SyncSettingsPage::retranslateUi()
{
    title_->setText(qtTrId("settings.sync.title"));
    description_->setText(qtTrId("settings.sync.description"));
    enabled_->setText(qtTrId("settings.sync.enabled"));
    role_->setItemText(0, qtTrId("settings.sync.role.primary"));
    role_->setItemText(1, qtTrId("settings.sync.role.secondary"));
    // One id for each addRow call in buildControls(), in the same order. The loop below is bounded
    // by the number of labels, so a new row needs its id here at the matching place. QT_TRID_NOOP
    // only marks the ids for extraction; qtTrId() translates them.
    static const char* const rowTextIds[] = {
        QT_TRID_NOOP("settings.sync.role"),   QT_TRID_NOOP("settings.sync.peer"),
        QT_TRID_NOOP("settings.sync.port"),   QT_TRID_NOOP("settings.sync.passphrase"),
        QT_TRID_NOOP("settings.sync.root"),   QT_TRID_NOOP("settings.sync.switcher_inputs"),
        QT_TRID_NOOP("settings.sync.rate")};
    for (qsizetype row = 0; row < rowLabels_.size(); ++row)
        rowLabels_.at(row)->setText(qtTrId(rowTextIds[row]));
    refreshPortHint();
    passPhrase_->setPlaceholderText(qtTrId("settings.sync.passphrase_placeholder"));
    setPassPhrase_->setText(qtTrId("settings.sync.set_passphrase"));
    browse_->setText(qtTrId("settings.files.browse"));
    autoSwitcher_->setText(qtTrId("settings.sync.auto_switcher"));
    primaryInput_->setPrefix(qtTrId("settings.sync.primary_input_prefix"));
    secondaryInput_->setPrefix(qtTrId("settings.sync.secondary_input_prefix"));
    transferDuringOnAir_->setText(qtTrId("settings.sync.during_on_air"));
    apply_->setText(qtTrId("common.apply"));
    // A text from the provider is not overwritten here; the next refresh asks the provider again.
    if (!liveStatusFromProvider_)
        liveStatus_->setText(qtTrId("sync.status.disabled"));
    // Its text is translated too, and is rebuilt from the stored key rather than from what the
    // label shows.
    refreshKeyDisplay();
}

void SyncSettingsPage::updateEnabling()
{
    const bool on = enabled_->isChecked();
    // The list type is spelled out because the pointers have different widget types and none could
    // be deduced. The enabling check box and Apply are left out, so that switching the link off
    // can still be stored.
    for (QWidget* field : std::initializer_list<QWidget*>{role_, peerHost_, port_, passPhrase_, syncRoot_, browse_,
                                                          autoSwitcher_, transferRate_, transferDuringOnAir_})
        field->setEnabled(on);
    // One Set at a time: the button waits for the key being derived.
    setPassPhrase_->setEnabled(on && !storingKey_);
    // The inputs need both boxes checked: with the link off they stay disabled even if the
    // switcher box is checked.
    primaryInput_->setEnabled(on && autoSwitcher_->isChecked());
    secondaryInput_->setEnabled(on && autoSwitcher_->isChecked());
}

void SyncSettingsPage::refreshKeyDisplay()
{
    // Read back from the store each time, so after a failed Set the label shows what is really
    // stored, not what was typed.
    const QString fingerprint = plovis::sync::syncKeyFingerprint(plovis::sync::loadSyncKey(keyProtector()));
    keyFingerprint_->setText(fingerprint.isEmpty() ? qtTrId("settings.sync.no_key")
                                                   : qtTrId("settings.sync.key_fingerprint").arg(fingerprint));
}

void SyncSettingsPage::refreshLiveStatus()
{
    if (!liveStatusProvider_ || !isVisible())
        return;
    const QString text = liveStatusProvider_();
    // From here on retranslateUi() leaves the line alone.
    liveStatusFromProvider_ = true;
    if (liveStatus_->text() != text)
        liveStatus_->setText(text);
}

void SyncSettingsPage::showStatus(const char* textId, bool error)
{
    // Set before the role is applied again below, since the style is evaluated at that point.
    status_->setProperty("error", error);
    status_->setText(qtTrId(textId));
    setSettingsRole(status_, "status"); // re-polished, so the error style follows
}

// Stores a new key, or an empty one for an empty field. Every path that gets past the checks ends
// in finishSetPassPhrase(), unless the page is destroyed first.
void SyncSettingsPage::setPassPhrase()
{
    if (storingKey_)
        return;
    const QString passPhrase = passPhrase_->text();
    const qsizetype characters = characterCount(passPhrase);
    // Zero characters pass on purpose and lead to the branch that stores an empty key; 1 to 7 are
    // refused. Eight emoji are accepted as 8 characters, although they take 16 units. A refused
    // pass phrase stays in the field to be corrected.
    if (characters > 0 && characters < kMinPassPhraseCharacters) {
        showStatus(QT_TRID_NOOP("settings.sync.passphrase_short"), true);
        return;
    }
    // The cursor and the flag are set before the paths split, because finishSetPassPhrase() undoes
    // both for the empty field as well as for the worker.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    storingKey_ = true;
    // The field lets go of the pass phrase at once; the worker holds the one copy left.
    passPhrase_->clear();
    updateEnabling();
    if (passPhrase.isEmpty()) {
        finishSetPassPhrase(plovis::sync::storeSyncKey(SyncSecret(), keyProtector()));
        return;
    }

    // The derivation takes a tenth of a second or more: a pool thread does it, the GUI thread
    // stores the key (the settings file and the secret store belong to the GUI thread).
    QPointer<SyncSettingsPage> page(this);
    // Copied here on the GUI thread, so the worker never touches the static slot and a later
    // change of it does not affect this Set.
    std::function<SyncSecret(const QString&)> derive = keyDerivationForTests();
    if (!derive)
        derive = [](const QString& text) { return plovis::sync::deriveSyncKey(text); };
    SyncKeyProtector* protector = &keyProtector();
    QThreadPool::globalInstance()->start([page, protector, derive = std::move(derive), passPhrase] {
        // The shared pointer passes the key to the queued call without duplicating the secret, so
        // the clear() there empties the same object that the worker filled.
        auto key = std::make_shared<SyncSecret>(derive(passPhrase));
        // The receiver is the application, not the page: a call queued for the page would be
        // dropped with it and the key would not be stored. The queued connection moves the work to
        // the GUI thread's event loop.
        QMetaObject::invokeMethod(
            qApp,
            [page, protector, key] {
                // An empty result of the derivation counts as a failure and is not stored, so it
                // cannot replace an existing key. Only the empty field path stores an empty key.
                const bool stored = !key->isEmpty() && plovis::sync::storeSyncKey(*key, *protector);
                key->clear();
                // Checked on the GUI thread, where the page is also destroyed, so it cannot
                // disappear between this check and the call.
                if (page)
                    page->finishSetPassPhrase(stored);
            },
            Qt::QueuedConnection);
    });
}

void SyncSettingsPage::finishSetPassPhrase(bool stored)
{
    // Cleared before updateEnabling(), which would otherwise keep the Set button disabled, and
    // before the signal, so that listeners already see isStoringKey() as false.
    storingKey_ = false;
    QApplication::restoreOverrideCursor();
    refreshKeyDisplay();
    updateEnabling();
    if (stored)
        showStatus(QT_TRID_NOOP("settings.sync.passphrase_saved"), false);
    else
        showStatus(QT_TRID_NOOP("settings.sync.save_failed"), true);
    emit passPhraseStored(stored);
}

void SyncSettingsPage::chooseFolder()
{
    const QString shown = syncRoot_->text();
    const QString chosen = folderChooser_
                               ? folderChooser_(shown)
                               : QFileDialog::getExistingDirectory(this, QString(), shown, QFileDialog::ShowDirsOnly);
    // An empty result means the dialog was cancelled, and the field keeps its text. A chosen
    // folder only goes into the field; apply() is what stores it.
    if (!chosen.isEmpty())
        syncRoot_->setText(QDir::toNativeSeparators(chosen));
}

// Each failed check returns with a status message before anything is saved, so the stored settings
// change as a whole or not at all.
void SyncSettingsPage::apply()
{
    SyncSettings settings;
    settings.enabled = enabled_->isChecked();
    settings.role = role_->currentIndex() == 1 ? SyncRole::Secondary : SyncRole::Primary;
    settings.peerHost = peerHost_->text().trimmed();
    settings.port = port_->value();
    // Converted first, so that the checks and the cleaning below work on forward slashes whichever
    // way the path was typed.
    const QString folder = QDir::fromNativeSeparators(syncRoot_->text().trimmed());
    // This machine's own folder: absolute on this system (a resource path is no folder).
    if (!folder.isEmpty() && (!QDir::isAbsolutePath(folder) || folder.startsWith(u':'))) {
        showStatus(QT_TRID_NOOP("settings.sync.absolute_path"), true);
        return;
    }
    // An empty field is not an error; it selects the default media folder.
    settings.syncRoot = folder.isEmpty() ? plovis::sync::defaultSyncMediaFolder() : plovis::sync::cleanSyncPath(folder);
    settings.autoSwitcher = autoSwitcher_->isChecked();
    settings.primaryInput = primaryInput_->value();
    settings.secondaryInput = secondaryInput_->value();
    settings.transferRateMBps = transferRate_->value();
    settings.transferDuringOnAir = transferDuringOnAir_->isChecked();
    // Only an enabled link must be complete; with the link off, an empty address or a missing key
    // can be saved. The key is looked up in the store, so a pass phrase that was typed but not
    // confirmed with Set does not count.
    if (settings.enabled && (settings.peerHost.isEmpty() || plovis::sync::loadSyncKey(keyProtector()).isEmpty())) {
        showStatus(QT_TRID_NOOP("settings.sync.incomplete"), true);
        return;
    }
    if (!plovis::sync::saveSyncSettings(settings)) {
        showStatus(QT_TRID_NOOP("settings.sync.save_failed"), true);
        return;
    }
    showStatus(settings.enabled ? QT_TRID_NOOP("settings.sync.applied") : QT_TRID_NOOP("settings.sync.disabled"), false);
    // Emitted only after a successful save, so a listener that loads the settings now gets the new
    // ones.
    emit settingsApplied();
}
