#include "addons/widgets/addonmanagementpage.h"

#include "addons/addonruntimetarget.h"
#include "addons/widgets/addonagreementdialog.h"
#include "addons/widgets/addonoutsidetext.h"
#include "addons/widgets/addonruntimestatuswidget.h"
#include "app/widgets/controllerskin.h"
#include "app/widgets/nditrademarknotice.h"
#include "app/widgets/settingsstylesheet.h"
#include "app/widgets/uimetrics.h"
#include "libs/addon-core/addonagreement.h"
#include "libs/addon-core/addonidentity.h"
#include "libs/addon-core/addoninstalledrecord.h"
#include "libs/addon-core/addonrequest.h"
#include "libs/addon-core/addonstate.h"
#include "networkvideo/networkvideosettings.h"
#include "networkvideo/programndistate.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

const QString kNetworkVideoAddonId = QStringLiteral("orvane-network-video-addon");
constexpr int kOperationalStatusIntervalMs = 500;
// How much of a version and of a message from outside the page shows.
constexpr qsizetype kVersionLength = 64;
constexpr qsizetype kMessageLength = 1000;

void setButtonEnabled(QPushButton* button, bool enabled)
{
    if (button)
        button->setEnabled(enabled);
}

QString readErrorNote(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll()).trimmed();
}

AddonManagementPage::Prompts defaultPrompts()
{
    AddonManagementPage::Prompts prompts;
    prompts.agreement = showAgreementDialog;
    prompts.confirmUninstall = [](QWidget* parent, const QString& question) {
        QMessageBox box(QMessageBox::Question, qtTrId("settings.addons.title"), question,
                        QMessageBox::Yes | QMessageBox::Cancel, parent);
        box.setTextFormat(Qt::PlainText);
        box.setDefaultButton(QMessageBox::Cancel);
        return box.exec() == QMessageBox::Yes;
    };
    prompts.restartQuestion = [](QWidget* parent) {
        return AddonManagementPage::createRestartQuestionBox(parent)->exec() == QMessageBox::Yes;
    };
    prompts.choosePackageFile = [](QWidget* parent) {
        return QFileDialog::getOpenFileName(parent, qtTrId("settings.addons.local"), QString(),
                                            QStringLiteral("Orvane add-on (*.orvaneaddon)"));
    };
    return prompts;
}

} // namespace

AddonManagementPage::AddonManagementPage(QWidget* parent, const QString& installRoot)
    : QWidget(parent)
    , prompts(defaultPrompts())
    , root_(installRoot.isEmpty() ? QCoreApplication::applicationDirPath() : installRoot)
{
    setObjectName(QStringLiteral("addonManagementPage"));
    setSettingsRole(this, "page");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(uiScaled(8));

    titleLabel = settingsRoleLabel(this, "pageTitle", false);
    titleLabel->setObjectName(QStringLiteral("addonPageTitle"));
    layout->addWidget(titleLabel);
    descriptionLabel = settingsRoleLabel(this, "description", true);
    descriptionLabel->setObjectName(QStringLiteral("addonPageDescription"));
    layout->addWidget(descriptionLabel);

    auto* catalogRow = new QHBoxLayout;
    catalogStatusLabel = settingsRoleLabel(this, "status", true);
    catalogStatusLabel->setObjectName(QStringLiteral("addonCatalogStatus"));
    catalogRow->addWidget(catalogStatusLabel, 1);
    refreshButton = new QPushButton(this);
    refreshButton->setObjectName(QStringLiteral("addonCatalogRefresh"));
    catalogRow->addWidget(refreshButton);
    layout->addLayout(catalogRow);

    buildRow(0, knownAddonIds().value(0, kNetworkVideoAddonId));

    auto* packageRow = new QHBoxLayout;
    installFromPackageButton = new QPushButton(this);
    installFromPackageButton->setObjectName(QStringLiteral("addonInstallLocal"));
    packageRow->addWidget(installFromPackageButton);
    packageRow->addStretch(1);
    layout->addLayout(packageRow);

    operationStatusLabel = settingsRoleLabel(this, "status", true);
    operationStatusLabel->setObjectName(QStringLiteral("addonOperationStatus"));
    layout->addWidget(operationStatusLabel);
    layout->addStretch(1);

    connect(refreshButton, &QPushButton::clicked, this, &AddonManagementPage::scanShippedPackages);
    connect(installFromPackageButton, &QPushButton::clicked, this, &AddonManagementPage::installFromPackageFile);
    retranslateUi();
}

