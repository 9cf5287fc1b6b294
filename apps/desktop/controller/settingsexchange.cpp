#include "controller/settingsexchange.h"

#include "app/settingsstore.h"
#include "app/uilanguagemanager.h"
#include "app/widgets/userinfocenter.h"
#include "controller/controllerlog.h"
#include "settings/transfer/settingsfile.h"
#include "settings/transfer/settingstransfer.h"
#include "settings/widgets/controllersettingsdialog.h"

#include <QDateTime>
#include <QFileDialog>
#include <QSettings>
#include <QTimer>

namespace {

const QString kSettingsSource = QStringLiteral("SETTINGS");

QString askWithDialog(QWidget* parent, const QString& proposed, bool save)
{
    QFileDialog dialog(parent, qtTrId(save ? "menu.file.export_settings" : "menu.file.import_settings"));
    dialog.setNameFilter(qtTrId("settings.manage.filter"));
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("json"));
        dialog.selectFile(proposed);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

void run(const std::function<void()>& step)
{
    if (step)
        step();
}

} // namespace

SettingsExchange::SettingsExchange(Services services_, QObject* parent)
    : QObject(parent)
    , services(std::move(services_))
{
}

QString SettingsExchange::defaultExportName()
{
    return QStringLiteral("orvane-settings-%1.json")
        .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

void SettingsExchange::requestExport()
{
    QTimer::singleShot(0, this, [this] { exportSettingsToFile(); });
}

void SettingsExchange::requestImport()
{
    QTimer::singleShot(0, this, [this] { importSettingsFromDialog(); });
}

QWidget* SettingsExchange::dialogParent() const
{
    if (ControllerSettingsDialog* dialog = services.openDialog ? services.openDialog() : nullptr)
        return dialog;
    return services.controllerWindow.data();
}

void SettingsExchange::exportSettingsToFile()
{
    QWidget* parent = dialogParent();
    const QString proposed = defaultExportName();
    const QString path = services.askExportPath ? services.askExportPath(parent, proposed)
                                                : askWithDialog(parent, proposed, true);
    if (path.isEmpty())
        return;
    bool ok = false;
    {
        const auto store = openSettingsFile();
        store->sync();
        ok = exportSettingsFile(*store, path);
    }
    qCInfo(lcController).noquote() << "SETTINGS export" << (ok ? "written" : "failed");
    report(ok, "settings.export.succeeded");
}

void SettingsExchange::importSettingsFromDialog()
{
    QWidget* parent = dialogParent();
    const QString path = services.askImportPath ? services.askImportPath(parent, QString())
                                                : askWithDialog(parent, QString(), false);
    if (path.isEmpty())
        return;
    bool imported = false;
    SettingsRefusal refused;
    {
        const auto store = openSettingsFile();
        imported = importSettingsFile(*store, path, &refused);
    }
    if (!imported && !refused.key.isEmpty()) {
        qCInfo(lcController).noquote() << "SETTINGS import refused" << refused.key << "-" << refused.detail;
        reportText(false, refused.message);
        return;
    }
    qCInfo(lcController).noquote() << "SETTINGS import" << (imported ? "applied" : "refused");
    if (!imported) {
        report(false, nullptr);
        return;
    }
    const bool applied = applyImportedSettings();
    if (ControllerSettingsDialog* dialog = services.openDialog ? services.openDialog() : nullptr)
        dialog->reloadFromSettings();
    if (applied)
        report(true, "settings.import.succeeded");
}

bool SettingsExchange::applyImportedSettings()
{
    const Reapply& steps = services.reapply;
    run(steps.testPatternMenu);
    run(steps.outputDisplay);
    run(steps.networkVideo);
    run(steps.clockSettings);
    run(steps.timeMode);
    run(steps.shortcuts);
    run(steps.midi);
    run(steps.streamDeck);
    run(steps.playerBackground);
    const bool skinApplied = !steps.skin || steps.skin();
    bool languageApplied = true;
    if (plovis::UiLanguageManager* languages = services.languageManager) {
        QString error;
        languageApplied = languages->loadSaved(&error);
        if (!languageApplied)
            qCWarning(lcController).noquote() << "SETTINGS language not applied:" << error;
    }
    run(steps.playlistSettings);
    run(steps.onAirSettings);
    run(steps.switcherSettings);
    run(steps.audioOutputs);
    if (skinApplied && languageApplied)
        return true;
    report(false, nullptr);
    return false;
}

void SettingsExchange::report(bool ok, const char* successTextId)
{
    reportText(ok, LocalizedText(ok ? successTextId : "settings.manage.failed"));
}

void SettingsExchange::reportText(bool ok, const LocalizedText& text)
{
    if (ControllerSettingsDialog* dialog = services.openDialog ? services.openDialog() : nullptr)
        dialog->setManageStatusText(text.text());
    if (UserInfoCenter* info = services.infoCenter) {
        if (ok)
            info->showSuccess(kSettingsSource, text);
        else
            info->showError(kSettingsSource, text);
    }
}
