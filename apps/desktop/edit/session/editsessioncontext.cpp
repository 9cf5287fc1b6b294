#include "edit/session/editsessioncontext.h"

#include "app/localizedtext.h"
#include "edit/widgets/editpanel.h"
#include "playlist/playlistmodel.h"

Q_LOGGING_CATEGORY(lcEditSession, "orvane.edit.session")

void EditSessionContext::showError(const QString& text) const
{
    qCInfo(lcEditSession, "EDIT error: %s", qUtf8Printable(text));
    if (panel)
        panel->showStatus(text, true);
}

// The panel does not display information; the log keeps it.
void EditSessionContext::showInfo(const QString& text) const
{
    qCInfo(lcEditSession, "%s", qUtf8Printable(text));
    if (panel)
        panel->showStatus(text, false);
}

void EditSessionContext::postError(const char* textId) const
{
    qCInfo(lcEditSession, "EDIT error: %s", textId);
    if (panel)
        panel->postPanelMessage(LocalizedText(textId), true);
}

bool EditSessionContext::isEditingOnAirClip() const
{
    return model && clip.itemId != 0 && clip.itemId == model->onAirItemId();
}

bool EditSessionContext::isEditLocked() const
{
    return !model || model->isItemSettingsLocked(clip.itemId) || isEditingOnAirClip();
}
