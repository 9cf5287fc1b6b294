/*
 * Builds the dialog that lists a predicted play sequence from one clip on, and can run it modally.
 * One call to the model's buildTimeline supplies what is shown: createTable turns its entries into
 * rows, and the note, the endpoint line and the total below read the same result, so they cannot
 * disagree with the table. The result is a snapshot, so a later change of the model does not reach
 * an open dialog.
 */
#include "playlistview/widgets/playlistmapdialog.h"

#include "app/widgets/uimetrics.h"
#include "playlist/playlistmodel.h"
#include "playlistview/playlistformatting.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

using namespace playlist_view;

const QChar kInfinity(0x221E);
const QChar kEmDash(0x2014);

// The label has no parent yet; it gets one when the caller adds it to the dialog's layout.
QLabel* rightAlignedLabel(const QString& text, const char* objectName)
{
    auto* label = new QLabel(text);
    label->setObjectName(QLatin1String(objectName));
    // Clip names come from files and documents: never read them as markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// Builds one row per timeline entry, in the order of the result. The table is without a parent
// until the caller's layout takes it. An unlimited entry shows the infinity sign in place of its
// duration.
QTableWidget* createTable(const TimelineResult& result, bool showEndpoint)
{
    auto* table = new QTableWidget(int(result.entries.size()), 7);
    table->setObjectName(QStringLiteral("playlistMapTable"));
    table->setAccessibleName(qtTrId("playlist.map.table.accessible"));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->hide();
    table->setHorizontalHeaderLabels({qtTrId("playlist.map.sequence"), qtTrId("playlist.map.playlist_number"),
                                      qtTrId("playlist.map.item_number"), qtTrId("playlist.map.item_name"),
                                      qtTrId("playlist.map.start_mode"), qtTrId("playlist.map.end_mode"),
                                      qtTrId("playlist.map.duration")});
    QHeaderView* header = table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(3, QHeaderView::Stretch);
    for (int row = 0; row < result.entries.size(); ++row) {
        const TimelineEntry& entry = result.entries.at(row);
        const QStringList cells{QString::number(entry.sequenceNumber),
                                QString::number(entry.playlistNumber),
                                QString::number(entry.row),
                                entry.name,
                                startModeSummary(entry.settings),
                                endModeSummary(entry.settings, 0),
                                entry.unlimited ? QString(kInfinity) : formatTimecode(entry.durationMs)};
        // With 5 entries the arrival point is row 4. It is set in bold only if the caller found an
        // end to show.
        const bool endpoint = showEndpoint && row == result.entries.size() - 1;
        for (int column = 0; column < cells.size(); ++column) {
            auto* item = new QTableWidgetItem(cells.at(column));
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            if (endpoint) {
                QFont font = item->font();
                font.setWeight(QFont::Bold);
                item->setFont(font);
                item->setToolTip(qtTrId("playlist.map.endpoint.tooltip"));
            }
            table->setItem(row, column, item);
        }
    }
    return table;
}

} // namespace

// Reads the model unchecked, so it must not be null; runPlaylistMapDialog tests that first. A
// unique_ptr holds the dialog while it is filled and lets it go to the caller at the end.
QDialog* createPlaylistMapDialog(QWidget* parent, const PlaylistModel* model, quint64 itemId)
{
    const TimelineResult result = model->buildTimeline(itemId, std::nullopt, false);
    auto dialog = std::make_unique<QDialog>(parent);
    dialog->setObjectName(QStringLiteral("playlistMapDialog"));
    dialog->setWindowTitle(qtTrId("playlist.map.title"));
    dialog->setModal(true);
    auto* layout = new QVBoxLayout(dialog.get());
    layout->setContentsMargins(uiScaled(12), uiScaled(12), uiScaled(12), uiScaled(12));
    layout->setSpacing(uiScaled(8));

    const bool totalKnown = result.totalMs.has_value();
    // An endless sequence or an unknown total has no point of arrival, and an empty one has no
    // last entry for the label below to read.
    const bool showEndpoint = !result.unlimited && totalKnown && !result.entries.isEmpty();
    layout->addWidget(createTable(result, showEndpoint), 1);

    const QString note = mapNoteText(static_cast<int>(result.stopReason));
    if (!note.isEmpty()) {
        auto* label = new QLabel(note);
        label->setObjectName(QStringLiteral("playlistMapNote"));
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    if (showEndpoint) {
        const TimelineEntry& last = result.entries.last();
        // All three values go into one arg call, which substitutes in a single pass, so a clip
        // name that contains "%1" is shown as it is.
        layout->addWidget(rightAlignedLabel(
            qtTrId("playlist.map.endpoint").arg(QString::number(last.playlistNumber), QString::number(last.row), last.name),
            "playlistMapEndpoint"));
    }
    // Unlimited is tested first: the infinity sign, otherwise the timecode of a known total,
    // otherwise the em dash.
    const QString total = result.unlimited ? QString(kInfinity) : totalKnown ? formatTimecode(*result.totalMs) : QString(kEmDash);
    QLabel* totalLabel = rightAlignedLabel(QString(qtTrId("playlist.map.total")).replace(QLatin1String("%1"), total),
                                           "playlistMapTotal");
    QFont bold = totalLabel->font();
    bold.setWeight(QFont::Bold);
    totalLabel->setFont(bold);
    layout->addWidget(totalLabel);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    buttons->setObjectName(QStringLiteral("playlistMapButtons"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog.get(), &QDialog::reject);
    layout->addWidget(buttons);
    dialog->resize(uiScaledSize(900, 500));
    return dialog.release();
}

void runPlaylistMapDialog(QWidget* parent, const PlaylistModel* model, quint64 itemId)
{
    if (!model)
        return;
    // exec returns when the dialog closes. The unique_ptr then deletes it at once, so closed
    // dialogs do not pile up as children of the parent.
    const std::unique_ptr<QDialog> dialog(createPlaylistMapDialog(parent, model, itemId));
    dialog->exec();
}
