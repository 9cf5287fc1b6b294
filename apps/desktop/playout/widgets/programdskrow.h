#pragma once

// The DSK row of the ON AIR panel ("programEffectsActionPanel"): the DSK toggle and the DSK
// layer's PLAY / PAUSE. It keeps the DSK layer state the playout reports, derives the buttons'
// enabled state, tooltips and accessible names from it, and reports clicks as its signals, which
// ProgramPanel passes on. Its widgets are children of the panel. GUI thread only.

#include <QList>
#include <QObject>
#include <QString>

class QPushButton;
class QWidget;

class ProgramDskRow : public QObject
{
    Q_OBJECT

public:
    explicit ProgramDskRow(QWidget* panel);

    // 1 preparing, 3 failed, anything else idle.
    void setState(int state, const QString& itemName, const QString& error);
    void setOn(bool on);
    void setQueued(bool queued);
    void setTransport(bool playing, bool enabled);
    void setSelectable(bool selectable);
    // Whether the DSK toggle works (the condition its button is enabled under).
    bool canToggle() const;
    // DSK, PLAY, PAUSE: for the panel's tab order.
    QList<QWidget*> buttons() const;
    QWidget* widget() const { return row; }

    void refresh();
    void retranslateUi();

signals:
    void toggleRequested();
    void playRequested();
    void pauseRequested();

private:
    QWidget* row = nullptr;
    QPushButton* onButton = nullptr;
    QPushButton* playButton = nullptr;
    QPushButton* pauseButton = nullptr;

    int state = 0;
    bool selectable = false;
    bool queued = false;
    bool on = false;
    bool playing = false;
    bool transportEnabled = false;
    QString itemName;
    QString error;
};
