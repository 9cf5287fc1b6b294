#pragma once

// The Save / Reset card of the settings dialog: Reset puts every transferable setting back to
// its default at once (an empty object through the whole-settings apply path, so every other
// key stays), and the export and import buttons only ask the dialog's owner, which reports the
// outcome back on the status line. GUI thread only.

#include <QWidget>

class QLabel;
class QPushButton;

class SettingsManagementPage : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsManagementPage(QWidget* parent = nullptr);

    // Every transferable key removed; false, with the store as it was, when it cannot be written.
    // The status line says "settings.manage.failed" on failure and is left alone otherwise.
    bool resetTransferableSettings();
    void setStatusText(const QString& text);
    QString statusText() const;
    void retranslateUi();

signals:
    void resetRequested();
    void exportRequested();
    void importRequested();

private:
    QPushButton* resetButton_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QPushButton* importButton_ = nullptr;
    QLabel* status_ = nullptr;
};
