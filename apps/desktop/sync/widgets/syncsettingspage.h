#pragma once

// The settings dialog's page of the two-machine sync link: on or off, this machine's role, the
// other machine's address and the port, the shared pass phrase (Set), the sync media folder, the
// switcher inputs and the transfer limits, the short code of the stored key and a live status
// line. Apply checks the fields and stores the "sync/" group; Set stores only the key. Reload and
// retranslation write nothing. The dialog owns the page; GUI thread only.
//
// Set derives the key (200000 PBKDF2 rounds) on a pool thread under the wait cursor, so the page
// stays responsive; the key is stored back on the GUI thread even when the page has gone by then,
// and only a page that is still alive hears the outcome. The pass phrase reaches no log, no
// label and no file.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimer;

namespace plovis::sync {
class SyncKeyProtector;
class SyncSecret;
}

class SyncSettingsPage : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kLiveStatusPeriodMs = 500;
    static constexpr int kMinPassPhraseCharacters = 8;

    explicit SyncSettingsPage(QWidget* parent = nullptr);
    ~SyncSettingsPage() override;

    // The controls refilled from the stored settings as they read (clamped); nothing is written.
    void reload();

    // What the live status line shows every 500 ms while the page is visible; the composition
    // root hands in the sync runtime's status text. Until one is set the line shows the text of
    // sync off; an empty callable stops the refresh and leaves the line as it is.
    using LiveStatusProvider = std::function<QString()>;
    void setLiveStatusProvider(LiveStatusProvider provider);

    // True while a Set derives its key.
    bool isStoringKey() const { return storingKey_; }

    // Tests: the folder chooser (given the shown folder, returns the chosen one or empty), the
    // key protector (null: the user's secret store; it must outlive every pending Set) and the
    // derivation run on the pool thread (empty: deriveSyncKey).
    void setFolderChooserForTests(std::function<QString(const QString&)> chooser);
    static void setKeyProtectorForTests(plovis::sync::SyncKeyProtector* protector);
    static void setKeyDerivationForTests(std::function<plovis::sync::SyncSecret(const QString&)> derive);

signals:
    // Apply stored the settings; the runtime applies them (restarting the link when they changed).
    void settingsApplied();
    // A Set ended: stored or not (tests and the owner wait on this, not on a clock).
    void passPhraseStored(bool stored);

protected:
    void changeEvent(QEvent* event) override;

private:
    void buildControls();
    void retranslateUi();
    void updateEnabling();
    void refreshKeyDisplay();
    void refreshPortHint();
    void refreshLiveStatus();
    void setPassPhrase();
    void finishSetPassPhrase(bool stored);
    void chooseFolder();
    void apply();
    void showStatus(const char* textId, bool error);

    QCheckBox* enabled_ = nullptr;
    QComboBox* role_ = nullptr;
    QLineEdit* peerHost_ = nullptr;
    QSpinBox* port_ = nullptr;
    // "Uses ports P, P+1 and P+2 …" beside the port, with the three numbers of the entered one.
    QLabel* portHint_ = nullptr;
    QLineEdit* passPhrase_ = nullptr;
    QPushButton* setPassPhrase_ = nullptr;
    QLabel* keyFingerprint_ = nullptr;
    QLineEdit* syncRoot_ = nullptr;
    QPushButton* browse_ = nullptr;
    QCheckBox* autoSwitcher_ = nullptr;
    QSpinBox* primaryInput_ = nullptr;
    QSpinBox* secondaryInput_ = nullptr;
    QSpinBox* transferRate_ = nullptr;
    QCheckBox* transferDuringOnAir_ = nullptr;
    QPushButton* apply_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* description_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* liveStatus_ = nullptr;
    // Role, peer, port, pass phrase, folder, switcher inputs, rate.
    QList<QLabel*> rowLabels_;
    QTimer* liveStatusTimer_ = nullptr;
    LiveStatusProvider liveStatusProvider_;
    // The line still shows the sync-off text of a page without a provider so far.
    bool liveStatusFromProvider_ = false;
    bool storingKey_ = false;
    std::function<QString(const QString&)> folderChooser_;
};
