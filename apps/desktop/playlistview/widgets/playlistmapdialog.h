#pragma once

// The playlist map: what plays, clip after clip, when a clip is started and every End Mode is
// followed, with the total time, the predicted arrival point and why the mapping stopped. Display
// only. GUI thread.

#include <QtGlobal>

class PlaylistModel;
class QDialog;
class QWidget;

// The dialog for the clip, built but not shown (the caller owns it); the sequence is computed once.
QDialog* createPlaylistMapDialog(QWidget* parent, const PlaylistModel* model, quint64 itemId);
// Builds the dialog and runs it modally; nothing without a model.
void runPlaylistMapDialog(QWidget* parent, const PlaylistModel* model, quint64 itemId);
