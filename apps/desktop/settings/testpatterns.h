#pragma once

// The operator's list of test pattern files ("testPatterns/entries") and the catalogue of the
// patterns that come with the program ("catalog.json" in "assets/testpatterns" beside the
// programs). An entry is "builtin:" and a file name of the catalogue's "media" folder, or the
// canonical path of a file the operator chose. Until the key exists the list is the catalogue.
//
// A "builtin:" entry names a file inside "media" only: a name with a folder part or "..",
// which an imported settings file can carry, resolves to no path at all, and so does an entry
// holding a NUL (the system would open the path cut short at it). The list itself is returned
// as stored, so a page that rewrites it keeps what the operator did not touch.
// Any thread.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class QSettings;

inline constexpr char kTestPatternEntriesKey[] = "testPatterns/entries";
inline constexpr char kBuiltinTestPatternPrefix[] = "builtin:";

// The application directory joined with "assets/testpatterns".
QString testPatternAssetsDir();
// The catalogue's entries in file order; empty when the file does not open. Logs
// "READ_SOURCE test-pattern-catalog <path> opened=<bool>".
QStringList loadTestPatternCatalog();
// The entries of a catalogue document: each element that is a non-empty bare file name becomes
// "builtin:" and that name; a document that does not parse or is not an array gives none.
QStringList testPatternCatalogEntries(const QByteArray& json);
// The stored list when the key exists (also when it is empty), else the catalogue.
QStringList readTestPatternEntries(const QSettings& settings);
// Stores the list under the key and syncs. A store that is not writable (or already reports an
// error) is refused without writing; when the store reports an error after the write, the
// previous value is put back, or the key removed when there was none. True only when stored.
bool writeTestPatternEntries(QSettings& settings, const QStringList& entries);
// The file an entry stands for; empty for a "builtin:" entry whose name is not a bare file name
// and for an entry holding a NUL.
QString resolveTestPatternPath(const QString& entry);
// True when the lower-cased suffix of the path's file name is one of the 21 media extensions of
// the test pattern file filter ("mp4" … "aiff"); "clip.MP4" is, "clip.mp4.part" is not.
bool isSupportedMediaFile(const QString& path);

// Tests point the assets folder elsewhere; empty restores the application directory's.
void setTestPatternAssetsDirForTests(const QString& folder);
// Tests: consulted after the write's sync; returning true makes that sync count as failed.
void setTestPatternWriteFaultForTests(std::function<bool()> fault);
