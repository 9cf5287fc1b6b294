#pragma once

// Chooses the NDI destination of one picture (source 0 ON AIR, 1 preview, 2 OUT2, 3 OUT3):
// writes the registry itself and ignores the wheel unless it has focus. GUI thread.

#include <QComboBox>

#include <functional>

namespace plovis {

class NdiDestinationCombo : public QComboBox
{
public:
    NdiDestinationCombo(int sourceIndex, QWidget* parent = nullptr);
    ~NdiDestinationCombo() override;

    // Rebuilds the items from a freshly loaded registry.
    void refreshItems();

    // Called when the store refused a choice (the box then shows what is stored again).
    std::function<void()> onStoreFailed;

protected:
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The user picked an item: store it as this picture's destination.
    void chooseCurrent();

    int sourceIndex_ = 0;
    bool updating_ = false;
};

} // namespace plovis
