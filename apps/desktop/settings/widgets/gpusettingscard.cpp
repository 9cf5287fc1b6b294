/*
 * Shows and stores the GPU adapter, the software decoding switch and the playout priority. Data
 * reaches the widgets through refreshGpuSettings(), which runs at construction and after each
 * attempted write, so the controls show what the settings store holds rather than what was
 * clicked. The handlers go the other way: they write the choice, refresh the card and report a
 * failure in the error label. Adapter and decoding changes are compared with the startup
 * preferences to tell whether a restart is pending, while a stored priority is applied at once.
 */
#include "settings/widgets/gpusettingscard.h"

#include "app/settingsstore.h"
#include "app/widgets/settingsstylesheet.h"
#include "settings/widgets/settingscardparts.h"
#include "app/widgets/uimetrics.h"
#include "platform/performance/performancemode.h"
#include "video/gpuenvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QSettings>
#include <QVBoxLayout>

namespace {

// Returns the pointer by reference, so the setter can assign through it. Null means that
// changePlayoutPriority() uses the system's resources.
plovis::platform::ProcessResources*& testResources()
{
    static plovis::platform::ProcessResources* resources = nullptr;
    return resources;
}

// The last performance-mode summary in the UI language.
QString performanceStepsText(const QList<plovis::PerformanceStep>& steps)
{
    using Step = plovis::PerformanceStep;
    QStringList items;
    for (const Step& step : steps) {
        QString item;
        switch (step.kind) {
        case Step::Kind::Cpu:
            item = qtTrId(step.raised ? "settings.gpu.step.cpu_high" : "settings.gpu.step.cpu_normal");
            break;
        case Step::Kind::PowerThrottling:
            item = qtTrId("settings.gpu.step.power_throttling_off");
            break;
        case Step::Kind::Gpu:
            item = qtTrId(step.raised ? "settings.gpu.step.gpu_high" : "settings.gpu.step.gpu_normal");
            break;
        case Step::Kind::Memory:
            // A raised memory step has two texts: one for when the step was not available, and one
            // that quotes the amount kept in MiB.
            if (!step.raised)
                item = qtTrId("settings.gpu.step.memory_normal");
            else if (step.outcome == Step::Outcome::NotAvailable)
                item = qtTrId("settings.gpu.step.memory_resident");
            else
                item = qtTrId("settings.gpu.step.memory_kept").arg(step.keptMiB);
            break;
        }
        // The outcome wraps the text chosen above instead of replacing it, so a failed step still
        // says what was attempted.
        if (step.outcome == Step::Outcome::Failed)
            item = qtTrId("settings.gpu.step.failed").arg(item);
        else if (step.outcome == Step::Outcome::NotAvailable)
            item = qtTrId("settings.gpu.step.not_available").arg(item);
        items << item;
    }
    return items.join(qtTrId("settings.gpu.step.separator"));
}

} // namespace

// Shared by all cards in the process and not owned: the object must outlive its use here, or be
// reset with null, which brings back the system's resources.
void GpuSettingsCard::setProcessResourcesForTests(plovis::platform::ProcessResources* resources)
{
    testResources() = resources;
}

