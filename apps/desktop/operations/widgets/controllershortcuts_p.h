#pragma once

#include "operations/catalog/controlleractioncatalog.h"
#include "operations/controlleroperations.h"
#include "operations/widgets/controllershortcuts.h"
#include "operations/widgets/playlistshortcutview.h"
#include "operations/widgets/programshortcutview.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>

#include <functional>

class QShortcut;

class ControllerShortcuts::Impl : public QObject
{
public:
    using CatalogAction = plovis::shortcutSettings::Action;
    using Handler = std::function<void()>;

    Impl(QWidget* window, PlaylistShortcutView* playlistPanel, ProgramShortcutView* programPanel,
         ControllerOperations* operations, QAction* addFilesAction, QAction* exitAction);
    ~Impl() override;

    void reloadBindings();
    bool trigger(const QString& actionId, const char* source);

    void registerAction(CatalogAction action, QWidget* window, Handler handler);
    void registerMenuAction(CatalogAction action, QAction* menuAction);
    void activateShortcut(const QString& actionId, QWidget* window);
    QString keyText(CatalogAction action) const;
    void updateShortcutsForFocus(QWidget* focus);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Operation = ControllerOperations::Action;

    Handler plainHandler(Operation operation) const;
    Handler valueHandler(Operation operation, int value) const;
    Handler listHandler(Operation operation, const QVariantList& arguments) const;
    QShortcut* createKeyShortcut(CatalogAction action, const QString& id, QWidget* window);
    QList<QKeySequence> keysOf(CatalogAction action) const;
    void labelMenuAction(CatalogAction action, QAction* menuAction);
    void registerPlaylistMenuActions();
    void registerWindowMenuActions();
    void createSettingsShortcut();
    void registerNumberShortcuts();
    void sendTooltips();
    // The playlist panel while it lives, else null.
    PlaylistShortcutView* livePlaylistPanel() const;
    // The ON AIR panel while it lives, else null.
    ProgramShortcutView* liveProgramPanel() const;

    QJsonObject bindings;
    PlaylistShortcutView* playlistPanel = nullptr;
    QPointer<QObject> playlistPanelObject;
    ProgramShortcutView* programPanel = nullptr;
    QPointer<QObject> programPanelObject;
    QElapsedTimer offAirPressTimer;
    QList<QPair<CatalogAction, QPointer<QShortcut>>> keyShortcuts;
    QList<QPair<CatalogAction, QPointer<QAction>>> menuActions;
    QList<QPointer<QShortcut>> inputSensitiveShortcuts;
    QHash<QString, Handler> handlers;

    QPointer<QWidget> window;
    QPointer<ControllerOperations> operations;
};

// Clears the action's own shortcuts and shows the keys after a tab in its text; follows later
// text changes (retranslation) through the action's changed() signal, connected once.
void setMenuKeyLabel(QObject* context, QAction* action, const QList<QKeySequence>& keys);
// Text before the first tab, then a tab and the "orvaneMenuKeyLabel" property when it is set.
void applyMenuKeyLabel(QAction* action);
// A red-framed notice in the middle of the window, hidden again after the given time.
void showCenterNotice(QWidget* window, const QString& text, int milliseconds);
