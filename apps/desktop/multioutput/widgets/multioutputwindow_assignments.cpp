/*
 * Each assignment of a file to an extra output is a clip of its own in that output's aux playlist,
 * bound to its main clip through rowItem. The playlist model holds the truth;
 * rebuildAssignmentIndex derives from it two hashes per deck, main clip to aux clip and main clip
 * to path, which the lookups, menu, assign bar, deck tables and playback read. An edit therefore
 * changes the model first, then rebuilds the index, then redraws, as assignItemToOutputDeck does.
 * Solo and assignment edits also reset the follow state's last ON AIR id. Files from the older
 * per-project format enter the model once and go through the same index.
 */
#include "multioutput/widgets/multioutputwindow.h"

#include "app/widgets/uimetrics.h"
#include "audio/audioroutingconfig.h"
#include "gst/audio/kernels/channelroutingtext.h"
#include "multioutput/widgets/auxoutputdeck.h"
#include "playlist/playlistmodel.h"

#include <QAction>
#include <QColor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <functional>

namespace plovis {

namespace {

Q_LOGGING_CATEGORY(lcAssign, "orvane.multioutput")

constexpr auto kUnassignedCellColour = "#73757E";

// Only the first URL of a drag counts, and only when it names a local file.
QString droppedLocalPath(const QMimeData* mime)
{
    if (!mime || !mime->hasUrls())
        return {};
    const QList<QUrl> urls = mime->urls();
    // A refusal is an empty string, so both drag handlers need only one test for no data, no URL
    // and a remote URL.
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return {};
    return urls.first().toLocalFile();
}

// One deck's row of the assign bar: a file dropped on it is assigned to the selected clip.
class DropSlot : public QFrame
{
public:
    explicit DropSlot(QWidget* parent)
        : QFrame(parent)
    {
        setAcceptDrops(true);
    }
    ~DropSlot() override = default;

    // Set by addBarRow after construction; dropEvent ignores drops while it is empty.
    std::function<void(const QString& path)> dropHandler;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        // The disabled state matters here: refreshAssignBar disables the slot while no clip is
        // selected, and a file would then have no main clip to go to.
        if (isEnabled() && !droppedLocalPath(event->mimeData()).isEmpty())
            event->acceptProposedAction();
    }

    void dropEvent(QDropEvent* event) override
    {
        const QString path = droppedLocalPath(event->mimeData());
        if (path.isEmpty() || !dropHandler)
            return;
        event->acceptProposedAction();
        dropHandler(path);
    }
};

// A path as a tool tip: tool tips guess rich text, so a path that looks like markup is escaped.
QString plainToolTip(const QString& text)
{
    // Plain text is returned unchanged. A name such as "a<b>.mp4" could be taken for markup, so it
    // is escaped and wrapped in a paragraph that keeps its spaces and does not wrap.
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style=\"white-space:pre\">%1</p>").arg(text.toHtmlEscaped());
}

// Guards the per-deck arrays: with kDeckCount 2 only 0 and 1 pass. Methods that take a deck index
// from outside test it before they index.
bool isDeckIndex(int deckIndex)
{
    return deckIndex >= 0 && deckIndex < MultiOutputWindow::kDeckCount;
}

// Deck 0 gives 2 and deck 1 gives 3. The model's aux playlists, the OUT labels and the object
// names use this number, while the arrays use the deck index; mixing the two reads the wrong deck.
int outputNumber(int deckIndex)
{
    return deckIndex + 2;
}

} // namespace

// Static helpers without state of their own: they work on the hooks, decks and index of the window
// they are given.
struct MultiOutputWindowAssignments
{
    // True when the clip is gone.
    static bool removeAuxClip(MultiOutputWindow& w, quint64 itemId)
    {
        // The hook takes precedence and its answer is final; the model is asked directly only when
        // no hook is set. With neither, the result is false, which callers treat as a clip that is
        // still there.
        if (w.hooks.removeItem)
            return w.hooks.removeItem(itemId);
        return w.hooks.model && w.hooks.model->removeItem(itemId);
    }