GpuSettingsCard::GpuSettingsCard(QWidget* parent)
    : QGroupBox(QStringLiteral("GPU"), parent)
{
    setObjectName(QStringLiteral("gpuSettingsGroup"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(uiScaled(10));
    deviceLabel_ = settingsRoleLabel(this, "fieldLabel", true);
    deviceLabel_->setWordWrap(false);
    adapterBox_ = new QComboBox(this);
    adapterBox_->setObjectName(QStringLiteral("gpuAdapterComboBox"));
    deviceLabel_->setBuddy(adapterBox_);
    softwareDecoding_ = new QCheckBox(this);
    softwareDecoding_->setObjectName(QStringLiteral("softwareDecodingCheckBox"));
    runtime_ = settingsRoleLabel(this, "status", true);
    runtime_->setObjectName(QStringLiteral("gpuRuntimeLabel"));
    restart_ = settingsRoleLabel(this, "description", true);
    restart_->setObjectName(QStringLiteral("gpuRestartLabel"));
    error_ = settingsRoleLabel(this, "error", true);
    error_->setObjectName(QStringLiteral("gpuErrorLabel"));
    prioritize_ = new QCheckBox(this);
    prioritize_->setObjectName(QStringLiteral("prioritizePlayoutCheckBox"));
    priorityNote_ = settingsRoleLabel(this, "description", true);
    priorityNote_->setObjectName(QStringLiteral("prioritizePlayoutNote"));
    // The order of this list is the order on the card.
    for (QWidget* widget : std::initializer_list<QWidget*>{deviceLabel_, adapterBox_, softwareDecoding_, runtime_,
                                                            restart_, error_, prioritize_, priorityNote_})
        layout->addWidget(widget);

    // Filled before the signals are connected. The adapter box uses activated, which fires for a
    // user's choice and not for a selection made in code.
    refreshGpuSettings();
    connect(adapterBox_, &QComboBox::activated, this, &GpuSettingsCard::saveGpuSettings);
    connect(softwareDecoding_, &QCheckBox::toggled, this, &GpuSettingsCard::saveGpuSettings);
    connect(prioritize_, &QCheckBox::toggled, this, &GpuSettingsCard::changePlayoutPriority);
}

// Rebuilds texts and values together, so it also serves after a language change. It does not touch
// the error label, which belongs to the handlers.
void GpuSettingsCard::refreshGpuSettings()
{
    // Setting the check boxes below would otherwise call the handlers, which write settings and
    // refresh again. The previous blocking states are kept and put back at the end, so a block set
    // by a caller survives.
    const bool adapterBlocked = adapterBox_->blockSignals(true);
    const bool softwareBlocked = softwareDecoding_->blockSignals(true);
    const bool priorityBlocked = prioritize_->blockSignals(true);
    GpuPreferences stored;
    bool prioritize = true;
    {
        const auto store = openSettingsFile();
        stored = readGpuPreferences(*store);
        prioritize = plovis::readPrioritizePlayout(*store);
    }

    deviceLabel_->setText(qtTrId("settings.gpu.device"));
    adapterBox_->setAccessibleName(deviceLabel_->text());
    adapterBox_->clear();
    adapterBox_->addItem(qtTrId("settings.gpu.auto"), QString());
    for (const GpuAdapterInfo& adapter : listGpuAdapters())
        adapterBox_->addItem(adapter.name, adapter.id);
    // Matched by ID, since an adapter's position in the list can differ from one refresh to the
    // next.
    int current = -1;
    for (int i = 0; i < adapterBox_->count(); ++i) {
        if (adapterBox_->itemData(i).toString() == stored.adapterId) {
            current = i;
            break;
        }
    }
    // A stored adapter that is not listed gets an entry with its own ID. Changing just the
    // decoding box then writes the same ID back instead of replacing the choice. With three
    // entries present, the new one lands at index 3.
    if (current < 0) {
        adapterBox_->addItem(qtTrId("settings.gpu.missing_choice"), stored.adapterId);
        current = adapterBox_->count() - 1;
    }
    adapterBox_->setCurrentIndex(current);
    softwareDecoding_->setText(qtTrId("settings.gpu.software"));
    softwareDecoding_->setChecked(stored.softwareDecoding);
    prioritize_->setText(qtTrId("settings.gpu.prioritize"));
    prioritize_->setChecked(prioritize);
    // Quotes the steps of the last performance mode change, so a new mode has to be applied before
    // the refresh.
    priorityNote_->setText(qtTrId("settings.gpu.prioritize_note").arg(performanceStepsText(plovis::lastPerformanceSteps())));

    const QCoreApplication* app = QCoreApplication::instance();
    const QString activeName = app ? app->property("gpu.activeName").toString() : QString();
    QString runtime;
    if (activeName.isEmpty()) {
        runtime = qtTrId("settings.gpu.not_started");
    } else {
        // A name that is not empty can only have come from the application object, so app is not
        // null here.
        const bool software = app->property("gpu.activeSoftwareDecoding").toBool();
        runtime = qtTrId("settings.gpu.current")
                      .arg(activeName, qtTrId(software ? "settings.gpu.mode_software" : "settings.gpu.mode_hardware"));
    }
    if (app && app->property("gpu.requestedAdapterMissing").toBool())
        runtime += QLatin1Char('\n') + qtTrId("settings.gpu.fallback");
    runtime_->setText(runtime);

    // Compares stored with startup values, not with the last click: ticking software decoding and
    // unticking it again brings back the plain restart note.
    const GpuPreferences running = startupGpuPreferences();
    const bool same = running.adapterId == stored.adapterId && running.softwareDecoding == stored.softwareDecoding;
    restart_->setText(qtTrId(same ? "settings.gpu.restart_note" : "settings.gpu.restart_pending"));

    adapterBox_->blockSignals(adapterBlocked);
    softwareDecoding_->blockSignals(softwareBlocked);
    prioritize_->blockSignals(priorityBlocked);
}

// Either control stores both values, so the pair in the file matches the card. After a failed
// write the refresh puts the stored choice back, and the error text explains why.
void GpuSettingsCard::saveGpuSettings()
{
    bool written = false;
    {
        const auto store = openSettingsFile();
        GpuPreferences chosen;
        chosen.adapterId = adapterBox_->currentData().toString();
        chosen.softwareDecoding = softwareDecoding_->isChecked();
        // A store without a file name has no file to keep the choice, so it counts as a failure
        // and the write is not attempted.
        written = !store->fileName().isEmpty() && writeGpuPreferences(*store, chosen);
    }
    error_->setText(written ? QString() : qtTrId("settings.gpu.save_failed"));
    refreshGpuSettings();
}

// Stores the priority first and applies it afterwards, so the running mode does not get ahead of
// the saved one.
void GpuSettingsCard::changePlayoutPriority(bool prioritize)
{
    bool written = false;
    {
        const auto store = openSettingsFile();
        if (!store->fileName().isEmpty()) {
            plovis::writePrioritizePlayout(*store, prioritize);
            // The write counts once the sync has succeeded; setting the value alone does not prove
            // that it reached the file.
            written = syncSettingsChecked(*store);
        }
    }
    // A choice that cannot be kept is not applied either: the box goes back to the stored one.
    if (written) {
        plovis::platform::ProcessResources* resources = testResources();
        plovis::applyPerformanceMode(prioritize, resources ? *resources : plovis::platform::systemProcessResources());
    }
    // Comes after the mode is applied, so the note lists the new steps. If the write failed, it
    // returns the box to the stored value without calling this handler again, because signals are
    // blocked.
    refreshGpuSettings();
    error_->setText(written ? QString() : qtTrId("settings.gpu.priority_save_failed"));
}
