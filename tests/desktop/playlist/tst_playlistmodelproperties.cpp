// Random sequences of model operations, merges and imports of mutated exports included, keep
// every invariant of the model and its export valid. Seeded: a failure prints the seed, the
// step and the operations so far, and the same seed replays it exactly.

#include "playlist/playlistmodel.h"

#include "support/documentinvariants.h"
#include "support/playlistmodeltestaccess.h"
#include "support/playlistsignalrecorder.h"
#include "support/playlisttestdata.h"
#include "support/testmain.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <utility>

using Access = PlaylistModelTestAccess;
using plovis::test::playlistItemIdsOf;
using plovis::test::testClip;
using plovis::test::testHeader;

namespace {

// Sequence i runs with the first seed plus i. A seed printed by a failure can therefore be given
// back as the first seed, with the sequence count set to 1, to run just that sequence again.
constexpr quint32 kBaseSeed = 20261221;
constexpr int kSequences = 300;
// An upper bound, because a sequence ends at its first problem. With the defaults one data row
// runs 300 times 40, that is 12000 steps.
constexpr int kSteps = 40;

// PLAYLIST_PROPERTY_SEED replays from another first seed (the one a failure printed), and
// PLAYLIST_PROPERTY_SEQUENCES runs more or fewer sequences; CTest uses the fixed defaults.
int environmentNumber(const char* name, int fallback)
{
    // The flag tells a variable set to 0 from one that is unset or not a number: a count of 0
    // really runs no sequence, while unreadable text gives the fallback.
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

// Rows count from 1 within each playlist, in the order the clips stand in the document: clips of
// playlists 1, 2, 1 get rows 1, 1, 2. Edits that add, move or drop clips call this last, since
// they leave gaps or stale rows behind.
void fixRows(PlaylistDocument& document)
{
    QHash<int, int> rows;
    for (PlaylistItem& item : document.items)
        item.row = ++rows[item.playlistNumber];
}

// Drops clips and the jumps to them, so the leader's document stays valid.
void dropClips(PlaylistDocument& document, const std::function<bool(const PlaylistItem&)>& drop)
{
    // The IDs are gathered before anything changes, because a jump may stand in front of its
    // target in the list. The whole set has to be known before targets are cleared.
    QSet<quint64> dropped;
    for (const PlaylistItem& item : std::as_const(document.items)) {
        if (drop(item))
            dropped.insert(item.id);
    }
    document.items.removeIf([&](const PlaylistItem& item) { return dropped.contains(item.id); });
    for (PlaylistItem& item : document.items) {
        // A target of 0 means none. The End Mode stays as it was, so a clip may be left on Goto
        // with nowhere to go.
        if (dropped.contains(item.settings.gotoTargetItemId))
            item.settings.gotoTargetItemId = 0;
    }
    fixRows(document);
}

// Plays one random sequence against a model of its own. step() draws an operation, the chosen
// do... method notes it in the log, calls the model and returns what broke, and step() then checks
// the whole model. Choices come from one seeded generator, so adding, removing or reordering a
// draw changes what existing seeds replay. A Runner must stay where it was built, since the model
// is given the address of a member and the signal hooks capture this.
class Runner {
public:
    // `reentrant`: receivers of the model's signals now and then call back into the model with
    // a clip-level operation of their own, as a view or a controller may.
    Runner(quint32 seed, const QString& mediaFile, bool reentrant = false)
        : random(seed)
        , shuffleRandom(seed ^ 0x5eed)
        , mediaFile(mediaFile)
        , model(plovis::test::newQuietModel())
    {
        // The model gets a generator of its own, so however many numbers it takes for a shuffle,
        // the choice of the following operations does not shift.
        Access::setShuffleRandom(*model, &shuffleRandom);
        plovis::test::appendTestClips(*model, 1, 1, 4);
        Access::appendPlaylist(*model, testHeader(2));
        plovis::test::appendTestClips(*model, 2, 5, 3);
        // Connected after the model is filled: the hooks draw from the random generator, and
        // signals sent during the set-up would otherwise already use up numbers and start nested
        // operations.
        if (reentrant)
            connectReentrantReceivers();
    }

    // Empty when the step kept every property, else what broke.
    QString step()
    {
        // The limits below are cumulative, so the share of an operation is the distance to the
        // limit before it. Merges get 70 to 91, or 22 in 100; a choice of 37 is past 36 and below
        // 44 and runs doSettings().
        const int choice = pick(100);
        QString problem;
        if (choice < 8)
            problem = doCopy();
        else if (choice < 16)
            problem = doMove();
        else if (choice < 22)
            problem = doRemove();
        else if (choice < 26)
            problem = doPlaylistEdit();
        else if (choice < 36)
            problem = doReference();
        else if (choice < 44)
            problem = doSettings();
        else if (choice < 48)
            problem = doAnalysis();
        else if (choice < 58)
            problem = doBulk();
        else if (choice < 64)
            problem = doUndo();
        else if (choice < 70)
            problem = doReplace();
        else if (choice < 92)
            problem = doMerge();
        else
            problem = doImport();
        // A nested operation may rightly undo what the step checks for; the invariants still hold.
        const bool nestedRan = std::exchange(nestedOperations, 0) > 0;
        // The exchange above also cleared the counter, so a nested run excuses just the step it
        // happened in. The checks below still run for that step.
        if (!problem.isEmpty() && !nestedRan)
            return problem;
        const QString invariants = plovis::test::checkModelInvariants(*model);
        if (!invariants.isEmpty())
            return invariants;
        return plovis::test::checkPlaylistOrderShape(*model);
    }

    // Read by the test for its failure message. Most operations are noted before the model is
    // called, so the bracketed nested entries follow the operation that set them off.
    QStringList log;

private:
    // Gives 0 to bound - 1. A bound of 0 or less gives 0 without drawing, so callers that use the
    // result as an index must rule out an empty list themselves.
    int pick(int bound) { return bound <= 0 ? 0 : static_cast<int>(random.bounded(bound)); }
    bool chance(int percent) { return pick(100) < percent; }

    QList<quint64> clips() const
    {
        // Taken afresh from the export on each call, because a nested operation can change the
        // clips at the next signal.
        QList<quint64> ids;
        for (const PlaylistItem& item : model->toDocument().items)
            ids << item.id;
        return ids;
    }
    // A clip of the model, now and then one that does not exist.
    quint64 anyClip()
    {
        const QList<quint64> ids = clips();
        // The unknown IDs are 900 to 904. An empty model ends up here too, and then chance() is
        // not asked and no number is drawn.
        if (ids.isEmpty() || chance(5))
            return 900 + pick(5);
        return ids.at(pick(static_cast<int>(ids.size())));
    }
    int anyPlaylist()
    {
        const QList<PlaylistInfo> headers = model->playlists();
        if (chance(5))
            return 90;
        // Needs at least one playlist in the model, as pick() gives index 0 for an empty list.
        return headers.at(pick(static_cast<int>(headers.size()))).number;
    }
    void note(const QString& what) { log << what; }

    // The model lives in the thread of the test, so these connections are direct: reenter() runs
    // inside the emit, while the outer operation is still on the stack.
    void connectReentrantReceivers()
    {
        PlaylistModel* m = model.get();
        // A hook without parameters fits signals of whatever signature, as Qt lets a receiver take
        // fewer arguments than the signal sends.
        const auto hook = [this] { reenter(); };
        QObject::connect(m, &PlaylistModel::itemAdded, m, hook);
        QObject::connect(m, &PlaylistModel::itemRemoved, m, hook);
        QObject::connect(m, &PlaylistModel::itemMoved, m, hook);
        QObject::connect(m, &PlaylistModel::itemMovedToPlaylist, m, hook);
        QObject::connect(m, &PlaylistModel::itemChanged, m, hook);
        QObject::connect(m, &PlaylistModel::itemSettingsChanged, m, hook);
        QObject::connect(m, &PlaylistModel::itemReplaced, m, hook);
        QObject::connect(m, &PlaylistModel::itemMediaAvailabilityChanged, m, hook);
        QObject::connect(m, &PlaylistModel::countChanged, m, hook);
        QObject::connect(m, &PlaylistModel::onAirStateChanged, m, hook);
        QObject::connect(m, &PlaylistModel::cueStateChanged, m, hook);
        QObject::connect(m, &PlaylistModel::playlistAdded, m, hook);
        QObject::connect(m, &PlaylistModel::playlistRemoved, m, hook);
        QObject::connect(m, &PlaylistModel::playlistOrderChanged, m, hook);
        QObject::connect(m, &PlaylistModel::activePlaylistChanged, m, hook);
        QObject::connect(m, &PlaylistModel::modelReset, m, hook);
    }

    // One level deep. Receivers that remove playlists or create dedicated ones are not covered.
    void reenter()
    {
        // The depth is tested first, so signals sent by a nested operation neither recurse nor
        // draw a number.
        if (nesting > 0 || !chance(15))
            return;
        ++nesting;
        // Unlike the depth, this count is not taken back at the end. It stays until step() reads
        // it, which happens after the outer operation has returned.
        ++nestedOperations;
        note(QStringLiteral("[nested"));
        // The returned problems are dropped here, since the outer operation may be half done at
        // this moment. Only the checks at the end of step() judge the result.
        switch (pick(9)) {
        case 0: doCopy(); break;
        case 1: doMove(); break;
        case 2: doRemove(); break;
        case 3: doReference(); break;
        case 4: doSettings(); break;
        case 5: doAnalysis(); break;
        case 6: model->createPlaylist(); break;
        case 7: model->setActivePlaylist(anyPlaylist()); break;
        default: model->markItemMediaOffline(anyClip()); break;
        }
        note(QStringLiteral("]"));
        --nesting;
    }

    QString doCopy()
    {
        const quint64 id = anyClip();
        const int playlist = anyPlaylist();
        // For a playlist of 4 clips this gives -1 to 4, so the row in front of the first and the
        // one behind the last are tried too.
        const int row = pick(model->itemCount(playlist) + 2) - 1;
        note(QStringLiteral("copy %1 -> %2:%3").arg(id).arg(playlist).arg(row));
        model->copyItemToPlaylist(id, playlist, row);
        return {};
    }

    QString doMove()
    {
        const quint64 id = anyClip();
        if (chance(50)) {
            // For 4 clips this gives 0 to 4, one past the last position included. An unknown clip
            // has no playlist and borrows the count of playlist 1.
            const int row = pick(model->itemCount(model->item(id) ? model->item(id)->playlistNumber : 1) + 1);
            note(QStringLiteral("move %1 to row %2").arg(id).arg(row));
            model->moveItem(id, row);
        } else {
            const int playlist = anyPlaylist();
            const int row = pick(model->itemCount(playlist) + 2);
            note(QStringLiteral("move %1 to %2:%3").arg(id).arg(playlist).arg(row));
            model->moveItemToPlaylist(id, playlist, row);
        }
        return {};
    }

    QString doRemove()
    {
        const quint64 id = anyClip();
        note(QStringLiteral("remove %1").arg(id));
        // Read before the call, because a removal may clear the ON AIR reference and the check
        // could no longer see it. A refused removal passes without further checks.
        const bool onAir = id == model->onAirItemId() && id != 0;
        if (model->removeItem(id) && (onAir || model->item(id)))
            return QStringLiteral("removed clip %1 is still there or was ON AIR").arg(id);
        return {};
    }

    QString doPlaylistEdit()
    {
        switch (pick(6)) {
        case 0:
            // The model is called while the text is being built, so nested entries stand in front
            // of this one in the log. The same holds for the auxiliary playlist below and for
            // pending clips.
            note(QStringLiteral("create playlist -> %1").arg(model->createPlaylist()));
            break;
        case 1: {
            const int playlist = anyPlaylist();
            note(QStringLiteral("remove playlist %1").arg(playlist));
            model->removePlaylist(playlist);
            break;
        }
        case 2: {
            const int playlist = anyPlaylist();
            const int position = pick(model->regularPlaylistCount() + 1);
            note(QStringLiteral("move playlist %1 to %2").arg(playlist).arg(position));
            model->movePlaylist(playlist, position);
            break;
        }
        case 3:
            note(QStringLiteral("enable library"));
            model->enableLibraryPlaylist();
            break;
        case 4: {
            const int output = 2 + pick(2);
            note(QStringLiteral("aux playlist %1 -> %2").arg(output).arg(model->ensureAuxOutputPlaylist(output)));
            break;
        }
        default: {
            const int playlist = anyPlaylist();
            note(QStringLiteral("activate %1").arg(playlist));
            model->setActivePlaylist(playlist);
            break;
        }
        }
        return {};
    }

    QString doReference()
    {
        // One time in five the ID is 0, for no clip. The references and locks set here also decide
        // in doImport() whether an import must be refused.
        const quint64 id = chance(20) ? 0 : anyClip();
        switch (pick(5)) {
        case 0:
            note(QStringLiteral("on air %1").arg(id));
            model->setOnAirItem(id);
            break;
        case 1:
            note(QStringLiteral("cue %1").arg(id));
            model->setCueState(id, PlaylistCueState::Ready, QString());
            break;
        case 2:
            note(QStringLiteral("dsk %1").arg(id));
            model->setDskItem(id);
            break;
        case 3:
            note(QStringLiteral("edit %1").arg(id));
            model->setEditItem(id);
            break;
        default:
            note(QStringLiteral("lock %1").arg(id));
            model->setItemSettingsLocked(id, !model->isItemSettingsLocked(id));
            break;
        }
        return {};
    }

    QString doSettings()
    {
        const quint64 id = anyClip();
        const std::optional<PlaylistItem> item = model->item(id);
        PlaylistItemSettings settings = item ? item->settings : PlaylistItemSettings{};
        // The bounds match the five end modes and two start modes and count on enumerators
        // numbered from 0 without gaps. A new enumerator is not drawn until its bound grows.
        settings.endMode = static_cast<PlaylistEndMode>(pick(5));
        settings.startMode = static_cast<PlaylistStartMode>(pick(2));
        // Drawn whatever the End Mode is, so a target also occurs beside modes that do not jump,
        // and now and then it names a clip that does not exist.
        settings.gotoTargetItemId = chance(50) ? anyClip() : 0;
        note(QStringLiteral("settings %1 goto %2").arg(id).arg(settings.gotoTargetItemId));
        model->setItemSettings(id, settings);
        return {};
    }

    QString doAnalysis()
    {
        if (chance(50)) {
            const quint64 id = model->addPendingItem(QStringLiteral("/media/pending%1.mov").arg(pick(9)), anyPlaylist());
            note(QStringLiteral("pending -> %1").arg(id));
        } else {
            const quint64 id = anyClip();
            note(QStringLiteral("complete %1").arg(id));
            model->completeItemAnalysis(id, 1 + pick(3), chance(50) ? std::optional<qint64>(60000) : std::nullopt);
        }
        return {};
    }

    QString doBulk()
    {
        const int playlist = anyPlaylist();
        // The undo record needs the state from before the operation, so the export is taken even
        // though the operation may fail and the copy go unused.
        const PlaylistDocument before = model->toDocument();
        bool done = false;
        const int kind = pick(6);
        if (kind < 4) {
            note(QStringLiteral("preset %1 on %2").arg(kind).arg(playlist));
            done = model->applyPlaybackPreset(playlist, static_cast<PlaylistPlaybackPreset>(kind));
        } else {
            note(QStringLiteral("%1 %2").arg(kind == 4 ? "clear" : "delete").arg(playlist));
            done = true;
            // The IDs are listed once, before the first removal, so the walk does not depend on
            // the shrinking playlist. removeItem() stands left of the && so that the remaining
            // clips are still tried after a refusal.
            for (quint64 id : playlistItemIdsOf(*model, playlist))
                done = model->removeItem(id) && done;
            if (done && kind == 5)
                done = model->removePlaylist(playlist);
        }
        // A clear that could not remove every clip records nothing, although some clips are gone
        // by then.
        if (done)
            model->captureBulkUndo(before, playlist);
        return {};
    }

    QString doUndo()
    {
        // Asked beforehand, because a successful undo uses up its record. Success needs a record
        // before, none after and an empty error; a refusal needs a reason and an unchanged export.
        const bool available = model->isBulkUndoAvailable();
        QString error;
        bool kept = false;
        note(QStringLiteral("undo"));
        const PlaylistDocument before = model->toDocument();
        if (model->undoBulkOperation(&error, &kept)) {
            if (!available || model->isBulkUndoAvailable() || !error.isEmpty())
                return QStringLiteral("undo succeeded without a record or kept it");
        } else if (error.isEmpty() || model->toDocument() != before) {
            return QStringLiteral("refused undo changed the model or gave no reason");
        }
        return {};
    }

    QString doReplace()
    {
        const quint64 id = anyClip();
        QList<PlaylistItemRequest> requests;
        for (int i = 0, n = 1 + pick(3); i < n; ++i) {
            PlaylistItemRequest request;
            request.filePath = mediaFile;
            request.mediaType = PlaylistMediaType::Video;
            if (chance(20))
                request.settings.gotoTargetItemId = anyClip();
            requests << request;
        }
        note(QStringLiteral("replace %1 by %2").arg(id).arg(requests.size()));
        const QList<quint64> ids = model->replaceItem(id, requests);
        // An empty list is a refusal and passes. Otherwise there is one ID per request and the
        // first is the replaced one: clip 3 replaced by two files gives 3 and one more ID.
        if (!ids.isEmpty() && (ids.size() != requests.size() || ids.first() != id))
            return QStringLiteral("replacement gave %1 IDs").arg(ids.size());
        return {};
    }

    // The model's export, edited as a leading machine might have edited its own.
    PlaylistDocument mutatedDocument()
    {
        PlaylistDocument document = model->toDocument();
        // Zero to three edits, the number drawn once at the start. With none, the model gets its
        // own export back. The clip count is read again for each edit, since the one before may
        // have changed it.
        for (int i = 0, n = pick(4); i < n; ++i) {
            const int count = static_cast<int>(document.items.size());
            switch (pick(9)) {
            case 0:
                if (count > 0) {
                    const quint64 id = document.items.at(pick(count)).id;
                    dropClips(document, [id](const PlaylistItem& item) { return item.id == id; });
                }
                break;
            case 1:
                if (count > 0) {
                    // The clip is taken out first, so the insert position is drawn for the shorter
                    // list, its end included. The clip may well land in the playlist it came from.
                    PlaylistItem item = document.items.takeAt(pick(count));
                    item.playlistNumber = document.playlists.at(pick(int(document.playlists.size()))).number;
                    document.items.insert(pick(int(document.items.size()) + 1), item);
                    fixRows(document);
                }
                break;
            case 2: {
                // The document's next ID is not advanced here, so a second edit of this kind may
                // draw the same ID. The search below then leaves the clip out.
                PlaylistItem item = testClip(document.nextItemId + quint64(pick(3)), document.playlists.first().number);
                if (std::none_of(document.items.cbegin(), document.items.cend(),
                                 [&](const PlaylistItem& other) { return other.id == item.id; })) {
                    document.items.append(item);
                    fixRows(document);
                }
                break;
            }
            case 3:
                document.playlists[pick(int(document.playlists.size()))].name = QStringLiteral("R%1").arg(pick(9));
                break;
            case 4: {
                int largest = 0;
                for (const PlaylistInfo& info : std::as_const(document.playlists))
                    largest = std::max(largest, info.number);
                // One to three above the largest number in use, which keeps numbers unique and may
                // leave gaps between them.
                document.playlists.insert(pick(int(document.playlists.size()) + 1), testHeader(largest + 1 + pick(3)));
                break;
            }
            case 5:
                if (document.playlists.size() > 1) {
                    // The header goes first, then its clips and the jumps to them, then the active
                    // number if it pointed here. The test above keeps one playlist, so first() has
                    // something to return.
                    const int number = document.playlists.takeAt(pick(int(document.playlists.size()))).number;
                    dropClips(document, [number](const PlaylistItem& item) { return item.playlistNumber == number; });
                    if (document.activePlaylistNumber == number)
                        document.activePlaylistNumber = document.playlists.first().number;
                }
                break;
            case 6: {
                PlaylistInfo& info = document.playlists[pick(int(document.playlists.size()))];
                // This may clash with the role of another playlist. The callers do not assume a
                // valid result but ask checkDocumentValid().
                if (chance(50))
                    info.library = !info.library;
                else
                    info.auxOutput = info.auxOutput > 0 ? 0 : 2 + pick(2);
                break;
            }
            case 7:
                document.activePlaylistNumber = document.playlists.at(pick(int(document.playlists.size()))).number;
                break;
            default:
                if (count > 0) {
                    PlaylistItem& item = document.items[pick(count)];
                    item.filePath = QStringLiteral("/media/leader%1.mov").arg(pick(5));
                    item.settings.endMode = PlaylistEndMode::Goto;
                    item.settings.gotoTargetItemId = document.items.at(pick(count)).id;
                }
                break;
            }
        }
        // A leader always keeps a regular playlist; a document of dedicated playlists alone is
        // the import tests' concern.
        if (std::all_of(document.playlists.cbegin(), document.playlists.cend(),
                        [](const PlaylistInfo& info) { return info.library || info.auxOutput > 0; })) {
            int largest = 0;
            for (const PlaylistInfo& info : std::as_const(document.playlists))
                largest = std::max(largest, info.number);
            document.playlists.prepend(testHeader(largest + 1));
        }
        if (chance(5) && document.items.size() > 1)
            document.items[1].id = document.items[0].id;  // invalid: a duplicated ID
        return document;
    }

    QString doMerge()
    {
        const PlaylistDocument document = mutatedDocument();
        // The check is made apart from the model and sets the expected answer, so both a refused
        // valid document and an accepted invalid one count as a problem.
        const bool valid = plovis::test::checkDocumentValid(document).isEmpty();
        const PlaylistDocument before = model->toDocument();
        note(QStringLiteral("merge (%1 clips, %2)").arg(document.items.size()).arg(valid ? "valid" : "invalid"));
        QString error;
        if (model->applySyncedDocument(document, &error) != valid)
            return QStringLiteral("merge result differs from the validation: %1").arg(error);
        if (!valid)
            return model->toDocument() == before ? QString() : QStringLiteral("refused merge changed the model");
        // Every clip of the leader is here, in its playlist, with its settings, in its order in
        // front of any clip kept for local use.
        QHash<int, QList<quint64>> leaderLists;
        // Walking the document in its own order also builds the expected order of each playlist
        // for the comparison below.
        for (const PlaylistItem& incoming : document.items) {
            const std::optional<PlaylistItem> local = model->item(incoming.id);
            if (!local || local->playlistNumber != incoming.playlistNumber || local->settings != incoming.settings
                || local->displayName != incoming.displayName)
                return QStringLiteral("clip %1 does not follow the leader").arg(incoming.id);
            leaderLists[incoming.playlistNumber] << incoming.id;
        }
        for (auto it = leaderLists.cbegin(); it != leaderLists.cend(); ++it) {
            // Only the front part is compared. With leader clips 3, 1 a local list of 3, 1, 8
            // passes and 3, 8, 1 does not.
            if (playlistItemIdsOf(*model, it.key()).mid(0, it->size()) != *it)
                return QStringLiteral("playlist %1 is not in the leader's order").arg(it.key());
        }
        if (model->documentId() != document.documentId)
            return QStringLiteral("document ID not taken over");
        return {};
    }

    QString doImport()
    {
        const PlaylistDocument document = mutatedDocument();
        const bool valid = plovis::test::checkDocumentValid(document).isEmpty();
        // One clip on air, cued, on DSK or in edit, or one settings lock, is enough for the import
        // to be refused even when the document is valid.
        const bool inUse = model->onAirItemId() || model->cueItemId() || model->dskItemId() || model->editItemId()
            || !Access::settingsLockedItems(*model).isEmpty();
        bool analyzing = false;
        for (quint64 id : clips())
            analyzing = analyzing || model->isItemAnalyzing(id);
        note(QStringLiteral("import (%1)").arg(valid ? "valid" : "invalid"));
        const QSet<quint64> offline;
        QString error;
        const bool expected = valid && !inUse && !analyzing;
        if (model->importPlaylistDocument(document, &error, &offline) != expected)
            return QStringLiteral("import result unexpected: %1").arg(error);
        // The record describes the document that was just replaced, so a successful import has to
        // discard it.
        if (expected && model->isBulkUndoAvailable())
            return QStringLiteral("import kept the undo record");
        return {};
    }

    QRandomGenerator random;
    QRandomGenerator shuffleRandom;
    QString mediaFile;
    int nesting = 0;
    int nestedOperations = 0;

public:
    // Declared after the generators and so destroyed before them: the model was given a pointer to
    // shuffleRandom, which must not dangle while the model still exists.
    std::unique_ptr<PlaylistModel> model;
};

} // namespace

class TestPlaylistModelProperties : public QObject {
    Q_OBJECT

private slots:
    void randomSequencesKeepInvariants_data();
    void randomSequencesKeepInvariants();
};

void TestPlaylistModelProperties::randomSequencesKeepInvariants_data()
{
    // Both rows use the same seeds but not the same operations, because the hooks draw numbers of
    // their own. A failure has to be replayed in the row that reported it.
    QTest::addColumn<bool>("reentrant");
    QTest::newRow("plain") << false;
    QTest::newRow("receivers call back") << true;
}

void TestPlaylistModelProperties::randomSequencesKeepInvariants()
{
    QFETCH(bool, reentrant);
    // Lives until the end of the test, so the file that doReplace() puts into its requests exists
    // for all sequences.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString mediaFile = dir.filePath(QStringLiteral("replacement.mov"));
    QVERIFY(plovis::test::createEmptyFile(mediaFile));
    const auto baseSeed = static_cast<quint32>(environmentNumber("PLAYLIST_PROPERTY_SEED", int(kBaseSeed)));
    const int sequences = environmentNumber("PLAYLIST_PROPERTY_SEQUENCES", kSequences);
    for (int sequence = 0; sequence < sequences; ++sequence) {
        const quint32 seed = baseSeed + static_cast<quint32>(sequence);
        // A new model per sequence, so a failure depends on its seed alone and not on the
        // sequences before it.
        Runner runner(seed, mediaFile, reentrant);
        for (int step = 0; step < kSteps; ++step) {
            const QString problem = runner.step();
            if (!problem.isEmpty()) {
                // QFAIL leaves the test function, so the first problem ends the run. Problem and
                // log go into one arg() call, so a percent sign followed by a digit in the problem
                // text is not taken for a placeholder.
                QFAIL(qPrintable(QStringLiteral("seed %1, step %2: %3\noperations: %4")
                                     .arg(seed)
                                     .arg(step)
                                     .arg(problem, runner.log.join(QStringLiteral("; ")))));
            }
        }
    }
}

PLOVIS_TEST_GUILESS_MAIN(TestPlaylistModelProperties)
#include "tst_playlistmodelproperties.moc"
