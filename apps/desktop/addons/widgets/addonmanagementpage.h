#pragma once

// The "addons" page of the settings dialog: one row per known add-on with its installation state
// as the add-on manager's state folder records it, the version of the package shipped in
// "addon-packages", the vendor runtime's state and what the network video output is doing; install
// from the shipped package or a chosen file, uninstall, and the restart question. The page never
// changes the installation: it verifies, asks, and queues a job file through the add-on requests;
// the manager applies it once the controller has exited. GUI thread only; the installed records
// (up to 16 MiB each) are read on a worker thread while the page is shown, and the rows fill in
// when the read is done.

#include "libs/addon-core/addoninstalledrecord.h"
#include "libs/addon-core/addonpackage.h"

#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QMessageBox;
class QPushButton;
class QThread;
struct NetworkVideoSettings;
struct ProgramNdiStatus;

namespace plovis {
class AddonRuntimeStatusWidget;
}

class AddonManagementPage : public QWidget
{
    Q_OBJECT

public:
    struct AddonRow
    {
        QString id;
        QLabel* nameLabel = nullptr;
        QLabel* descriptionLabel = nullptr;
        QLabel* statusLabel = nullptr;
        plovis::AddonRuntimeStatusWidget* runtimeStatus = nullptr; // none without a runtime target
        QPushButton* installButton = nullptr;
        QPushButton* uninstallButton = nullptr;
        QString shippedVersion;      // of the best shipped package; empty when there is none
        QString shippedPackagePath;
        QString shippedPackageSha256;
        std::optional<InstalledAddonSummary> installed;  // none until the first read is done
    };

    // The questions the page asks, each replaceable (tests answer them). Every one runs modally
    // over the page.
    struct Prompts
    {
        // The agreement documents; true when accepted (default: showAgreementDialog).
        std::function<bool(QWidget* parent, const AddonPackageInfo& package)> agreement;
        // The uninstall question (title "settings.addons.title"); true for Yes.
        std::function<bool(QWidget* parent, const QString& question)> confirmUninstall;
        // The restart question; true for Yes (default: createRestartQuestionBox run modally).
        std::function<bool(QWidget* parent)> restartQuestion;
        // The package file to install; empty when none was chosen.
        std::function<QString(QWidget* parent)> choosePackageFile;
    };

    // installRoot: the installation whose add-ons the page manages (empty: the application
    // directory). The first scan of the shipped packages runs when the page is first shown.
    explicit AddonManagementPage(QWidget* parent = nullptr, const QString& installRoot = QString());

    Prompts prompts;
    // Reads a row's installed record; runs on a worker thread (default: readInstalledAddonSummary).
    std::function<InstalledAddonSummary(const QString& root, const QString& id)> recordReader;
    // Starts the read's thread (default: QThread::start at low priority). When no thread
    // started, the read runs on the GUI thread instead.
    std::function<void(QThread* thread)> startRecordThread;

    void retranslateUi();
    // The rows' texts and buttons from the state folder, the installation and the last scan; the
    // records are read again off the GUI thread (at once when shown, else when next shown).
    void refreshAddonStates();
    // Finds the best shipped package of each row in installRoot + "/addon-packages".
    void scanShippedPackages();
    void installFromCatalog(int rowIndex);
    void installFromPackageFile();
    void uninstallAddon(int rowIndex);
    // Verifies the package, matches it to the expectations (empty: not compared), shows the
    // agreement and queues the install. False with the reason, or with an empty text when the
    // operator declined.
    bool prepareInstall(const QString& packagePath, const QString& expectedId, const QString& expectedVersion,
                        const QString& expectedSha256, QString* error);

    const AddonRow& row(int index) const;
    QString installRoot() const { return root_; }
    QString shippedPackagesDir() const;
    bool isBusy() const { return busy; }
    // A read of the installed records is running (its result may still be dropped).
    bool isReadingRecords() const { return recordReadRunning; }

    // The restart question box "addonRestartDialog" over the parent, its buttons in the UI language.
    static std::unique_ptr<QMessageBox> createRestartQuestionBox(QWidget* parent);

public slots:
    // Asks to restart now; Yes emits restartRequested.
    void promptRestart();

signals:
    // The operator agreed to restart now.
    void restartRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    AddonRow& rowAt(int index);
    void buildRow(int index, const QString& id);
    void finishInstall(bool prepared, const QString& error);
    void showAddonStates();
    void startRecordRead();
    void recordReadFinished(quint64 generation, const QList<InstalledAddonSummary>& summaries);

    std::array<AddonRow, 1> rows;
    QLabel* titleLabel = nullptr;
    QLabel* descriptionLabel = nullptr;
    QLabel* catalogStatusLabel = nullptr;
    QLabel* operationStatusLabel = nullptr;
    QPushButton* refreshButton = nullptr;
    QPushButton* installFromPackageButton = nullptr;
    bool busy = false;
    bool catalogScanInProgress = false;
    bool catalogScanned = false;
    // Each request to read the records moves the generation on; a read that finishes with an
    // older one (the records changed or the page was closed meanwhile) is dropped.
    quint64 recordGeneration = 0;
    quint64 shownRecordGeneration = 0;  // the generation the rows' summaries come from
    bool recordReadRunning = false;
    QString root_;
};

// What the network video output is doing, for the add-on's row: off, the first error, starting,
// sending, or how many of the switched-on senders run.
QString networkVideoOperationText(const NetworkVideoSettings& settings, const ProgramNdiStatus& status);
// The operation line of a row: networkVideoOperationText of the stored settings and the running
// output for the network video add-on, empty for any other id.
QString operationalStatusText(const QString& id);
