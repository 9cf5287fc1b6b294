#pragma once

// The ON AIR panel of the controller window. The playout controller reports the ON AIR state
// through setPlaybackState; the keyboard shortcuts put their key text into the transport
// tooltips and ask hasMedia before OFF AIR. Created by the main controller with the controller
// window as parent and the shared ControllerOperations (a private one when none is given).
// GUI thread only.

#include <QPointer>
#include <QString>
#include <QWidget>

class ControllerOperations;
class QEvent;
class QPushButton;

class ProgramPanel : public QWidget
{
    Q_OBJECT

public:
    ProgramPanel(QWidget* parent, ControllerOperations* operations);
    ~ProgramPanel() override;

    // Keeps the key text of the play/pause toggle and puts it into the PLAY and PAUSE tooltips.
    void setTransportShortcutText(const QString& keys);
    QString transportShortcutText() const { return transportShortcutText_; }

    // A clip is loaded ON AIR (false until the first state report).
    bool hasMedia() const { return hasMedia_; }
    // The playout's state report: media loaded and whether it plays.
    void setPlaybackState(bool hasMedia, bool playing);

protected:
    void changeEvent(QEvent* event) override;

private:
    static void setActiveProperty(QPushButton* button, bool active);

    QPointer<ControllerOperations> operations;
    QPushButton* playButton = nullptr;
    QPushButton* pauseButton = nullptr;
    QString transportShortcutText_;
    bool hasMedia_ = false;
};
