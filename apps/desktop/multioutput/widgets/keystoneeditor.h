#pragma once

// The modal dialog of one keystone edit: the corner canvas, the corner fields and the size
// controls. Every change goes through `apply` at once; the caller decides after exec() what OK
// and Cancel mean. Lives on the caller's stack for one edit; GUI thread only.

#include "multioutput/keystonecorners.h"

#include <QPointer>
#include <QString>

#include <array>
#include <functional>

class QDialog;
class QDoubleSpinBox;
class QGridLayout;
class QHBoxLayout;
class QSlider;
class QWidget;

namespace plovis {

class KeystoneCanvas;

class KeystoneEditor
{
public:
    using Apply = std::function<void(const KeystoneCorners&)>;

    KeystoneEditor(QWidget* parent, const QString& title, const KeystoneCorners& initial, Apply apply);
    ~KeystoneEditor();
    KeystoneEditor(const KeystoneEditor&) = delete;
    KeystoneEditor& operator=(const KeystoneEditor&) = delete;

    // True when the operator pressed OK.
    bool exec();

private:
    void buildCornerFields(QGridLayout* grid);
    void buildSizeControls(QHBoxLayout* row);
    void setCornerFields(const KeystoneCorners& corners);
    void resetSizeControls();
    void showOnCanvas(const KeystoneCorners& corners);
    void cornerFieldChanged();
    void canvasDragged(const KeystoneCorners& corners);
    void sliderChanged(int value);
    void sizeFieldChanged(double percent);
    void reset();
    void applySize(double percent);

    // Heap-allocated under its parent: should the parent go during the nested event loop, the
    // dialog goes with it and this guard turns null instead of deleting it twice.
    QPointer<QDialog> dialog;
    KeystoneCanvas* canvas = nullptr;
    std::array<QDoubleSpinBox*, 8> cornerFields{};  // X then Y of each corner, corners in order
    QSlider* sizeSlider = nullptr;
    QDoubleSpinBox* sizeField = nullptr;
    KeystoneCorners base;
    bool updatingCornerFields = false;
    bool updatingSize = false;
    Apply apply;
};

} // namespace plovis