    // Adds the file as an aux clip of output n bound to the main clip; 0 when it was refused.
    static quint64 addAuxClip(MultiOutputWindow& w, int output, quint64 mainItemId, const QString& path)
    {
        // The model is used without a null test, so the caller must have checked it, as
        // assignItemToOutputDeck does.
        PlaylistModel* model = w.hooks.model;
        if (!w.hooks.addMediaItem)
            return 0;
        const int playlist = model->ensureAuxOutputPlaylist(output);
        if (playlist == 0)
            return 0;
        const quint64 added = w.hooks.addMediaItem(path, playlist, true);
        // Adding and binding are two steps. An index rebuilt between them would see a clip not yet
        // bound to this main clip and could list it as an orphan; the delayed second look in
        // pruneOrphanAuxClips then finds it bound and keeps it.
        if (added != 0)
            model->setItemRowItem(added, mainItemId);
        return added;
    }

    // 0 stands for no selection and also for a missing hook; assigning to item 0 does nothing.
    static quint64 selectedItem(const MultiOutputWindow& w)
    {
        return w.hooks.selectedItemId ? w.hooks.selectedItemId() : 0;
    }

    // The main clip an aux clip may belong to: it exists and lies in a regular playlist.
    static bool isMainClip(const PlaylistModel& model, quint64 itemId)
    {
        const std::optional<PlaylistItem> clip = model.item(itemId);
        // Clips in dedicated playlists are excluded, so an aux clip cannot count as the main clip
        // of another aux clip.
        return clip && !model.isDedicatedPlaylist(clip->playlistNumber);
    }

    static QString assignedPath(const MultiOutputWindow& w, int deckIndex, quint64 mainItemId)
    {
        // An invalid deck and a clip without an assignment both give an empty path.
        return isDeckIndex(deckIndex) ? w.assignments.assignedPaths[deckIndex].value(mainItemId) : QString();
    }

    // Loads the deck's file for the main clip, or stops the deck when it has none.
    static void loadOrStop(MultiOutputWindow& w, int deckIndex, quint64 mainItemId, const QString& path, bool play)
    {
        // deckIndex must be valid here; the callers check it.
        AuxOutputDeck* deck = w.decks[deckIndex];
        // Black is lifted on both paths, before the deck stops or loads, so an earlier black does
        // not outlast the change of clip.
        deck->setBlack(false);
        if (path.isEmpty()) {
            deck->stop();
            return;
        }
        // In point and trims are looked up through the index by main clip, so the path passed in
        // must come from that same index; otherwise one file would play with another's settings.
        deck->load(path, play, w.assignedInPointMs(deckIndex, mainItemId), AuxLoopRange{0, -1},
                   w.assignedChannelTrims(deckIndex, mainItemId));
    }

    static void addBarRow(MultiOutputWindow& w, QFrame* bar, QVBoxLayout* barLayout, int deckIndex);
};

// --- Index ---

void MultiOutputWindow::rebuildAssignmentIndex()
{
    // Built in locals and moved over the old index at the end, so the old one stays whole during
    // the scan. Without a model both come out empty, which clears the index.
    std::array<QHash<quint64, quint64>, kDeckCount> items;
    std::array<QHash<quint64, QString>, kDeckCount> paths;
    QList<quint64> orphans;
    if (const PlaylistModel* model = hooks.model) {
        for (int d = 0; d < kDeckCount; ++d) {
            const int playlist = model->auxOutputPlaylist(outputNumber(d));
            // No aux playlist yet means no assignments: the deck keeps empty hashes.
            if (playlist == 0)
                continue;
            for (int row = 0; row < model->itemCount(playlist); ++row) {
                const quint64 auxId = model->itemIdAt(playlist, row);
                const std::optional<PlaylistItem> clip = model->item(auxId);
                if (!clip)
                    continue;
                const quint64 mainId = clip->rowItem;
                // The first clip in playlist order wins. If rows 0 and 1 are both bound to main
                // clip 7, row 0 enters the index and row 1 becomes an orphan, as does a clip whose
                // main clip is gone or lies in a dedicated playlist.
                if (!MultiOutputWindowAssignments::isMainClip(*model, mainId) || items[d].contains(mainId)) {
                    orphans.append(auxId);
                    continue;
                }
                items[d].insert(mainId, auxId);
                paths[d].insert(mainId, clip->filePath);
            }
        }
    }
    // Removed one turn later, after a second look: the model may be mid-way through a change.
    if (!orphans.isEmpty())
        QTimer::singleShot(0, this, [this, orphans] { pruneOrphanAuxClips(orphans); });
    assignments.assignedItems = std::move(items);
    assignments.assignedPaths = std::move(paths);
}

