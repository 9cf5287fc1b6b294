#pragma once

// EditSessionSettings: the settings the operator has staged for the clip in EDIT and not yet
// applied, and the slots that stage them (Start and End Mode, fades, repeat, GOTO, nominal
// volume and delay, aspect, MULTI row timing). A staged copy is merged field by field with the
// stored settings (mergeEditSettings), so a field the operator did not touch follows changes
// made elsewhere; it reaches the playlist model only through apply or autoApply, and either
// clears EDIT. Points, thumbnail and audio channels stage through this class too
// (EditSessionPoints, EditSessionAudio). Created and owned by EditSessionController, whose
// public staging calls and settings slots hand on to it and which installs the hooks; GUI
// thread only.

#include "edit/session/editsessioncontext.h"
#include "playlist/playlisttypes.h"

#include <functional>
#include <optional>

// The merge of a staged edit: every field whose staged value differs from the base takes the
// staged value, every other field follows current (changes made elsewhere meanwhile).
PlaylistItemSettings mergeEditSettings(const PlaylistItemSettings& current, const PlaylistItemSettings& base,
                                       const PlaylistItemSettings& staged);

// Linear amplitude of a nominal volume; 0 (silence) below -95.9 dB.
double nominalVolumeGain(int tenthsDb);

class EditSessionSettings
{
public:
    // What the settings ask of the controller: the panel refresh after every staging, and the
    // reset of the editor (unload and PFL off) that ends an apply.
    struct Hooks
    {
        std::function<void()> updatePanel;
        std::function<bool()> resetEditor;
    };

    EditSessionSettings(const EditSessionContext& context, Hooks hooks);

    EditSessionSettings(const EditSessionSettings&) = delete;
    EditSessionSettings& operator=(const EditSessionSettings&) = delete;

    // Stages settings for the clip in EDIT (the stored ones clear the staged state), then
    // refreshes the panel; false without the clip in the model.
    bool stage(const PlaylistItemSettings& settings);
    // The clip in EDIT with its staged settings merged in; none without a clip in EDIT.
    std::optional<PlaylistItem> effective() const;
    std::optional<PlaylistItemSettings> current() const;
    bool hasPendingChanges() const;
    // Drops the staged settings (a new clip, an unload, an apply).
    void clear();

    // Apply: the merge into the model, then EDIT cleared; refused while loading, unloading, ON
    // AIR, shutting down or without a ready clip. autoApply (the clip goes ON AIR) keeps the
    // stored In/Out when the model has them frozen and always clears EDIT.
    void apply();
    bool autoApply();

    void setStartMode(PlaylistStartMode mode);
    void toggleStartMode();
    void setEndMode(PlaylistEndMode mode);
    void setGotoTarget(qulonglong itemId);
    void setRepeatOptions(int count, PlaylistRepeatEndMode endMode);
    // Durations in ms; the end crossfade only with End Mode Repeat, Next or GOTO.
    void setFadeIn(bool enabled, qlonglong durationMs);
    void setFadeOut(bool enabled, qlonglong durationMs);
    void setEndCrossfade(bool enabled, qlonglong durationMs);
    void toggleFadeOut();
    void setNominalVolume(int volumeTenthsDb);
    void setNominalDelayFrames(int frames);
    void setAspectMode(PlaylistAspectMode mode);
    void setRowTiming(PlaylistRowTiming timing);
    void setRowStart(qlonglong startMs);
    void setRowLength(PlaylistRowLength length);

private:
    // The shared staging steps: condition and change on a copy of the effective settings, then
    // stage; the report follows from the slot.
    bool stageEdit(const std::function<bool(const PlaylistItemSettings&)>& condition,
                   const std::function<void(PlaylistItemSettings&)>& change,
                   const std::function<void(const PlaylistItemSettings&)>& onSuccess, const QString& failureText,
                   bool refreshOnFailure);
    void setFade(PlaylistFadeSettings PlaylistItemSettings::*member, const QString& label, const QString& failureText,
                 bool enabled, qlonglong durationMs, bool crossfade);

    const EditSessionContext& context;
    Hooks hooks;
    std::optional<PlaylistItemSettings> staged;
    std::optional<PlaylistItemSettings> base;
};