void AddonManagementPage::buildRow(int index, const QString& id)
{
    AddonRow& row = rowAt(index);
    row.id = id;
    auto* box = new QGroupBox(this);
    box->setObjectName(QStringLiteral("addonRow%1").arg(index));
    auto* layout = new QVBoxLayout(box);
    row.nameLabel = settingsRoleLabel(box, "fieldLabel", false);
    row.nameLabel->setObjectName(QStringLiteral("addonName%1").arg(index));
    layout->addWidget(row.nameLabel);
    row.descriptionLabel = settingsRoleLabel(box, "description", true);
    row.descriptionLabel->setObjectName(QStringLiteral("addonDescription%1").arg(index));
    layout->addWidget(row.descriptionLabel);
    if (id == kNetworkVideoAddonId)
        layout->addWidget(createNdiTrademarkNotice(box));
    row.statusLabel = settingsRoleLabel(box, "status", true);
    row.statusLabel->setObjectName(QStringLiteral("addonStatus%1").arg(index));
    layout->addWidget(row.statusLabel);

    for (const plovis::AddonRuntimeTarget& target : knownAddons()) {
        if (target.id != id)
            continue;
        // The target's file, in the installation this page manages.
        const QString addonFile = QDir(root_).filePath(addonExecutableFor(id));
        row.runtimeStatus = new plovis::AddonRuntimeStatusWidget(addonFile, box);
        layout->addWidget(row.runtimeStatus);
        QLabel* operational = settingsRoleLabel(box, "status", true);
        operational->setObjectName(QStringLiteral("addonOperationalStatus%1").arg(index));
        layout->addWidget(operational);
        plovis::AddonRuntimeStatusWidget* runtime = row.runtimeStatus;
        const auto update = [operational, runtime, id] {
            operational->setVisible(!runtime->isHidden());
            const QString text = escapeOutsideText(operationalStatusText(id));
            if (operational->text() != text)
                operational->setText(text);
        };
        auto* timer = new QTimer(operational);
        timer->setInterval(kOperationalStatusIntervalMs);
        connect(timer, &QTimer::timeout, operational, update);
        timer->start();
        update();
        break;
    }

    auto* buttons = new QHBoxLayout;
    row.installButton = new QPushButton(box);
    row.installButton->setObjectName(QStringLiteral("addonInstall%1").arg(index));
    buttons->addWidget(row.installButton);
    row.uninstallButton = new QPushButton(box);
    row.uninstallButton->setObjectName(QStringLiteral("addonUninstall%1").arg(index));
    buttons->addWidget(row.uninstallButton);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(row.installButton, &QPushButton::clicked, this, [this, index] { installFromCatalog(index); });
    connect(row.uninstallButton, &QPushButton::clicked, this, [this, index] { uninstallAddon(index); });
    static_cast<QVBoxLayout*>(this->layout())->addWidget(box);
}

AddonManagementPage::AddonRow& AddonManagementPage::rowAt(int index)
{
    if (index < 0 || std::size_t(index) >= rows.size())
        throw std::out_of_range("AddonManagementPage row index");
    return rows[std::size_t(index)];
}

const AddonManagementPage::AddonRow& AddonManagementPage::row(int index) const
{
    return const_cast<AddonManagementPage*>(this)->rowAt(index);
}

QString AddonManagementPage::shippedPackagesDir() const
{
    return root_ + QStringLiteral("/addon-packages");
}

void AddonManagementPage::retranslateUi()
{
    titleLabel->setText(qtTrId("settings.addons.title"));
    descriptionLabel->setText(qtTrId("settings.addons.description"));
    refreshButton->setText(qtTrId("settings.addons.refresh"));
    installFromPackageButton->setText(qtTrId("settings.addons.local"));
    for (AddonRow& row : rows) {
        if (row.id == kNetworkVideoAddonId) {
            row.nameLabel->setText(QStringLiteral("NDI®"));
            row.descriptionLabel->setText(qtTrId("settings.addons.ndi"));
        }
        row.uninstallButton->setText(qtTrId("settings.addons.uninstall"));
        if (row.runtimeStatus)
            row.runtimeStatus->updateStatusView();
    }
    refreshAddonStates();
}