// Judges each id afresh against the model as it is now, since the list was made a turn earlier and
// clips may have been bound, moved or removed since.
void MultiOutputWindow::pruneOrphanAuxClips(const QList<quint64>& itemIds)
{
    PlaylistModel* model = hooks.model;
    if (!model)
        return;
    for (const quint64 auxId : itemIds) {
        const std::optional<PlaylistItem> clip = model->item(auxId);
        // Only clips still in an aux-output playlist are judged; one moved elsewhere is the user's.
        const int output = clip ? model->playlistAuxOutput(clip->playlistNumber) : 0;
        // Covers two cases at once: the clip no longer exists, or its playlist belongs to no aux
        // output.
        if (output == 0)
            continue;
        const quint64 mainId = clip->rowItem;
        // The clip stays when its main clip is valid and the model names this very clip as the
        // assignment for that output. Of several clips bound to one main clip, only the named one
        // passes. The question is put again for each id, so removals made earlier in the loop
        // count.
        if (MultiOutputWindowAssignments::isMainClip(*model, mainId) && model->rowItemForOutput(output, mainId) == auxId)
            continue;
        qCInfo(lcAssign) << "MULTI OUTPUT removing orphan aux clip" << auxId << "output=" << output;
        MultiOutputWindowAssignments::removeAuxClip(*this, auxId);
    }
}

// The index comes first because the tables draw their file names from it. The redraw is forced:
// the cache compares only the rows, which stay equal when nothing but an assignment changed.
void MultiOutputWindow::refreshAssignments()
{
    rebuildAssignmentIndex();
    refreshDeckTables(true);
}

// --- Assign, clear, replace ---

void MultiOutputWindow::assignItemToOutputDeck(int deckIndex, quint64 mainItemId, const QString& path)
{
    qCInfo(lcAssign) << "MULTI OUTPUT assign deck=" << outputNumber(deckIndex) << "item=" << mainItemId
                     << "path=" << path;
    PlaylistModel* model = hooks.model;
    // An empty path is not refused here, as it is the request to clear the assignment.
    if (mainItemId == 0 || !isDeckIndex(deckIndex) || !model)
        return;
    const int output = outputNumber(deckIndex);
    // At most one assignment per main clip and output. A replacement is added before the old clip
    // goes, so a refused add (or a cancelled still dialog) keeps the assignment the operator had.
    const quint64 previous = model->rowItemForOutput(output, mainItemId);
    // Clearing without a previous clip changes nothing in the model; the refresh below runs all
    // the same.
    if (path.isEmpty()) {
        if (previous)
            MultiOutputWindowAssignments::removeAuxClip(*this, previous);
    } else if (const quint64 added = MultiOutputWindowAssignments::addAuxClip(*this, output, mainItemId, path)) {
        // The old clip may be refused its removal (ON AIR): then the new one goes again, so the
        // main clip never holds two assignments for one output.
        if (previous && !MultiOutputWindowAssignments::removeAuxClip(*this, previous)) {
            qCWarning(lcAssign) << "MULTI OUTPUT assign deck=" << output << "item=" << mainItemId
                                << "kept the previous file: it could not be removed";
            model->removeItem(added);
        }
    } else {
        qCWarning(lcAssign) << "MULTI OUTPUT assign deck=" << output << "item=" << mainItemId
                            << "could not add the file; the previous assignment stays";
    }
    rebuildAssignmentIndex();
    refreshDeckTables(true);
    // When the changed clip is the one the follow state remembers as last ON AIR, that memory is
    // dropped, so the clip no longer compares equal to it.
    if (mainItemId == follow.lastOnAirItemId)
        follow.lastOnAirItemId = 0;
    // refreshAssignBar rewrites the title, file names and buttons only when the selected id
    // differs from barItemId. The selection has not moved here, so without this reset the bar
    // would go on showing the old file.
    assignments.barItemId = MultiOutputAssignmentState::kNoBarItem;
    refreshAssignBar();
    if (hooks.refreshViews)
        hooks.refreshViews();
}

