#pragma once

// A frameless white window over part of the screen, as a dialog an operator opens over an
// output window: tests take it away again to see the window below repainted.

#include <QPalette>
#include <QRect>
#include <QTest>
#include <QWidget>

#include <memory>

namespace plovis::test {

// Shown and exposed on return; null when it never appeared.
inline std::unique_ptr<QWidget> showCoverWindow(const QRect& geometry)
{
    auto cover = std::make_unique<QWidget>();
    cover->setWindowFlags(Qt::FramelessWindowHint);
    cover->setGeometry(geometry);
    QPalette white = cover->palette();
    white.setColor(QPalette::Window, Qt::white);
    cover->setPalette(white);
    cover->setAutoFillBackground(true);
    cover->show();
    if (!QTest::qWaitForWindowExposed(cover.get()))
        return nullptr;
    return cover;
}

} // namespace plovis::test
