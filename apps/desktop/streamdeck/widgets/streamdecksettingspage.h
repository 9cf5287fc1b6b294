#pragma once

// The Stream Deck page of the settings dialog: control on or off, brightness, the connection
// line, and per family the key pages and the four dials. The key grid carries the same tiles a
// panel shows, so it is also a live preview. Edits change a working copy only; Save checks it,
// writes it through the whole-settings path and emits saved(). The page reads the controller for
// display only and never drives a panel. GUI thread only.

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace plovis {

class StreamDeckController;

class StreamDeckSettingsPage : public QWidget
{
    Q_OBJECT

public:
    explicit StreamDeckSettingsPage(QWidget* parent = nullptr);
    ~StreamDeckSettingsPage() override;

    // Re-reads the stored value into the working copy and the controls; unsaved edits go.
    void loadSettings();
    // Attaches (or with null detaches) the controller whose status and state the page shows.
    void setController(StreamDeckController* controller);
    void save();

    // As narrow as the controls allow: the long wrapped texts would otherwise ask for a width
    // that widens the settings dialog beyond small screens.
    QSize sizeHint() const override;

    // Tests and benchmarks: the working copy; one turn of the 500 ms refresh; how often the
    // status line was re-polished.
    QJsonObject workingConfig() const { return config; }
    void refreshNowForTests();
    int statusRepolishCountForTests() const { return statusRepolishes; }

signals:
    void saved();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int selectedFamily() const;
    QJsonObject currentLayout() const;
    int currentPageIndex() const;
    void markPending();
    void storeLayout(const QJsonObject& layout);
    void rebuildKeyGrid();
    void rebuildPageList();
    void selectKey(int index);
    void loadKeyAction();
    void applyKeyAction();
    void applyDialAction(int dial);
    void addPage();
    void removePage();
    void resetLayout();
    void refreshPreview();
    void updateStatus();
    void retranslate();
    void setSaveStatus(const char* textId, bool error);

    QPointer<StreamDeckController> controller;
    QJsonObject config;
    int selectedKey = 0;
    bool loading = false;
    bool elgatoSoftwareRunning = false;
    QTimer refreshTimer;
    int statusRepolishes = 0;
    QList<QToolButton*> keyButtons;
    QList<QComboBox*> dialCombos;
    QList<QLabel*> dialLabels;

    QLabel* title = nullptr;
    QLabel* description = nullptr;
    QCheckBox* enabledBox = nullptr;
    QLabel* brightnessLabel = nullptr;
    QSpinBox* brightnessBox = nullptr;
    QLabel* statusLabel = nullptr;
    QLabel* elgatoWarning = nullptr;
    QLabel* modelLabel = nullptr;
    QComboBox* modelCombo = nullptr;
    QLabel* pageLabel = nullptr;
    QComboBox* pageCombo = nullptr;
    QPushButton* addPageButton = nullptr;
    QPushButton* removePageButton = nullptr;
    QWidget* keyGrid = nullptr;
    QGridLayout* keyGridLayout = nullptr;
    QLabel* screenPreview = nullptr;
    QLabel* keyActionLabel = nullptr;
    QComboBox* keyActionCombo = nullptr;
    QWidget* dialsWidget = nullptr;
    QLabel* dialsTitle = nullptr;
    QLabel* helpLabel = nullptr;
    QLabel* saveStatus = nullptr;
    const char* saveStatusId = nullptr;
    QPushButton* resetButton = nullptr;
    QPushButton* saveButton = nullptr;
};

} // namespace plovis
