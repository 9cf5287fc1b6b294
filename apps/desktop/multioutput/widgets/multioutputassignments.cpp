#include "multioutput/widgets/multioutputassignments.h"

#include "app/widgets/uimetrics.h"
#include "audio/audioroutingconfig.h"
#include "gst/audio/kernels/channelroutingtext.h"
#include "multioutput/widgets/auxoutputdeck.h"
#include "multioutput/widgets/multioutputdeckcolumns.h"
#include "multioutput/widgets/multioutputdropslot.h"
#include "multioutput/widgets/multioutputfollow.h"
#include "multioutput/widgets/multioutputwindow.h"
#include "playlist/playlistmodel.h"

#include <QAction>
#include <QColor>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace plovis {

namespace {

Q_LOGGING_CATEGORY(lcAssign, "orvane.multioutput")

constexpr auto kUnassignedCellColour = "#73757E";

// A path as a tool tip: tool tips guess rich text, so a path that looks like markup is escaped.
QString plainToolTip(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style=\"white-space:pre\">%1</p>").arg(text.toHtmlEscaped());
}

bool isDeckIndex(int deckIndex)
{
    return deckIndex >= 0 && deckIndex < MultiOutputWindow::kDeckCount;
}

int outputNumber(int deckIndex)
{
    return deckIndex + 2;
}

// The main clip an aux clip may belong to: it exists and lies in a regular playlist.
bool isMainClip(const PlaylistModel& model, quint64 itemId)
{
    const std::optional<PlaylistItem> clip = model.item(itemId);
    return clip && !model.isDedicatedPlaylist(clip->playlistNumber);
}

} // namespace

MultiOutputAssignments::MultiOutputAssignments(MultiOutputWindow& window)
    : owner(window)
{
}

// True when the clip is gone.
bool MultiOutputAssignments::removeAuxClip(quint64 itemId)
{
    if (owner.hooks.removeItem)
        return owner.hooks.removeItem(itemId);
    return owner.hooks.model && owner.hooks.model->removeItem(itemId);
}

// Adds the file as an aux clip of output n bound to the main clip; 0 when it was refused.
quint64 MultiOutputAssignments::addAuxClip(int output, quint64 mainItemId, const QString& path)
{
    PlaylistModel* model = owner.hooks.model;
    if (!owner.hooks.addMediaItem)
        return 0;
    const int playlist = model->ensureAuxOutputPlaylist(output);
    if (playlist == 0)
        return 0;
    const quint64 added = owner.hooks.addMediaItem(path, playlist, true);
    if (added != 0)
        model->setItemRowItem(added, mainItemId);
    return added;
}

quint64 MultiOutputAssignments::selectedItem() const
{
    return owner.hooks.selectedItemId ? owner.hooks.selectedItemId() : 0;
}

QString MultiOutputAssignments::assignedPath(int deckIndex, quint64 mainItemId) const
{
    return isDeckIndex(deckIndex) ? state.assignedPaths[deckIndex].value(mainItemId) : QString();
}

// Loads the deck's file for the main clip, or stops the deck when it has none.
void MultiOutputAssignments::loadOrStop(int deckIndex, quint64 mainItemId, const QString& path, bool play)
{
    AuxOutputDeck* deck = owner.decks[deckIndex];
    deck->setBlack(false);
    if (path.isEmpty()) {
        deck->stop();
        return;
    }
    deck->load(path, play, assignedInPointMs(deckIndex, mainItemId), AuxLoopRange{0, -1},
               assignedChannelTrims(deckIndex, mainItemId));
}

// --- Index ---