void MultiOutputWindow::chooseFileForOutputDeck(int deckIndex, quint64 mainItemId)
{
    if (mainItemId == 0)
        return;
    // The bar may sit in another window than this one; the dialog then opens over the window the
    // operator is working in.
    QWidget* parent = assignments.assignBar ? assignments.assignBar->window() : this;
    QString folder;
    // The dialog starts in the folder of the file already assigned, else in that of the main
    // clip's own file, else with no folder given.
    const QString current = MultiOutputWindowAssignments::assignedPath(*this, deckIndex, mainItemId);
    if (!current.isEmpty())
        folder = QFileInfo(current).absolutePath();
    else if (hooks.itemFilePath) {
        const QString own = hooks.itemFilePath(mainItemId);
        if (!own.isEmpty())
            folder = QFileInfo(own).absolutePath();
    }
    const QString file = QFileDialog::getOpenFileName(parent, qtTrId("multi_output.assign"), folder, QString());
    // A cancelled dialog returns an empty path, which assignItemToOutputDeck would take as a
    // request to clear, so it must not be passed on.
    if (!file.isEmpty())
        assignItemToOutputDeck(deckIndex, mainItemId, file);
}

// --- Lookups ---

quint64 MultiOutputWindow::assignedItem(int deckIndex, quint64 mainItemId) const
{
    // A main clip without an entry gives 0, the same answer as an invalid deck.
    return isDeckIndex(deckIndex) ? assignments.assignedItems[deckIndex].value(mainItemId) : 0;
}

// The index supplies only the aux clip's id; the in point is read from the model at each call, so
// editing it needs no index rebuild. An unassigned or vanished clip gives 0.
qint64 MultiOutputWindow::assignedInPointMs(int deckIndex, quint64 mainItemId) const
{
    const quint64 auxId = assignedItem(deckIndex, mainItemId);
    if (auxId == 0 || !hooks.model)
        return 0;
    const std::optional<PlaylistItem> clip = hooks.model->item(auxId);
    return clip ? clip->settings.inPointMs : 0;
}

QString MultiOutputWindow::assignedChannelTrims(int deckIndex, quint64 mainItemId) const
{
    const quint64 auxId = assignedItem(deckIndex, mainItemId);
    if (auxId == 0 || !hooks.model)
        return {};
    const std::optional<PlaylistItem> clip = hooks.model->item(auxId);
    if (!clip)
        return {};
    // Copies the trims of 16 channels, so the clip's settings must hold at least that many.
    // itemChannelGains combines them with the clip's channel mask, and the result is handed on as
    // text. Without a clip the text is empty.
    std::array<int, 16> trims{};
    for (std::size_t i = 0; i < trims.size(); ++i)
        trims[i] = clip->settings.channelTrimTenthsDb[i];
    return formatInputGains(itemChannelGains(trims, clip->settings.audioChannelMask));
}

// --- Playing an assignment ---

void MultiOutputWindow::loadAssignedClip(int deckIndex, quint64 mainItemId, bool play)
{
    if (!isDeckIndex(deckIndex))
        return;
    // A main clip without a file on this deck stops the deck, whatever play says.
    MultiOutputWindowAssignments::loadOrStop(
        *this, deckIndex, mainItemId, MultiOutputWindowAssignments::assignedPath(*this, deckIndex, mainItemId), play);
}

void MultiOutputWindow::soloOutputDeck(int deckIndex, quint64 mainItemId)
{
    if (!isDeckIndex(deckIndex) || mainItemId == 0)
        return;
    const QString path = MultiOutputWindowAssignments::assignedPath(*this, deckIndex, mainItemId);
    qCInfo(lcAssign) << "MULTI OUTPUT SOLO deck=" << outputNumber(deckIndex) << "row=" << mainItemId << "path=" << path;
    // The solo is recorded even when the clip has no file for this deck; loadOrStop then stops the
    // deck, and soloRowItemId reports the clip until clearSolo.
    assignments.soloItemId[deckIndex] = mainItemId;
    MultiOutputWindowAssignments::loadOrStop(*this, deckIndex, mainItemId, path, true);
    if (hooks.refreshViews)
        hooks.refreshViews();
}