void AddonManagementPage::refreshAddonStates()
{
    ++recordGeneration;
    showAddonStates();
    if (isVisible() && !recordReadRunning)
        startRecordRead();
}

void AddonManagementPage::startRecordRead()
{
    recordReadRunning = true;
    const quint64 generation = recordGeneration;
    QStringList ids;
    for (const AddonRow& row : rows)
        ids.append(row.id);
    const auto reader = recordReader ? recordReader : readInstalledAddonSummary;
    // The worker touches only its copies; the result comes back through the thread's finished
    // signal, queued to the page (and lost with it when the page is gone).
    auto summaries = std::make_shared<QList<InstalledAddonSummary>>();
    const auto read = [reader, root = root_, ids, summaries] {
        for (const QString& id : ids)
            summaries->append(reader(root, id));
    };
    QThread* worker = QThread::create(read);
    worker->setObjectName(QStringLiteral("addonRecordReader"));
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    connect(worker, &QThread::finished, this,
            [this, generation, summaries] { recordReadFinished(generation, *summaries); });
    if (startRecordThread)
        startRecordThread(worker);
    else
        worker->start(QThread::LowPriority);
    // QThread::start only warns when the system gives no thread, and finished never comes then.
    if (!worker->isRunning() && !worker->isFinished()) {
        qWarning().noquote() << "ADDON no thread for reading the installed records; read on the GUI thread";
        delete worker;
        read();
        recordReadFinished(generation, *summaries);
    }
}

void AddonManagementPage::recordReadFinished(quint64 generation, const QList<InstalledAddonSummary>& summaries)
{
    recordReadRunning = false;
    if (generation != recordGeneration) {
        if (isVisible())
            startRecordRead();
        return;
    }
    for (qsizetype i = 0; i < qsizetype(rows.size()) && i < summaries.size(); ++i)
        rows[size_t(i)].installed = summaries.at(i);
    shownRecordGeneration = generation;
    showAddonStates();
}

void AddonManagementPage::showAddonStates()
{
    const QString stateDir = addonManagerStateDir(root_);
    bool anyJobPending = false;
    for (AddonRow& row : rows) {
        const bool known = row.installed.has_value();
        const InstalledAddonSummary record = row.installed.value_or(InstalledAddonSummary{});
        const bool jobPending = QFileInfo::exists(stateDir + QLatin1Char('/') + row.id + QStringLiteral(".job.json"));
        const QString executable = addonExecutableFor(row.id);
        const bool executablePresent = !executable.isEmpty() && QFileInfo::exists(QDir(root_).filePath(executable));
        anyJobPending = anyJobPending || jobPending;
        const QString& installedVersion = record.version;
        const bool incomplete = record.incomplete;

        QString status;
        if (jobPending)
            status = qtTrId("settings.addons.waiting");
        else if (!known)
            status = qtTrId("settings.addons.reading");
        else if (incomplete)
            status = qtTrId("settings.addons.files_missing").arg(elidedOutsideText(installedVersion, kVersionLength));
        else if (!record.installed)
            status = qtTrId(executablePresent ? "settings.addons.manual" : "settings.addons.not_installed");
        else
            status = qtTrId("settings.addons.installed").arg(elidedOutsideText(installedVersion, kVersionLength));
        if (!jobPending && known) {
            const QString notePath = stateDir + QLatin1Char('/') + row.id + QStringLiteral(".error.txt");
            QFile note(notePath);
            if (note.open(QIODevice::ReadOnly)) {
                note.close();
                status += QLatin1Char('\n')
                          + qtTrId("settings.addons.last_error")
                                .arg(elidedOutsideText(readErrorNote(notePath), kMessageLength));
            }
        }
        if (!row.shippedVersion.isEmpty())
            status += QStringLiteral("  \u00B7  ") + qtTrId("settings.addons.available").arg(row.shippedVersion);
        row.statusLabel->setText(status);

        const bool wouldChange = !record.installed || incomplete
                                 || compareAddonVersions(installedVersion, row.shippedVersion) < 0;
        setButtonEnabled(row.installButton, known && !busy && !jobPending && !row.shippedPackagePath.isEmpty()
                                                && !(executablePresent && !record.installed) && wouldChange);
        row.installButton->setText(
            qtTrId(!record.installed || incomplete ? "settings.addons.install" : "settings.addons.update"));
        setButtonEnabled(row.uninstallButton,
                         known && !busy && !jobPending && (record.installed || executablePresent));
    }
    // A waiting job would refuse the install only after the agreement: say so before, by the button.
    setButtonEnabled(installFromPackageButton, !busy && !anyJobPending);
    setButtonEnabled(refreshButton, !busy && !catalogScanInProgress);
}

