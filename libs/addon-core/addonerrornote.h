#pragma once

// The note of an add-on's last failed job (`AddonErrorNote`): the state folder + "/" + id +
// ".error.txt", the UTF-8 message without a line end (empty when the failure had none).
// Written by job execution after a failed job, removed by a successful one and by a request
// that queued a new job; read by the pending operations and the management page. Any thread.

#include <QString>

#include <optional>

class AddonErrorNote {
public:
    static QString path(const QString& root, const QString& id);

    // Writes the message through writeFileAtomically; false when it could not be written.
    static bool write(const QString& root, const QString& id, const QString& message);

    // The note's text; none when there is no readable note.
    static std::optional<QString> read(const QString& root, const QString& id);

    static void remove(const QString& root, const QString& id);
};