void MultiOutputWindow::clearSolo(int deckIndex)
{
    // Without an active solo the deck is left alone, so a needless call does not stop what it is
    // playing.
    if (!isDeckIndex(deckIndex) || assignments.soloItemId[deckIndex] == 0)
        return;
    assignments.soloItemId[deckIndex] = 0;
    decks[deckIndex]->stop();
    // The follow state holds a single last ON AIR id for both decks, so this marker replaces it
    // for the other deck as well.
    follow.lastOnAirItemId = MultiOutputFollowState::kAfterSolo;
    if (hooks.refreshViews)
        hooks.refreshViews();
}

quint64 MultiOutputWindow::soloRowItemId(int deckIndex) const
{
    return isDeckIndex(deckIndex) ? assignments.soloItemId[deckIndex] : 0;
}

// --- Texts for the playlist views ---

QStringList MultiOutputWindow::outputLabelsForItem(quint64 itemId) const
{
    QStringList labels;
    if (itemId == 0 || !isMultiDeckActive())
        return labels;
    for (int d = 0; d < kDeckCount; ++d) {
        // An assignment on a disabled deck is kept but not shown: with files on both decks and
        // OUT2 disabled, the list holds only OUT3.
        if (config.aux[d].enabled && assignments.assignedPaths[d].contains(itemId))
            labels.append(QStringLiteral("OUT%1").arg(outputNumber(d)));
    }
    return labels;
}

QString MultiOutputWindow::outputTargetSummary(int deckIndex) const
{
    if (!isDeckIndex(deckIndex))
        return {};
    const QString& screen = config.aux[deckIndex].screen;
    const bool ndi = !ndiOutputNames[deckIndex].isEmpty();
    // With the no-screen choice the text is "NDI" if the deck has an NDI name, otherwise the
    // translated text for no display.
    if (screen == QLatin1String(kNoOutputScreen))
        return ndi ? QStringLiteral("NDI") : qtTrId("settings.video_output.display_none");
    QString text = QStringLiteral("Monitor");
    if (!screen.isEmpty()) {
        text = screen;
        const QList<QScreen*> screens = QGuiApplication::screens();
        // The number is the position in Qt's current screen list plus one: a match at index 1
        // gives "DISPLAY2", or "DISPLAY2 + NDI" with an NDI name. A stored screen that is not
        // connected keeps its raw name, and an empty name stays "Monitor".
        for (int i = 0; i < screens.size(); ++i) {
            if (screens[i]->name() == screen) {
                text = QStringLiteral("DISPLAY%1").arg(i + 1);
                break;
            }
        }
    }
    return ndi ? text + QStringLiteral(" + NDI") : text;
}

// --- Playlist context menu ---

void MultiOutputWindow::buildPlaylistMultiOutputMenu(QMenu* menu, quint64 itemId)
{
    if (!menu || itemId == 0 || !isMultiDeckActive())
        return;
    menu->addSeparator();
    QMenu* sub = menu->addMenu(qtTrId("multi_output.context_menu"));
    sub->setObjectName(QStringLiteral("playlistMultiOutputMenu"));
    for (int d = 0; d < kDeckCount; ++d) {
        if (!config.aux[d].enabled)
            continue;
        // Tests the submenu rather than the deck index, so there is no leading separator when OUT2
        // is disabled and OUT3 comes first.
        if (!sub->actions().isEmpty())
            sub->addSeparator();
        const int n = outputNumber(d);
        QAction* choose = sub->addAction(qtTrId("multi_output.context_assign").arg(n));
        connect(choose, &QAction::triggered, this, [this, d, itemId] { chooseFileForOutputDeck(d, itemId); });

        QAction* same = sub->addAction(qtTrId("multi_output.context_same").arg(n));
        same->setEnabled(hooks.itemFilePath && !hooks.itemFilePath(itemId).isEmpty());
        // The path is fetched when the action is triggered, not when the menu is built; only the
        // enabled state above dates from building.
        connect(same, &QAction::triggered, this, [this, d, itemId] {
            if (hooks.itemFilePath)
                assignItemToOutputDeck(d, itemId, hooks.itemFilePath(itemId));
        });

        QAction* clear = sub->addAction(qtTrId("multi_output.context_clear").arg(n));
        clear->setEnabled(assignments.assignedPaths[d].contains(itemId));
        // The empty path is what tells assignItemToOutputDeck to remove the assignment.
        connect(clear, &QAction::triggered, this, [this, d, itemId] { assignItemToOutputDeck(d, itemId, QString()); });
    }
}

