/*
 * Routes the session's English status texts to the operator as errors. showStatus looks a text up
 * whole: a known text goes on through post as a LocalizedText, an unknown one is shown literally
 * with its EDIT prefix removed. Both ways attach pendingDetail_ and then clear it, so setDetail
 * has to be called right before the message it belongs to. A detail is used at most once, and it
 * is dropped even when nothing is shown.
 */
#include "edit/widgets/editpanelmessages.h"

#include "app/widgets/userinfocenter.h"

#include <QLatin1StringView>

namespace {

constexpr const char* kSource = "EDIT";

// Both pointers refer to string literals, so the id that statusTextId returns stays valid for the
// whole run and needs no owner.
struct StatusEntry
{
    const char* sessionText;
    const char* textId;
};

// The session's texts exactly as it emits them; some ids read "clip" where the session says
// "item".
constexpr StatusEntry kStatusTexts[] = {
    {"Could not create the EDIT player (ON AIR will continue)", "edit.error.player_create"},
    {"Could not unload the item from EDIT.", "edit.error.unload"},
    {"Could not go to the EDIT In point.", "edit.error.go_in"},
    {"Could not go to the EDIT Out point.", "edit.error.go_out"},
    {"Could not determine the EDIT end position.", "edit.error.end_position"},
    {"The EDIT player is unavailable (ON AIR will continue)", "edit.error.player_unavailable"},
    {"The file to load into EDIT could not be found.", "edit.error.file_missing"},
    {"Failed to load the file into EDIT.", "edit.error.load"},
    {"The In/Out points of an item currently on air cannot be changed.", "edit.error.points_locked"},
    {"Could not determine the current EDIT position.", "edit.error.current_position"},
    {"Set the In/Out point within the media duration.", "edit.error.point_outside_media"},
    {"Set the In point before the Out point and the end of the media.", "edit.error.in_order"},
    {"Set the Out point after the In point.", "edit.error.out_order"},
    {"Could not save the In/Out point.", "edit.error.save_points"},
    {"Could not save the Start Mode.", "edit.error.save_start_mode"},
    {"Could not save the End Mode.", "edit.error.save_end_mode"},
    {"Could not save the GOTO destination.", "edit.error.save_goto_target"},
    {"Could not save the repeat options.", "edit.error.save_repeat_options"},
    {"Could not save the fade-in settings.", "edit.error.save_fade_in"},
    {"Could not save the fade-out settings.", "edit.error.save_fade_out"},
    {"Could not save the end crossfade settings.", "edit.error.save_end_crossfade"},
    {"Could not save the nominal volume.", "edit.error.save_nominal"},
    {"EDIT Play failed.", "edit.error.play"},
    {"EDIT Pause failed.", "edit.error.pause"},
    {"Failed to stop EDIT.", "edit.error.stop"},
    {"Could not determine the EDIT scan position.", "edit.error.scan_position"},
    {"Failed to prepare EDIT for rewind.", "edit.error.prepare_rewind"},
    {"EDIT scan failed.", "edit.error.scan"},
    {"Failed to restore normal EDIT playback.", "edit.error.restore_playback"},
    {"EDIT seek failed.", "edit.error.seek"},
    {"EDIT ERROR | Only EDIT playback was stopped", "edit.error.playback_only_stopped"},
};

// Longest first: "EDIT " alone would also match the other two.
constexpr const char* kPrefixes[] = {"EDIT ERROR | ", "EDIT | ", "EDIT "};

} // namespace

EditPanelMessages::EditPanelMessages(UserInfoCenter* center)
    : center_(center)
{
}

// Compares the whole text with each entry in turn. "EDIT seek failed." yields "edit.error.seek",
// while the same words without the full stop yield null. A reworded session text therefore needs
// its table entry changed with it, or the operator gets the untranslated text.
const char* EditPanelMessages::statusTextId(const QString& sessionText)
{
    for (const StatusEntry& entry : kStatusTexts) {
        if (sessionText == QLatin1StringView(entry.sessionText))
            return entry.textId;
    }
    return nullptr;
}

// Removes one prefix at most: "EDIT | Disk full" becomes "Disk full". A text that has none of the
// prefixes comes back unchanged.
QString EditPanelMessages::stripStatusPrefix(const QString& text)
{
    for (const char* prefix : kPrefixes) {
        const QLatin1StringView view(prefix);
        if (text.startsWith(view, Qt::CaseSensitive))
            return text.mid(view.size());
    }
    return text;
}

void EditPanelMessages::showStatus(const QString& text, bool isError)
{
    // A non-error clears the detail too, so that it cannot turn up on a later, unrelated error.
    if (!center_ || !isError) {
        pendingDetail_.clear();
        return;
    }
    // The lookup needs the text with its prefix still on, because several table keys begin with
    // "EDIT " themselves.
    if (const char* id = statusTextId(text)) {
        post(LocalizedText(id), true);
        return;
    }
    center_->showError(QString::fromLatin1(kSource), stripStatusPrefix(text), pendingDetail_);
    pendingDetail_.clear();
}

void EditPanelMessages::post(const LocalizedText& text, bool show)
{
    // With show false nothing is sent, yet the detail is still cleared below.
    if (center_ && show)
        center_->showError(QString::fromLatin1(kSource), text, pendingDetail_);
    pendingDetail_.clear();
}
