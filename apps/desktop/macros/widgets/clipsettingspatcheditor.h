#pragma once

// The clip-settings form of an itemSettings step: one row per setting, each with its own check
// box. Only checked rows are in the step's settings patch; an unchecked setting stays as the clip
// has it. The rows are filled from a copy of the step before any signal is connected, so building
// the form writes nothing; each later edit goes to the step that is current at that moment.
// "Apply to clip now" hands the patch to the runner at once. GUI thread only.

#include "playlist/macrorecords.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QStringList>

#include <functional>

class MacroRunner;
class PlaylistModel;
class QCheckBox;
class QFormLayout;
class QWidget;

class ClipSettingsPatchEditor;

// Reads a key path of one or two names joined by "."; undefined when absent.
QJsonValue patchValue(const QJsonObject& patch, const QString& keyPath);
// Writes a key path; an undefined value removes it, and a nested object left empty goes too.
void setPatchValue(QJsonObject& patch, const QString& keyPath, const QJsonValue& value);

// One row of the form, for as long as the form exists.
struct PatchFieldBinding
{
    ClipSettingsPatchEditor* editor = nullptr;
    QCheckBox* enable = nullptr;
    QString keyPath;
    std::function<QJsonValue()> read; // the editor's value in the patch's form
};

struct PatchEditorHooks
{
    PlaylistModel* model = nullptr;
    MacroRunner* runner = nullptr;
    bool japanese = false;
    std::function<MacroStep*()> currentStep;           // null when no row is current
    std::function<QString(quint64 itemId)> targetText; // the step target selection's text
    std::function<void()> stepEdited;                  // refreshes and commits unless blocked
    std::function<void(const QString&)> showMessage;
};

class ClipSettingsPatchEditor : public QObject
{
public:
    // Adds the rows to `form`; their widgets are children of `parent`, which owns this editor.
    ClipSettingsPatchEditor(PatchEditorHooks hooks, QFormLayout* form, const MacroStep& step, QWidget* parent);

    void updatePatchField(const PatchFieldBinding& binding);
    void togglePatchField(const PatchFieldBinding& binding, bool checked);
    void applySettingsNow();

private:
    QString localized(const char* japaneseText, const char* englishText) const;
    void addSettings(const MacroStep& step);
    PatchFieldBinding addPatchRow(const QString& keyPath, const QString& label, QWidget* editor,
                                  std::function<QJsonValue()> read);
    void addChoiceField(const QString& keyPath, const QString& label, const QStringList& options, int currentIndex);
    void addSwitchField(const QString& keyPath, const QString& label, bool value);
    void addNumberField(const QString& keyPath, const QString& label, qint64 value, double minimum, double maximum,
                        double scale, int decimals, const QString& suffix, bool allowUnset);
    void addRepeatCountField(qint32 repeatCount);
    void addGotoField(quint64 gotoTargetItemId);
    // The patch entry when present, else `fallback`.
    QJsonValue effective(const QString& keyPath, const QJsonValue& fallback) const;

    PatchEditorHooks hooks_;
    QFormLayout* form_ = nullptr;
    QWidget* parent_ = nullptr;
    QJsonObject initialPatch_;
};
