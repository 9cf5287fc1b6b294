#pragma once

// The column captions above the multi-row strips ("OUT 1" to "OUT 3" in their accents, with the
// caption of each column at its right), laid out over the list's cells; hidden outside the
// multi-row mode. A child of the playlist panel, which sets the captions. GUI thread only.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QListView;
class QPaintEvent;

class MultiRowHeader : public QWidget
{
public:
    MultiRowHeader(QWidget* parent, QListView* list);
    ~MultiRowHeader() override;

    std::function<QString(int column)> captionProvider;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QListView> list;
};