void AddonManagementPage::scanShippedPackages()
{
    if (busy || catalogScanInProgress)
        return;
    catalogScanInProgress = true;
    catalogStatusLabel->setText(qtTrId("settings.addons.checking"));
    const QDir folder(shippedPackagesDir());
    bool anyShipped = false;
    for (AddonRow& row : rows) {
        row.shippedVersion.clear();
        row.shippedPackagePath.clear();
        row.shippedPackageSha256.clear();
        const QFileInfoList candidates = folder.entryInfoList({shippedAddonPackagePattern(row.id)},
                                                              QDir::Files | QDir::NoSymLinks, QDir::Name);
        for (const QFileInfo& candidate : candidates) {
            AddonPackageInfo info;
            QString error;
            const QString path = candidate.absoluteFilePath();
            if (!verifyAddonPackage(path, &info, &error)
                || info.manifest.value(QStringLiteral("id")).toString() != row.id) {
                qWarning().noquote() << "ADDON bundled package rejected:" << escapeOutsideText(candidate.fileName())
                                     << error;
                continue;
            }
            const QString version = info.manifest.value(QStringLiteral("version")).toString();
            if (version.isEmpty())
                continue;
            if (row.shippedPackagePath.isEmpty() || compareAddonVersions(version, row.shippedVersion) > 0) {
                row.shippedVersion = version;
                row.shippedPackagePath = path;
                row.shippedPackageSha256 = info.packageSha256;
            }
        }
        anyShipped = anyShipped || !row.shippedPackagePath.isEmpty();
    }
    catalogScanInProgress = false;
    catalogStatusLabel->setText(qtTrId(anyShipped ? "settings.addons.catalog_ready" : "settings.addons.catalog_unavailable"));
    refreshAddonStates();
}

void AddonManagementPage::installFromCatalog(int rowIndex)
{
    if (busy)
        return;
    const AddonRow row = rowAt(rowIndex);
    if (row.shippedPackagePath.isEmpty() || !QFileInfo::exists(row.shippedPackagePath)) {
        scanShippedPackages();
        return;
    }
    busy = true;
    operationStatusLabel->setText(qtTrId("settings.addons.downloading").arg(row.nameLabel->text()));
    refreshAddonStates();
    QString error;
    const bool prepared =
        prepareInstall(row.shippedPackagePath, row.id, row.shippedVersion, row.shippedPackageSha256, &error);
    finishInstall(prepared, error);
}

void AddonManagementPage::installFromPackageFile()
{
    const QString path = prompts.choosePackageFile ? prompts.choosePackageFile(this) : QString();
    if (path.isEmpty())
        return;
    busy = true;
    refreshAddonStates();
    QString error;
    const bool prepared = prepareInstall(path, QString(), QString(), QString(), &error);
    finishInstall(prepared, error);
}

void AddonManagementPage::finishInstall(bool prepared, const QString& error)
{
    if (prepared) {
        operationStatusLabel->setText(qtTrId("settings.addons.pending"));
    } else {
        // An empty reason is the operator's own decline: nothing to report.
        operationStatusLabel->setText(
            error.isEmpty() ? QString()
                            : qtTrId("settings.addons.operation_failed").arg(elidedOutsideText(error, kMessageLength)));
    }
    busy = false;
    refreshAddonStates();
    if (prepared)
        promptRestart();
}

bool AddonManagementPage::prepareInstall(const QString& packagePath, const QString& expectedId,
                                         const QString& expectedVersion, const QString& expectedSha256, QString* error)
{
    AddonPackageInfo info;
    QString reason;
    if (!verifyAddonPackage(packagePath, &info, &reason)) {
        // How the archive is broken means nothing to the operator; the log keeps it.
        if (isAddonPackageContainerError(reason)) {
            qWarning().noquote() << "ADDON package refused:" << escapeOutsideText(packagePath) << reason;
            reason = qtTrId("settings.addons.package_unreadable");
        }
        return failWithError(error, reason);
    }
    const QString id = info.manifest.value(QStringLiteral("id")).toString();
    const QString version = info.manifest.value(QStringLiteral("version")).toString();
    if ((!expectedId.isEmpty() && expectedId != id) || (!expectedVersion.isEmpty() && expectedVersion != version)
        || (!expectedSha256.isEmpty() && expectedSha256 != info.packageSha256))
        return failWithError(error, QStringLiteral("The package does not match the catalog."));
    if (info.agreements.isEmpty())
        return failWithError(error, qtTrId("settings.addons.agreement_missing"));
    if (!prompts.agreement || !prompts.agreement(this, info)) {
        if (error)
            error->clear();
        return false;
    }
    const QJsonObject acceptance = buildAgreementAcceptance(info);
    return requestAddonInstall(root_, packagePath, id, version, info.packageSha256, acceptance, error);
}

