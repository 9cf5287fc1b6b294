#pragma once

// The AUDIO CH module of the EDIT panel: sixteen channel check boxes in two rows of eight and
// the channel information at the right of the module's header. GUI thread.

#include "edit/widgets/hardwarepanelwidget.h"

class QCheckBox;
class QLabel;

class EditAudioChannelModule : public HardwarePanelWidget
{
    Q_OBJECT

public:
    explicit EditAudioChannelModule(QWidget* parent = nullptr);
    ~EditAudioChannelModule() override;

    void retranslateUi();
    // sourceChannels is clamped to 0..16; bit i of channelMask checks channel i + 1.
    void setChannels(int sourceChannels, int channelMask, bool editable);

    // Channel index 0..15 (the box labelled index + 1).
    QCheckBox* channel(int index) const { return channels_[index]; }
    QLabel* info() const { return info_; }

private:
    QLabel* title_ = nullptr;
    QLabel* info_ = nullptr;
    QCheckBox* channels_[16] = {};
    int sourceChannels_ = 0;
    int channelMask_ = -1;
    bool editable_ = false;
};
