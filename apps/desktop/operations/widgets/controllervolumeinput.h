#pragma once

// The volume keys of the controller window: Ctrl+Up/Down step the ON AIR clip volume and
// Shift+Up/Down the master volume by 1 dB (AdjustItemVolume / AdjustMasterVolume with +10 or
// -10, source "Shortcut"). They are not QShortcuts and cannot be rebound. An application-wide
// event filter, so it sees the keys before the focused widget does; keys typed into a text
// input, keys of other windows and keys while a modal dialog is up pass untouched.
// Created by ControllerShortcuts; GUI thread only.

#include <QObject>
#include <QPointer>

class ControllerOperations;
class QWidget;

class ControllerVolumeInput : public QObject
{
public:
    // Installs itself on the application object; Qt drops the filter when it is destroyed.
    ControllerVolumeInput(ControllerOperations* operations, QWidget* window, QObject* parent);
    ~ControllerVolumeInput() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<ControllerOperations> operations;
    QPointer<QWidget> window;
};