void AddonManagementPage::uninstallAddon(int rowIndex)
{
    const AddonRow& row = rowAt(rowIndex);
    const bool recorded = row.installed && row.installed->installed;
    const QString question = qtTrId(!recorded ? "settings.addons.confirm_manual_uninstall"
                                                     : "settings.addons.confirm_uninstall")
                                 .arg(row.nameLabel->text());
    if (!prompts.confirmUninstall || !prompts.confirmUninstall(this, question))
        return;
    QString error;
    if (requestAddonUninstall(root_, row.id, &error))
        operationStatusLabel->setText(qtTrId("settings.addons.pending"));
    else
        operationStatusLabel->setText(
            qtTrId("settings.addons.operation_failed").arg(elidedOutsideText(error, kMessageLength)));
    refreshAddonStates();
}

std::unique_ptr<QMessageBox> AddonManagementPage::createRestartQuestionBox(QWidget* parent)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Question, qtTrId("settings.addons.restart_title"),
                                             qtTrId("settings.addons.restart_question"),
                                             QMessageBox::Yes | QMessageBox::No, parent);
    box->setObjectName(QStringLiteral("addonRestartDialog"));
    box->setTextFormat(Qt::PlainText);
    box->setDefaultButton(QMessageBox::No);
    box->setPalette(controllerPalette(ControllerPaletteKind::Dialog));
    box->setStyleSheet(applySettingsStyleSheet(box->objectName()));
    const bool japanese = qtTrId("runtime.language") == QLatin1String("ja");
    box->button(QMessageBox::Yes)->setText(japanese ? QStringLiteral("はい") : QStringLiteral("Yes"));
    box->button(QMessageBox::No)->setText(japanese ? QStringLiteral("いいえ") : QStringLiteral("No"));
    return box;
}

void AddonManagementPage::promptRestart()
{
    if (prompts.restartQuestion && prompts.restartQuestion(this))
        emit restartRequested();
}

void AddonManagementPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    for (AddonRow& row : rows) {
        if (row.runtimeStatus)
            row.runtimeStatus->check();
    }
    if (!catalogScanned) {
        catalogScanned = true;
        scanShippedPackages();
    }
    if (shownRecordGeneration != recordGeneration && !recordReadRunning)
        startRecordRead();
}

void AddonManagementPage::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Whatever a running read brings is older than the next opening.
    ++recordGeneration;
}

void AddonManagementPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
}

QString networkVideoOperationText(const NetworkVideoSettings& settings, const ProgramNdiStatus& status)
{
    if (!settings.enabled)
        return qtTrId("addons.runtime.operation_off");
    if (!status.lastError.isEmpty())
        return qtTrId("addons.runtime.operation_error").arg(status.lastError);
    const bool switches[4] = {settings.composite, settings.fill, settings.key, settings.alpha};
    int enabled = 0;
    int running = 0;
    for (std::size_t kind = 0; kind < 4; ++kind) {
        if (!switches[kind])
            continue;
        const NdiSenderStatus& sender = status.status[kind];
        if (!sender.error.isEmpty())
            return qtTrId("addons.runtime.operation_error").arg(sender.error);
        ++enabled;
        if (sender.sending)
            ++running;
    }
    if (enabled == 0)
        return qtTrId("addons.runtime.operation_off");
    if (running == 0)
        return qtTrId("addons.runtime.operation_starting");
    if (running == enabled)
        return qtTrId("addons.runtime.operation_running");
    return qtTrId("addons.runtime.operation_partial").arg(running).arg(enabled);
}

QString operationalStatusText(const QString& id)
{
    if (id != kNetworkVideoAddonId)
        return QString();
    return networkVideoOperationText(readNetworkVideoSettings(), programNdiStatus());
}
