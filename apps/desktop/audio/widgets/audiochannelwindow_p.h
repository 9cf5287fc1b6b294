#pragma once

// The state of AudioChannelWindow, shared by the mixer tab (audiochannelwindow.cpp) and the
// routing page (audioroutingpage.cpp).

#include "audiochannelwindow.h"

#include <QList>
#include <QPointer>

class AudioOutputDeviceMonitor;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTimer;
class QVBoxLayout;

namespace plovis {

struct ChannelTrimRow
{
    QLabel* numberLabel = nullptr;
    QSlider* slider = nullptr;
    QLabel* valueLabel = nullptr;
    ChannelMeterBar* meter = nullptr;
};

struct RoutingOutputRow
{
    QPointer<QGroupBox> box;
    QLabel* title = nullptr;
    QCheckBox* use = nullptr;
    QComboBox* device = nullptr;
    QSpinBox* channels = nullptr;
    QSpinBox* delay = nullptr;
    QPushButton* remove = nullptr;
    QWidget* matrixWidget = nullptr;
    QGridLayout* matrixGrid = nullptr;
    QList<QList<QCheckBox*>> matrixChecks; // 18 source rows, one box per output channel
};

// Section and row titles: the widget font at weight 700.
void setBold(QLabel* label);

// Source rows of an extra output: media channels 1..16, then PGM L and PGM R.
inline constexpr int kRoutingSourceRows = 18;

struct AudioChannelWindow::Impl
{
    AudioChannelWindow* window = nullptr;
    Hooks hooks;
    AudioRoutingConfig routing;
    QTabWidget* tabs = nullptr;
    QTimer* meterTimer = nullptr;
    AudioOutputDeviceMonitor* deviceMonitor = nullptr;
    QLabel* editTitle = nullptr;
    QLabel* editInfo = nullptr;
    QLabel* onAirTitle = nullptr;
    QLabel* onAirInfo = nullptr;
    QPushButton* editReset = nullptr;
    QPushButton* onAirReset = nullptr;
    std::array<ChannelTrimRow, kChannels> editRows;
    std::array<ChannelTrimRow, kChannels> onAirRows;
    bool updatingUi = false;
    quint64 tickCount = 0;
    bool trimSaveFailed = false;

    // The routing page.
    QRadioButton* stereoRadio = nullptr;
    QRadioButton* customRadio = nullptr;
    QLabel* mainTitle = nullptr;
    QLabel* mainHint = nullptr;
    QLabel* mainDelayLabel = nullptr;
    QSpinBox* mainDelay = nullptr;
    QWidget* mainMatrixWidget = nullptr;
    std::array<QCheckBox*, 2 * kChannels> mainChecks{};
    QVBoxLayout* outputsLayout = nullptr;
    QList<RoutingOutputRow> outputRows;
    QPushButton* addButton = nullptr;
    QLabel* syncTitle = nullptr;
    QLabel* syncSummary = nullptr;
    QPushButton* alignButton = nullptr;
    QPushButton* applyButton = nullptr;
    QLabel* status = nullptr;
    QLabel* matrixHint = nullptr;
    QLabel* pflLabel = nullptr;
    QComboBox* pflPair = nullptr;

    // Mixer (audiochannelwindow.cpp).
    QWidget* buildMixerPage();
    QWidget* buildSection(bool edit);
    void setTrimRow(ChannelTrimRow& row, int tenthsDb);
    void trimMoved(bool edit, int channel, int value);
    void storeAndApplyRouting();
    void retranslateMixer();

    // Routing page (audioroutingpage.cpp).
    QWidget* buildRoutingPage();
    void routingToUi();
    void retranslateRouting();
    void updateRoutingEnabledState();
    void addRoutingOutputRow(const AudioRoutingOutput& output);
    void rebuildOutputMatrix(RoutingOutputRow& row, const AudioRoutingOutput& output);
    void resizeOutputMatrix(RoutingOutputRow& row, int channels);
    void removeRoutingOutputRow(QGroupBox* box);
    void fillDeviceCombo(QComboBox* combo, const QString& selectedId, const QString& selectedName);
    QString mainOutputDeviceName() const;
    AudioRoutingConfig routingFromUi() const;
    void updateSyncSummary();
    void alignDelays();
    void applyRoutingPage();
};

} // namespace plovis
