#include "app/widgets/applicationstylesheet.h"

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QStyle>
#include <QWidget>

namespace plovis {

namespace {

// What Qt's own repolish does for one widget, for the widgets Qt would reach: those it polished
// and everything below them.
void polishTree(QWidget* widget, bool below, QEvent& change)
{
    const bool polish = below || widget->testAttribute(Qt::WA_WState_Polished);
    if (polish) {
        widget->style()->polish(widget);
        QCoreApplication::sendEvent(widget, &change);
    }
    // Copied first: a widget's style change may add or remove children of its own.
    QList<QPointer<QWidget>> children;
    for (QObject* child : widget->children()) {
        // Windows among the children (menus, dialogs) are walked as windows of their own.
        if (child->isWidgetType() && !static_cast<QWidget*>(child)->isWindow())
            children.append(static_cast<QWidget*>(child));
    }
    for (const QPointer<QWidget>& child : std::as_const(children)) {
        if (child)
            polishTree(child, polish, change);
    }
}

} // namespace

bool setApplicationStyleSheet(const QString& sheet)
{
    if (qApp->styleSheet() == sheet)
        return false;
    QStyle* style = QApplication::style();
    // The first sheet installs the style-sheet style and the last one removes it: Qt's own way.
    if (sheet.isEmpty() || qApp->styleSheet().isEmpty() || !style || !style->inherits("QStyleSheetStyle")) {
        qApp->setStyleSheet(sheet);
        return true;
    }
    // Unpolishing the application forgets the rules Qt cached per widget, which is the list its
    // repolish walks; the new sheet then restyles nothing by itself, and each window's widgets
    // are polished once, in tree order.
    style->unpolish(qApp);
    qApp->setStyleSheet(sheet);
    style->polish(qApp);
    QEvent change(QEvent::StyleChange);
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        windows.append(window);
    for (const QPointer<QWidget>& window : std::as_const(windows)) {
        if (window)
            polishTree(window, false, change);
    }
    return true;
}

} // namespace plovis
