#pragma once

// The playlist panel of the controller window. The keyboard shortcuts hand it the key texts of
// "LoadEdit" and "TakeOnAir" for its button tooltips. Created by the main controller with its
// model, the controller window as parent, its message centre and the shared ControllerOperations
// (a private one when none is given). GUI thread only.

#include <QPointer>
#include <QString>
#include <QWidget>

class ControllerOperations;
class PlaylistModel;
class QEvent;
class QPushButton;
class UserInfoCenter;

class PlaylistPanel : public QWidget
{
    Q_OBJECT

public:
    // model and infoCenter stay owned by the caller and may be null.
    PlaylistPanel(PlaylistModel* model, QWidget* parent, bool createThumbnailer, UserInfoCenter* infoCenter,
                  bool createClock, ControllerOperations* operations);
    ~PlaylistPanel() override;

    // Keeps both key texts (applied again on retranslation) and sets the EDIT and ON AIR
    // button tooltips from them.
    void setShortcutTooltips(const QString& editKeys, const QString& onAirKeys);

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateActionButtons();

    PlaylistModel* model = nullptr;
    UserInfoCenter* infoCenter = nullptr;
    QPointer<ControllerOperations> operations;
    QPushButton* editButton = nullptr;
    QPushButton* onAirButton = nullptr;
    QString editShortcutText;
    QString onAirShortcutText;
};
