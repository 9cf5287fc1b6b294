#pragma once

// The header row of the ON AIR panel: section title, channel mixer button, the SINGLE / MULTI
// output mode buttons and the player background colour button with its menu. Its widgets are
// children of the panel; it keeps which outputs may be chosen and the background colour, and
// reports the operator's choices as its signals, which ProgramPanel passes on. GUI thread only.

#include <QColor>
#include <QIcon>
#include <QList>
#include <QObject>

#include <functional>

class QAction;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QWidget;

class ProgramHeaderRow : public QObject
{
    Q_OBJECT

public:
    // multiOutputMode answers the output mode the panel shows.
    ProgramHeaderRow(QWidget* panel, std::function<bool()> multiOutputMode);

    // The row's layout, for the panel's main layout to take.
    QHBoxLayout* layout() const { return row; }

    void setChannelMixerMode(bool multichannel);
    void setVideoOutputAvailable(bool available);
    bool isVideoOutputAvailable() const { return videoOutputAvailable; }
    void setMultiOutputAvailable(bool available);
    bool isMultiOutputAvailable() const { return multiOutputAvailable; }
    void updateVideoOutputButtons(bool multi);

    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return background; }
    static QIcon makeColorSwatchIcon(const QColor& color);

    void retranslateUi();

signals:
    void channelMixerRequested();
    void videoOutputRequested();
    void videoOutputModeRequested(bool multi);
    void playerBackgroundRequested(QColor color);

private:
    void updateVideoOutputToolTip();
    void updateBackgroundColorButton();
    void chooseOtherBackgroundColor();

    QWidget* panel = nullptr;
    std::function<bool()> multiOutputMode;
    QHBoxLayout* row = nullptr;
    QLabel* sectionTitle = nullptr;
    QPushButton* channelMixerButton = nullptr;
    QPushButton* multiOutputButton = nullptr;
    QPushButton* videoOutputButton = nullptr;
    QToolButton* backgroundColorButton = nullptr;
    QMenu* backgroundColorMenu = nullptr;
    QAction* backgroundTitleAction = nullptr;
    QList<QAction*> backgroundPresetActions;
    QAction* backgroundOtherAction = nullptr;

    QColor background = Qt::black;
    bool videoOutputAvailable = true;
    bool multiOutputShown = false;
    bool multiOutputAvailable = false;
};