// --- Assign bar ---

void MultiOutputWindowAssignments::addBarRow(MultiOutputWindow& w, QFrame* bar, QVBoxLayout* barLayout,
                                             int deckIndex)
{
    const int n = outputNumber(deckIndex);
    auto* slot = new DropSlot(bar);
    slot->setObjectName(QStringLiteral("multiOutputAssignSlot%1").arg(n));
    auto* layout = new QHBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(uiScaled(4));

    MultiOutputAssignBarRow& row = w.assignments.barRows[deckIndex];
    row.slot = slot;
    row.outLabel = new QLabel(QStringLiteral("OUT%1").arg(n), slot);
    // Takes the title's font, so createAssignBar must have created the title and made it bold
    // before it adds rows.
    row.outLabel->setFont(w.assignments.barTitle->font());
    row.outLabel->setMinimumWidth(uiScaled(38));
    row.fileButton = new QPushButton(slot);
    row.fileButton->setObjectName(QStringLiteral("multiOutputAssignFile%1").arg(n));
    // With the Ignored policy a long file name does not widen the bar; the button takes the space
    // left over through its stretch of 1.
    row.fileButton->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    row.sameButton = new QPushButton(slot);
    row.blackButton = new QPushButton(slot);
    row.stateLabel = new QLabel(slot);
    row.stateLabel->setTextFormat(Qt::PlainText);
    row.stateLabel->setMinimumWidth(uiScaled(110));
    layout->addWidget(row.outLabel, 0);
    layout->addWidget(row.fileButton, 1);
    layout->addWidget(row.sameButton);
    layout->addWidget(row.blackButton);
    layout->addWidget(row.stateLabel);
    barLayout->addWidget(slot);

    MultiOutputWindow* window = &w;
    // The selection is read at the moment of the drop, as it is at each click below, so the rows
    // need no rewiring when the operator selects another clip.
    slot->dropHandler = [window, deckIndex](const QString& path) {
        window->assignItemToOutputDeck(deckIndex, selectedItem(*window), path);
    };
    QObject::connect(row.fileButton, &QPushButton::clicked, window, [window, deckIndex] {
        window->chooseFileForOutputDeck(deckIndex, selectedItem(*window));
    });
    QObject::connect(row.sameButton, &QPushButton::clicked, window, [window, deckIndex] {
        const quint64 selected = selectedItem(*window);
        // Tested before the call because the file path hook is asked about the selected clip
        // itself.
        if (selected != 0 && window->hooks.itemFilePath)
            window->assignItemToOutputDeck(deckIndex, selected, window->hooks.itemFilePath(selected));
    });
    QObject::connect(row.blackButton, &QPushButton::clicked, window, [window, deckIndex] {
        window->assignItemToOutputDeck(deckIndex, selectedItem(*window), QString());
    });
}

QWidget* MultiOutputWindow::createAssignBar(QWidget* parent)
{
    auto* bar = new QFrame(parent);
    bar->setObjectName(QStringLiteral("multiOutputAssignBar"));
    bar->setFrameShape(QFrame::StyledPanel);
    // A bar built earlier is only forgotten: its host owns it.
    assignments.assignBar = bar;

    auto* layout = new QVBoxLayout(bar);
    layout->setContentsMargins(uiScaled(8), uiScaled(6), uiScaled(8), uiScaled(6));
    layout->setSpacing(uiScaled(4));
    assignments.barTitle = new QLabel(bar);
    assignments.barTitle->setTextFormat(Qt::PlainText);
    QFont bold = assignments.barTitle->font();
    bold.setWeight(QFont::Bold);
    assignments.barTitle->setFont(bold);
    layout->addWidget(assignments.barTitle);
    for (int d = 0; d < kDeckCount; ++d)
        MultiOutputWindowAssignments::addBarRow(*this, bar, layout, d);

    // Makes the first refresh count as a change of selection, which gives the new, still empty
    // widgets their texts.
    assignments.barItemId = MultiOutputAssignmentState::kNoBarItem;
    refreshAssignBar();
    return bar;
}

