#include "playlistview/widgets/playlistpanelkeyfilter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include <utility>

PlaylistPanelKeyFilter::PlaylistPanelKeyFilter(QWidget* panel,
                                               std::function<void(int step, Qt::FocusReason reason)> selectRelative)
    : panel(panel)
    , selectRelative(std::move(selectRelative))
{
}

bool PlaylistPanelKeyFilter::filterKeyPress(QObject* watched, QKeyEvent* key)
{
    return filterTab(watched, key) || filterArrow(watched, key, false);
}

bool PlaylistPanelKeyFilter::filterShortcutOverride(QObject* watched, QKeyEvent* key)
{
    return filterArrow(watched, key, true);
}

bool PlaylistPanelKeyFilter::applies(QObject* watched) const
{
    if (!watched->isWidgetType())
        return false;
    const auto* widget = static_cast<QWidget*>(watched);
    return widget->window() == panel->window() && panel->isVisible() && !QApplication::activeModalWidget()
           && !QApplication::activePopupWidget();
}

bool PlaylistPanelKeyFilter::filterTab(QObject* watched, QKeyEvent* key)
{
    if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
        return false;
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    if (!applies(watched) || qobject_cast<QTextEdit*>(watched) || qobject_cast<QPlainTextEdit*>(watched))
        return false;
    key->accept();
    selectRelative(key->key() == Qt::Key_Tab ? 2 : -2, Qt::TabFocusReason);
    return true;
}

bool PlaylistPanelKeyFilter::filterArrow(QObject* watched, QKeyEvent* key, bool shortcutOverride)
{
    if (key->key() != Qt::Key_Up && key->key() != Qt::Key_Down)
        return false;
    // The keypad flag is no modifier a user holds.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    if (!panel->isEnabled() || !applies(watched))
        return false;
    key->accept();
    if (shortcutOverride)
        return true;
    selectRelative(key->key() == Qt::Key_Down ? 1 : -1, Qt::OtherFocusReason);
    return true;
}