void MultiOutputAssignments::rebuildIndex()
{
    std::array<QHash<quint64, quint64>, MultiOutputWindow::kDeckCount> items;
    std::array<QHash<quint64, QString>, MultiOutputWindow::kDeckCount> paths;
    QList<quint64> orphans;
    if (const PlaylistModel* model = owner.hooks.model) {
        for (int d = 0; d < MultiOutputWindow::kDeckCount; ++d) {
            const int playlist = model->auxOutputPlaylist(outputNumber(d));
            if (playlist == 0)
                continue;
            for (int row = 0; row < model->itemCount(playlist); ++row) {
                const quint64 auxId = model->itemIdAt(playlist, row);
                const std::optional<PlaylistItem> clip = model->item(auxId);
                if (!clip)
                    continue;
                const quint64 mainId = clip->rowItem;
                if (!isMainClip(*model, mainId) || items[d].contains(mainId)) {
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
        QTimer::singleShot(0, &owner, [this, orphans] { pruneOrphanAuxClips(orphans); });
    state.assignedItems = std::move(items);
    state.assignedPaths = std::move(paths);
}

void MultiOutputAssignments::pruneOrphanAuxClips(const QList<quint64>& itemIds)
{
    PlaylistModel* model = owner.hooks.model;
    if (!model)
        return;
    for (const quint64 auxId : itemIds) {
        const std::optional<PlaylistItem> clip = model->item(auxId);
        // Only clips still in an aux-output playlist are judged; one moved elsewhere is the user's.
        const int output = clip ? model->playlistAuxOutput(clip->playlistNumber) : 0;
        if (output == 0)
            continue;
        const quint64 mainId = clip->rowItem;
        if (isMainClip(*model, mainId) && model->rowItemForOutput(output, mainId) == auxId)
            continue;
        qCInfo(lcAssign) << "MULTI OUTPUT removing orphan aux clip" << auxId << "output=" << output;
        removeAuxClip(auxId);
    }
}

void MultiOutputAssignments::refresh()
{
    rebuildIndex();
    refreshDeckTables(true);
}

// --- Assign, clear, replace ---

void MultiOutputAssignments::assign(int deckIndex, quint64 mainItemId, const QString& path)
{
    qCInfo(lcAssign) << "MULTI OUTPUT assign deck=" << outputNumber(deckIndex) << "item=" << mainItemId
                     << "path=" << path;
    PlaylistModel* model = owner.hooks.model;
    if (mainItemId == 0 || !isDeckIndex(deckIndex) || !model)
        return;
    const int output = outputNumber(deckIndex);
    // At most one assignment per main clip and output. A replacement is added before the old clip
    // goes, so a refused add (or a cancelled still dialog) keeps the assignment the operator had.
    const quint64 previous = model->rowItemForOutput(output, mainItemId);
    if (path.isEmpty()) {
        if (previous)
            removeAuxClip(previous);
    } else if (const quint64 added = addAuxClip(output, mainItemId, path)) {
        // The old clip may be refused its removal (ON AIR): then the new one goes again, so the
        // main clip never holds two assignments for one output.
        if (previous && !removeAuxClip(previous)) {
            qCWarning(lcAssign) << "MULTI OUTPUT assign deck=" << output << "item=" << mainItemId
                                << "kept the previous file: it could not be removed";
            model->removeItem(added);
        }
    } else {
        qCWarning(lcAssign) << "MULTI OUTPUT assign deck=" << output << "item=" << mainItemId
                            << "could not add the file; the previous assignment stays";
    }
    rebuildIndex();
    refreshDeckTables(true);
    if (mainItemId == owner.follow->lastOnAirItemId())
        owner.follow->reloadOnNextStep();
    state.barItemId = MultiOutputAssignmentState::kNoBarItem;
    refreshAssignBar();
    if (owner.hooks.refreshViews)
        owner.hooks.refreshViews();
}

void MultiOutputAssignments::chooseFile(int deckIndex, quint64 mainItemId)
{
    if (mainItemId == 0)
        return;
    QWidget* parent = state.assignBar ? state.assignBar->window() : static_cast<QWidget*>(&owner);
    QString folder;
    const QString current = assignedPath(deckIndex, mainItemId);
    if (!current.isEmpty())
        folder = QFileInfo(current).absolutePath();
    else if (owner.hooks.itemFilePath) {
        const QString own = owner.hooks.itemFilePath(mainItemId);
        if (!own.isEmpty())
            folder = QFileInfo(own).absolutePath();
    }
    const QString file = QFileDialog::getOpenFileName(parent, qtTrId("multi_output.assign"), folder, QString());
    if (!file.isEmpty())
        assign(deckIndex, mainItemId, file);
}

// --- Lookups ---

quint64 MultiOutputAssignments::assignedItem(int deckIndex, quint64 mainItemId) const
{
    return isDeckIndex(deckIndex) ? state.assignedItems[deckIndex].value(mainItemId) : 0;
}

qint64 MultiOutputAssignments::assignedInPointMs(int deckIndex, quint64 mainItemId) const
{
    const quint64 auxId = assignedItem(deckIndex, mainItemId);
    if (auxId == 0 || !owner.hooks.model)
        return 0;
    const std::optional<PlaylistItem> clip = owner.hooks.model->item(auxId);
    return clip ? clip->settings.inPointMs : 0;
}

QString MultiOutputAssignments::assignedChannelTrims(int deckIndex, quint64 mainItemId) const
{
    const quint64 auxId = assignedItem(deckIndex, mainItemId);
    if (auxId == 0 || !owner.hooks.model)
        return {};
    const std::optional<PlaylistItem> clip = owner.hooks.model->item(auxId);
    if (!clip)
        return {};
    std::array<int, 16> trims{};
    for (std::size_t i = 0; i < trims.size(); ++i)
        trims[i] = clip->settings.channelTrimTenthsDb[i];
    return formatInputGains(itemChannelGains(trims, clip->settings.audioChannelMask));
}

// --- Playing an assignment ---

void MultiOutputAssignments::loadAssignedClip(int deckIndex, quint64 mainItemId, bool play)
{
    if (!isDeckIndex(deckIndex))
        return;
    loadOrStop(
        deckIndex, mainItemId, assignedPath(deckIndex, mainItemId), play);
}

void MultiOutputAssignments::solo(int deckIndex, quint64 mainItemId)
{
    if (!isDeckIndex(deckIndex) || mainItemId == 0)
        return;
    const QString path = assignedPath(deckIndex, mainItemId);
    qCInfo(lcAssign) << "MULTI OUTPUT SOLO deck=" << outputNumber(deckIndex) << "row=" << mainItemId << "path=" << path;
    state.soloItemId[deckIndex] = mainItemId;
    loadOrStop(deckIndex, mainItemId, path, true);
    if (owner.hooks.refreshViews)
        owner.hooks.refreshViews();
}

void MultiOutputAssignments::clearSolo(int deckIndex)
{
    if (!isDeckIndex(deckIndex) || state.soloItemId[deckIndex] == 0)
        return;
    state.soloItemId[deckIndex] = 0;
    owner.decks[deckIndex]->stop();
    owner.follow->reloadAfterSolo();
    if (owner.hooks.refreshViews)
        owner.hooks.refreshViews();
}

quint64 MultiOutputAssignments::soloRowItemId(int deckIndex) const
{
    return isDeckIndex(deckIndex) ? state.soloItemId[deckIndex] : 0;
}

// --- Texts for the playlist views ---

QStringList MultiOutputAssignments::outputLabelsForItem(quint64 itemId) const
{
    QStringList labels;
    if (itemId == 0 || !owner.isMultiDeckActive())
        return labels;
    for (int d = 0; d < MultiOutputWindow::kDeckCount; ++d) {
        if (owner.config.aux[d].enabled && state.assignedPaths[d].contains(itemId))
            labels.append(QStringLiteral("OUT%1").arg(outputNumber(d)));
    }
    return labels;
}

QString MultiOutputAssignments::outputTargetSummary(int deckIndex) const
{
    if (!isDeckIndex(deckIndex))
        return {};
    const QString& screen = owner.config.aux[deckIndex].screen;
    const bool ndi = !owner.ndiOutputNames[deckIndex].isEmpty();
    if (screen == QLatin1String(kNoOutputScreen))
        return ndi ? QStringLiteral("NDI") : qtTrId("settings.video_output.display_none");
    QString text = QStringLiteral("Monitor");
    if (!screen.isEmpty()) {
        text = screen;
        const QList<QScreen*> screens = QGuiApplication::screens();
        for (int i = 0; i < screens.size(); ++i) {
            if (screens[i]->name() == screen) {
                text = QStringLiteral("DISPLAY%1").arg(i + 1);
                break;
            }
        }
    }
    // A screen another output holds gives this one no window: the header says so.
    if (!ndi && owner.screenUser(deckIndex, screen) != MultiOutputWindow::kScreenFree)
        return text + owner.deckColumns->screenUseMark(deckIndex, screen);
    return ndi ? text + QStringLiteral(" + NDI") : text;
}

// --- Playlist context menu ---

void MultiOutputAssignments::buildPlaylistMenu(QMenu* menu, quint64 itemId)
{
    if (!menu || itemId == 0 || !owner.isMultiDeckActive())
        return;
    menu->addSeparator();
    QMenu* sub = menu->addMenu(qtTrId("multi_output.context_menu"));
    sub->setObjectName(QStringLiteral("playlistMultiOutputMenu"));
    for (int d = 0; d < MultiOutputWindow::kDeckCount; ++d) {
        if (!owner.config.aux[d].enabled)
            continue;
        if (!sub->actions().isEmpty())
            sub->addSeparator();
        const int n = outputNumber(d);
        QAction* choose = sub->addAction(qtTrId("multi_output.context_assign").arg(n));
        QObject::connect(choose, &QAction::triggered, &owner, [this, d, itemId] { chooseFile(d, itemId); });

        QAction* same = sub->addAction(qtTrId("multi_output.context_same").arg(n));
        same->setEnabled(owner.hooks.itemFilePath && !owner.hooks.itemFilePath(itemId).isEmpty());
        QObject::connect(same, &QAction::triggered, &owner, [this, d, itemId] {
            if (owner.hooks.itemFilePath)
                assign(d, itemId, owner.hooks.itemFilePath(itemId));
        });

        QAction* clear = sub->addAction(qtTrId("multi_output.context_clear").arg(n));
        clear->setEnabled(state.assignedPaths[d].contains(itemId));
        QObject::connect(clear, &QAction::triggered, &owner, [this, d, itemId] { assign(d, itemId, QString()); });
    }
}

// --- Assign bar ---

void MultiOutputAssignments::addBarRow(QFrame* bar, QVBoxLayout* barLayout, int deckIndex)
{
    const int n = outputNumber(deckIndex);
    auto* slot = new MultiOutputDropSlot(bar);
    slot->setObjectName(QStringLiteral("multiOutputAssignSlot%1").arg(n));
    auto* layout = new QHBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(uiScaled(4));

    MultiOutputAssignBarRow& row = state.barRows[deckIndex];
    row.slot = slot;
    row.outLabel = new QLabel(QStringLiteral("OUT%1").arg(n), slot);
    row.outLabel->setFont(state.barTitle->font());
    row.outLabel->setMinimumWidth(uiScaled(38));
    row.fileButton = new QPushButton(slot);
    row.fileButton->setObjectName(QStringLiteral("multiOutputAssignFile%1").arg(n));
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

    slot->dropHandler = [this, deckIndex](const QString& path) { assign(deckIndex, selectedItem(), path); };
    QObject::connect(row.fileButton, &QPushButton::clicked, &owner,
                     [this, deckIndex] { chooseFile(deckIndex, selectedItem()); });
    QObject::connect(row.sameButton, &QPushButton::clicked, &owner, [this, deckIndex] {
        const quint64 selected = selectedItem();
        if (selected != 0 && owner.hooks.itemFilePath)
            assign(deckIndex, selected, owner.hooks.itemFilePath(selected));
    });
    QObject::connect(row.blackButton, &QPushButton::clicked, &owner,
                     [this, deckIndex] { assign(deckIndex, selectedItem(), QString()); });
}

QWidget* MultiOutputAssignments::createAssignBar(QWidget* parent)
{
    auto* bar = new QFrame(parent);
    bar->setObjectName(QStringLiteral("multiOutputAssignBar"));
    bar->setFrameShape(QFrame::StyledPanel);
    // A bar built earlier is only forgotten: its host owns it.
    state.assignBar = bar;

    auto* layout = new QVBoxLayout(bar);
    layout->setContentsMargins(uiScaled(8), uiScaled(6), uiScaled(8), uiScaled(6));
    layout->setSpacing(uiScaled(4));
    state.barTitle = new QLabel(bar);
    state.barTitle->setTextFormat(Qt::PlainText);
    QFont bold = state.barTitle->font();
    bold.setWeight(QFont::Bold);
    state.barTitle->setFont(bold);
    layout->addWidget(state.barTitle);
    for (int d = 0; d < MultiOutputWindow::kDeckCount; ++d)
        addBarRow(bar, layout, d);

    state.barItemId = MultiOutputAssignmentState::kNoBarItem;
    refreshAssignBar();
    return bar;
}

void MultiOutputAssignments::refreshAssignBar()
{
    QFrame* bar = state.assignBar;
    if (!bar)
        return;
    const bool visible = owner.isMultiDeckActive();
    if (bar->isHidden() == visible)
        bar->setVisible(visible);
    if (!visible)
        return;

    const quint64 selected = selectedItem();
    int rowNumber = 0;
    if (selected != 0 && owner.hooks.rows) {
        const QList<MultiOutputHooks::Row> rows = owner.hooks.rows();
        for (int i = 0; i < rows.size(); ++i) {
            if (rows[i].itemId == selected) {
                rowNumber = i + 1;
                break;
            }
        }
    }
    if (selected != state.barItemId) {
        state.barItemId = selected;
        state.barTitle->setText(rowNumber >= 1 ? qtTrId("multi_output.bar_title").arg(rowNumber)
                                                     : qtTrId("multi_output.bar_no_row"));
        for (int d = 0; d < MultiOutputWindow::kDeckCount; ++d) {
            const MultiOutputAssignBarRow& row = state.barRows[d];
            const QString path = selected != 0 ? state.assignedPaths[d].value(selected) : QString();
            row.fileButton->setText(path.isEmpty() ? qtTrId("multi_output.bar_choose") : QFileInfo(path).fileName());
            row.fileButton->setToolTip(plainToolTip(path));
            row.sameButton->setText(qtTrId("multi_output.bar_same"));
            row.blackButton->setText(qtTrId("multi_output.bar_black"));
            row.blackButton->setEnabled(!path.isEmpty());
        }
    }
    for (int d = 0; d < MultiOutputWindow::kDeckCount; ++d) {
        const MultiOutputAssignBarRow& row = state.barRows[d];
        row.slot->setVisible(owner.config.aux[d].enabled);
        row.slot->setEnabled(selected != 0);
        row.stateLabel->setText(owner.decks[d]->state() == AuxOutputDeck::State::Idle ? QString() : owner.deckColumns->deckStateText(d));
    }
}

void MultiOutputAssignments::followSelection()
{
    if (state.assignBar && owner.hooks.selectedItemId && owner.hooks.selectedItemId() != state.barItemId)
        refreshAssignBar();
}

// --- Deck tables ---

void MultiOutputAssignments::refreshDeckTables(bool force)
{
    const QList<MultiOutputHooks::Row> rows = owner.hooks.rows ? owner.hooks.rows() : QList<MultiOutputHooks::Row>();
    if (!force && rows == state.cachedRows)
        return;
    state.cachedRows = rows;
    for (int d = 0; d < MultiOutputWindow::kDeckCount; ++d) {
        QTableWidget* table = owner.deckColumns->controls(d).rowsTable;
        if (!table)
            continue;
        const int remembered = table->currentRow();
        table->setRowCount(int(rows.size()));
        for (int r = 0; r < rows.size(); ++r) {
            const QString path = state.assignedPaths[d].value(rows[r].itemId);
            table->setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
            table->setItem(r, 1, new QTableWidgetItem(rows[r].label));
            auto* cell = new QTableWidgetItem(path.isEmpty() ? QString(QChar(0x2014)) : QFileInfo(path).fileName());
            cell->setToolTip(plainToolTip(path));
            if (path.isEmpty())
                cell->setForeground(QColor(QString::fromLatin1(kUnassignedCellColour)));
            table->setItem(r, 2, cell);
        }
        if (remembered >= 0 && remembered < table->rowCount())
            table->selectRow(remembered);
    }
}

// --- Project and the old per-project file ---

void MultiOutputAssignments::projectChanged()
{
    const QString path = owner.hooks.projectPath ? owner.hooks.projectPath() : QString();
    if (path == state.projectPath && !path.isEmpty())
        return;
    state.projectPath = path;
    migrateLegacyMultiOutputCells(path);
    rebuildIndex();
    refreshDeckTables(true);
}

void MultiOutputAssignments::migrateLegacyMultiOutputCells(const QString& projectPath)
{
    PlaylistModel* model = owner.hooks.model;
    // Assignments already in the document are never mixed with the old file's.
    if (!model || projectPath.isEmpty() || !owner.hooks.addMediaItem || model->auxOutputPlaylist(2) != 0
        || model->auxOutputPlaylist(3) != 0)
        return;
    const std::array<QMap<quint64, QString>, 2> legacy = readLegacyMultiOutputDecks(projectPath);
    int migrated = 0;
    int refused = 0;
    for (int d = 0; d < MultiOutputWindow::kDeckCount; ++d) {
        for (auto it = legacy[d].cbegin(); it != legacy[d].cend(); ++it) {
            if (it.value().isEmpty() || !model->item(it.key()))
                continue;
            const int playlist = model->ensureAuxOutputPlaylist(outputNumber(d));
            const quint64 added = playlist != 0 ? owner.hooks.addMediaItem(it.value(), playlist, false) : 0;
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
        state.legacyFileTakenOver = legacyPath;
}

void MultiOutputAssignments::retireLegacyMultiOutputFile(const QString& savedProjectPath)
{
    state.projectPath = savedProjectPath;
    const QString old = legacyMultiOutputFilePath(savedProjectPath);
    // Only a file whose entries were all taken over into the document that was just saved.
    if (old.isEmpty() || old != state.legacyFileTakenOver || !QFile::exists(old))
        return;
    // An earlier retired copy is kept: the new one takes the first free name.
    QString retired = old + QStringLiteral(".bak");
    for (int n = 1; QFile::exists(retired) && n < 100; ++n)
        retired = old + QStringLiteral(".%1.bak").arg(n);
    if (QFile::exists(retired) || !QFile::rename(old, retired)) {
        qCWarning(lcAssign) << "MULTI OUTPUT could not retire" << old;
        return;
    }
    state.legacyFileTakenOver.clear();
}

} // namespace plovis