void MultiOutputWindow::refreshAssignBar()
{
    QFrame* bar = assignments.assignBar;
    if (!bar)
        return;
    const bool visible = isMultiDeckActive();
    // isHidden tells the bar's own state, whereas isVisible would also be false while a parent
    // window is hidden. The two flags are opposites when all is in order; if they are equal, for
    // instance hidden and wanted visible, the bar is switched.
    if (bar->isHidden() == visible)
        bar->setVisible(visible);
    if (!visible)
        return;

    const quint64 selected = MultiOutputWindowAssignments::selectedItem(*this);
    int rowNumber = 0;
    if (selected != 0 && hooks.rows) {
        const QList<MultiOutputHooks::Row> rows = hooks.rows();
        for (int i = 0; i < rows.size(); ++i) {
            if (rows[i].itemId == selected) {
                rowNumber = i + 1;
                break;
            }
        }
    }
    // This part runs only when the selection changed or barItemId was reset to kNoBarItem. Code
    // that changes an assignment must do that reset before it refreshes the bar.
    if (selected != assignments.barItemId) {
        assignments.barItemId = selected;
        assignments.barTitle->setText(rowNumber >= 1 ? qtTrId("multi_output.bar_title").arg(rowNumber)
                                                     : qtTrId("multi_output.bar_no_row"));
        for (int d = 0; d < kDeckCount; ++d) {
            const MultiOutputAssignBarRow& row = assignments.barRows[d];
            const QString path = selected != 0 ? assignments.assignedPaths[d].value(selected) : QString();
            row.fileButton->setText(path.isEmpty() ? qtTrId("multi_output.bar_choose") : QFileInfo(path).fileName());
            row.fileButton->setToolTip(plainToolTip(path));
            row.sameButton->setText(qtTrId("multi_output.bar_same"));
            row.blackButton->setText(qtTrId("multi_output.bar_black"));
            row.blackButton->setEnabled(!path.isEmpty());
        }
    }
    // Runs at each refresh of a visible bar, since a deck's state and its enabled flag can change
    // while the selection stays the same. An idle deck shows no state text.
    for (int d = 0; d < kDeckCount; ++d) {
        const MultiOutputAssignBarRow& row = assignments.barRows[d];
        row.slot->setVisible(config.aux[d].enabled);
        row.slot->setEnabled(selected != 0);
        row.stateLabel->setText(decks[d]->state() == AuxOutputDeck::State::Idle ? QString() : deckStateText(d));
    }
}

// --- Deck tables ---

void MultiOutputWindow::refreshDeckTables(bool force)
{
    const QList<MultiOutputHooks::Row> rows = hooks.rows ? hooks.rows() : QList<MultiOutputHooks::Row>();
    // Rebuilding makes new cells for each row of both tables, so it is skipped while the rows are
    // equal. A changed assignment does not show in that comparison; callers that change one pass
    // force.
    if (!force && rows == assignments.cachedRows)
        return;
    assignments.cachedRows = rows;
    for (int d = 0; d < kDeckCount; ++d) {
        QTableWidget* table = deckControls[d].rowsTable;
        if (!table)
            continue;
        const int remembered = table->currentRow();
        table->setRowCount(int(rows.size()));
        for (int r = 0; r < rows.size(); ++r) {
            const QString path = assignments.assignedPaths[d].value(rows[r].itemId);
            // The table owns its items, and setItem deletes the one it replaces, so the old cells
            // need no clean-up.
            table->setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
            table->setItem(r, 1, new QTableWidgetItem(rows[r].label));
            auto* cell = new QTableWidgetItem(path.isEmpty() ? QString(QChar(0x2014)) : QFileInfo(path).fileName());
            cell->setToolTip(plainToolTip(path));
            if (path.isEmpty())
                cell->setForeground(QColor(QString::fromLatin1(kUnassignedCellColour)));
            table->setItem(r, 2, cell);
        }
        // The selection is restored by row number, not by clip. If row 5 was current and only 4
        // rows are left, nothing is selected anew.
        if (remembered >= 0 && remembered < table->rowCount())
            table->selectRow(remembered);
    }
}

