#pragma once

// The GPU card of the video output page: the adapter that renders and decodes the ON AIR output
// and software decoding (both stored at once, used from the next start; the card says which
// choice runs now and whether a restart is pending), and the playout priority, applied at once.
// Adapter names come from the system and are shown as plain text. GUI thread only.

#include <QGroupBox>

class QCheckBox;
class QComboBox;
class QLabel;

namespace plovis::platform {
class ProcessResources;
}

class GpuSettingsCard : public QGroupBox
{
    Q_OBJECT

public:
    explicit GpuSettingsCard(QWidget* parent = nullptr);

    // Every text and value from the settings file, the adapter list (enumerated anew), the
    // values frozen at start-up and the running ones. Writes nothing.
    void refreshGpuSettings();

    // Tests: the resources the playout priority acts on (null: the process's own).
    static void setProcessResourcesForTests(plovis::platform::ProcessResources* resources);

private:
    void saveGpuSettings();
    void changePlayoutPriority(bool prioritize);

    QLabel* deviceLabel_ = nullptr;
    QComboBox* adapterBox_ = nullptr;
    QCheckBox* softwareDecoding_ = nullptr;
    QLabel* runtime_ = nullptr;
    QLabel* restart_ = nullptr;
    QLabel* error_ = nullptr;
    QCheckBox* prioritize_ = nullptr;
    QLabel* priorityNote_ = nullptr;
};
