#pragma once

// The "Output Routing" tab of AudioChannelWindow: edits a copy of the stored audio routing and
// stores it only on Apply. Owned by the window; GUI thread.

#include "audiochannelwindow.h"

#include <QList>
#include <QPointer>

class AudioOutputDeviceMonitor;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QVBoxLayout;

namespace plovis {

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

// Source rows of an extra output: media channels 1..16, then PGM L and PGM R.
inline constexpr int kRoutingSourceRows = 18;

class AudioRoutingPage
{
public:
    static constexpr int kChannels = AudioChannelWindow::kChannels;

    // window: the page's parent and the context of its connections, retranslated when a row
    // comes or goes. hooks and routing: the window's; routing is the window's copy of the stored
    // routing, taken over on Apply. deviceMonitor: the window's device list (null until the
    // window made it). All outlive the page.
    AudioRoutingPage(AudioChannelWindow* window, const AudioChannelWindow::Hooks& hooks,
                     AudioRoutingConfig& routing, AudioOutputDeviceMonitor* const& deviceMonitor);

    QWidget* buildRoutingPage();
    void routingToUi();
    void retranslateRouting();
    // The ON AIR device is chosen on another page: its name is read again on every show.
    void refreshMainOutputName();
    // Refills every output row's device list, keeping each selection.
    void refreshOutputDevices();
    AudioRoutingConfig routingFromUi() const;

private:
    void updateRoutingEnabledState();
    void addRoutingOutputRow(const AudioRoutingOutput& output);
    void rebuildOutputMatrix(RoutingOutputRow& row, const AudioRoutingOutput& output);
    void resizeOutputMatrix(RoutingOutputRow& row, int channels);
    void removeRoutingOutputRow(QGroupBox* box);
    void fillDeviceCombo(QComboBox* combo, const QString& selectedId, const QString& selectedName);
    QString mainOutputDeviceName() const;
    void updateSyncSummary();
    void alignDelays();
    void applyRoutingPage();

    AudioChannelWindow* window = nullptr;
    const AudioChannelWindow::Hooks& hooks;
    AudioRoutingConfig& routing;
    AudioOutputDeviceMonitor* const& deviceMonitor;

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
};

} // namespace plovis