// --- Project and the old per-project file ---

void MultiOutputWindow::projectChanged()
{
    const QString path = hooks.projectPath ? hooks.projectPath() : QString();
    // Returns only for a repeated, non-empty path. Projects that were never saved all share the
    // empty path, so a change from one to another can't be told by it and the index is rebuilt
    // each time.
    if (path == assignments.projectPath && !path.isEmpty())
        return;
    assignments.projectPath = path;
    // Must run before the rebuild, which then picks up the migrated clips like any other
    // assignment.
    migrateLegacyMultiOutputCells(path);
    rebuildAssignmentIndex();
    refreshDeckTables(true);
}

void MultiOutputWindow::migrateLegacyMultiOutputCells(const QString& projectPath)
{
    PlaylistModel* model = hooks.model;
    // Assignments already in the document are never mixed with the old file's.
    if (!model || projectPath.isEmpty() || !hooks.addMediaItem || model->auxOutputPlaylist(2) != 0
        || model->auxOutputPlaylist(3) != 0)
        return;
    // One map per deck, from main clip id to file path.
    const std::array<QMap<quint64, QString>, 2> legacy = readLegacyMultiOutputDecks(projectPath);
    int migrated = 0;
    int refused = 0;
    for (int d = 0; d < kDeckCount; ++d) {
        for (auto it = legacy[d].cbegin(); it != legacy[d].cend(); ++it) {
            // Entries without a path, or whose main clip is not in the model, count as neither
            // migrated nor refused. With three entries, one for a missing clip and two added, the
            // counts are 2 and 0 and the old file is marked as taken over; had one add failed,
            // they would be 1 and 1 and the file would stay.
            if (it.value().isEmpty() || !model->item(it.key()))
                continue;
            // The playlist is created only once there is an entry to put in it, so a file with
            // nothing usable leaves the document without aux playlists.
            const int playlist = model->ensureAuxOutputPlaylist(outputNumber(d));
            const quint64 added = playlist != 0 ? hooks.addMediaItem(it.value(), playlist, false) : 0;
            if (added == 0) {
                ++refused;
                continue;
            }
            model->setItemRowItem(added, it.key());
            ++migrated;
        }
    }
    const QString legacyPath = legacyMultiOutputFilePath(projectPath);
    if (migrated > 0)
        qCInfo(lcAssign) << "MULTI OUTPUT migrated" << migrated << "cells from" << legacyPath;
    // The old file stays until all it holds is in the document: a refused entry would be lost.
    if (refused > 0)
        qCWarning(lcAssign) << "MULTI OUTPUT kept" << legacyPath << ":" << refused << "cells could not be migrated";
    else if (migrated > 0)
        assignments.legacyFileTakenOver = legacyPath;
}

void MultiOutputWindow::retireLegacyMultiOutputFile(const QString& savedProjectPath)
{
    // Recorded before anything can return early, so a later projectChanged with this path finds it
    // known and does not run the migration again.
    assignments.projectPath = savedProjectPath;
    // The name is derived from the path just saved. After saving under another name it need not
    // match the file taken over, and that file is then left where it is.
    const QString old = legacyMultiOutputFilePath(savedProjectPath);
    // Only a file whose entries were all taken over into the document that was just saved.
    if (old.isEmpty() || old != assignments.legacyFileTakenOver || !QFile::exists(old))
        return;
    // An earlier retired copy is kept: the new one takes the first free name.
    QString retired = old + QStringLiteral(".bak");
    // Tries ".bak", then ".1.bak" up to ".99.bak". If ".bak" and ".1.bak" exist, the file becomes
    // ".2.bak".
    for (int n = 1; QFile::exists(retired) && n < 100; ++n)
        retired = old + QStringLiteral(".%1.bak").arg(n);
    // The loop can also end with all names taken, hence the second test. After a failure
    // legacyFileTakenOver keeps its value, so the next save tries again.
    if (QFile::exists(retired) || !QFile::rename(old, retired)) {
        qCWarning(lcAssign) << "MULTI OUTPUT could not retire" << old;
        return;
    }
    // Cleared only after a successful rename, so later saves return early.
    assignments.legacyFileTakenOver.clear();
}

} // namespace plovis
