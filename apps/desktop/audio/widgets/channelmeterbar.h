#pragma once

#include <QWidget>

namespace plovis {

// The level bar beside a trim slider: dark when the channel does not exist in the media,
// otherwise one colour by level (red above -6 dB, yellow above -18 dB, else teal).
class ChannelMeterBar : public QWidget
{
public:
    explicit ChannelMeterBar(QWidget* parent = nullptr);

    // dB clamped to -60..0 (NaN counts as -60); repaints only on a change of 0.05 dB or more
    // or of the active flag.
    void setLevel(double db, bool active);
    double level() const { return m_level; }
    bool isActive() const { return m_active; }

protected:
    void paintEvent(class QPaintEvent* event) override;

private:
    double m_level = -60.0;
    bool m_active = false;
};

} // namespace plovis
