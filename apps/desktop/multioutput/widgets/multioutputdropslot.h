#pragma once

// One deck's row of the multi-output assign bar: a local file dropped on it goes to
// dropHandler (only the first URL of a drag counts, and only when it names a local file).
// Owned by the assign bar through the Qt parent tree; GUI thread only.

#include <QFrame>
#include <QString>

#include <functional>

class QDragEnterEvent;
class QDropEvent;

namespace plovis {

class MultiOutputDropSlot : public QFrame
{
public:
    explicit MultiOutputDropSlot(QWidget* parent);
    ~MultiOutputDropSlot() override;

    std::function<void(const QString& path)> dropHandler;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

} // namespace plovis
