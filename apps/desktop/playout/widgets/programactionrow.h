#pragma once

// The action row at the foot of the ON AIR panel ("programActionPanel"): OFF AIR / PLAY / PAUSE
// and FTB, with the DSK row (hidden until the panel has a place for it). It keeps the transport
// state the playout reports and reports clicks as its signals, which ProgramPanel passes on. Its
// widgets are children of the panel. GUI thread only.

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class ProgramDskRow;
class QPushButton;
class QWidget;

class ProgramActionRow : public QObject
{
    Q_OBJECT

public:
    explicit ProgramActionRow(QWidget* panel);
    ~ProgramActionRow() override;

    QWidget* widget() const { return actionPanel; }
    ProgramDskRow* dsk() const { return dskRow.get(); }

    void setTransportShortcutText(const QString& keys);
    QString transportShortcutText() const { return shortcutText; }
    // Logs a change of state; the panel hands hasMedia on to the other parts.
    void setPlaybackState(bool hasMedia, bool playing);
    bool hasMedia() const { return media; }
    bool isPlayActive() const;
    void setOffAirButtonVisible(bool visible);
    void setFtbActive(bool active);
    bool isFtbActive() const;
    void setFtbPanelVisible(bool visible);
    bool isFtbPanelVisible() const { return ftbVisible; }
    // The FTB panel keeps the audio strip's width.
    void setFtbPanelWidth(int width);
    // DSK, PLAY, PAUSE, then OFF AIR, PLAY, PAUSE, FTB: for the panel's tab order.
    QList<QWidget*> buttons() const;
    void retranslateUi();

signals:
    void offAirRequested();
    void playRequested();
    void pauseRequested();
    void ftbRequested();

private:
    QWidget* actionPanel = nullptr;
    std::unique_ptr<ProgramDskRow> dskRow;
    QWidget* ftbActionPanel = nullptr;
    QPushButton* offAirButton = nullptr;
    QPushButton* playButton = nullptr;
    QPushButton* pauseButton = nullptr;
    QPushButton* ftbButton = nullptr;

    bool media = false;
    bool ftbVisible = true;
    QString shortcutText;
};
