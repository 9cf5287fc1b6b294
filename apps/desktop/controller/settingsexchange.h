#pragma once

// Settings export and import (File menu and the settings dialog's Save / Reset page) and the
// re-application of replaced settings to the running controller. The export writes the
// transferable settings to a JSON file the operator names; the import applies such a file
// through the whole-settings apply path and then re-applies everything; a reset in the dialog
// re-applies the same way. Each outcome is a message (source "SETTINGS") and, while the dialog is
// open, its Save / Reset status line.
//
// The menu entries open their file dialogs one event-loop turn after the request. Every step of
// the re-application runs only while its target exists. Owned by MainController::Impl; GUI
// thread only.

#include "app/localizedtext.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class ControllerSettingsDialog;
class QWidget;
class UserInfoCenter;

namespace plovis {
class UiLanguageManager;
}

class SettingsExchange : public QObject
{
public:
    // Answers a file dialog: (parent, proposed name or empty) → the chosen path, empty when cancelled.
    using FileQuestion = std::function<QString(QWidget* parent, const QString& proposed)>;

    // The running components, in the order they are re-applied; an empty one is skipped.
    struct Reapply
    {
        std::function<void()> testPatternMenu;
        std::function<void()> outputDisplay;
        std::function<void()> networkVideo;
        std::function<void()> clockSettings;
        std::function<void()> timeMode;
        std::function<void()> shortcuts;
        std::function<void()> midi;
        std::function<void()> streamDeck;
        std::function<void()> playerBackground;
        // The default skin; false when it could not be applied.
        std::function<bool()> skin;
        std::function<void()> playlistSettings;
        std::function<void()> onAirSettings;
        std::function<void()> switcherSettings;
        std::function<void()> audioOutputs;
    };

    struct Services
    {
        QPointer<QWidget> controllerWindow;
        UserInfoCenter* infoCenter = nullptr;
        plovis::UiLanguageManager* languageManager = nullptr;
        std::function<ControllerSettingsDialog*()> openDialog;
        Reapply reapply;
        // Tests answer the dialogs; empty: the real modal file dialogs.
        FileQuestion askExportPath;
        FileQuestion askImportPath;
    };

    explicit SettingsExchange(Services services, QObject* parent = nullptr);

    // From the File menu: the dialog one turn later.
    void requestExport();
    void requestImport();

    void exportSettingsToFile();
    void importSettingsFromDialog();
    // Every step of the re-application; false, reported, when the skin or the language failed.
    bool applyImportedSettings();

    // "orvane-settings-yyyyMMdd-HHmmss.json" at the current local time.
    static QString defaultExportName();

private:
    QWidget* dialogParent() const;
    void report(bool ok, const char* successTextId);
    void reportText(bool ok, const LocalizedText& text);

    Services services;
};
