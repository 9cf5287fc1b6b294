// libFuzzer target: any bytes as a drop on the macro editor's step table. The first bytes pick
// the table (step count, locked), the drop (action, row, column, onto a row) and whether the
// payload starts with this table's token; the rest is the payload. A refused drop leaves the
// steps as they were; an accepted one moves exactly one step and reports its new row; the
// model never reads past its steps, whatever the bytes.

#include "macros/steptablemodel.h"

#include <QByteArray>
#include <QMimeData>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "step table drop fuzz: %s\n", what);
    std::abort();
}

QStringList stepIds(const StepTableModel& model)
{
    QStringList ids;
    for (const MacroStep& step : model.steps)
        ids << step.id;
    return ids;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 5)
        return 0;
    const int count = data[0] % 9;
    const bool locked = data[1] & 1;
    const bool withToken = data[1] & 2;
    const bool ontoRow = data[1] & 4;
    const bool withFormat = !(data[1] & 8);
    const Qt::DropAction action = (data[2] & 3) == 0 ? Qt::CopyAction : Qt::MoveAction;
    const int row = int(std::int8_t(data[3]));
    const int column = int(std::int8_t(data[4])) % 3;

    StepTableModel model(nullptr);
    for (int i = 0; i < count; ++i)
        model.steps << MacroStep();
    model.locked = locked;
    int changes = 0;
    int movedRow = -1;
    model.stepsChanged = [&] { ++changes; };
    model.rowMoved = [&](int moved) { movedRow = moved; };

    QByteArray bytes = QByteArray(reinterpret_cast<const char*>(data + 5), qsizetype(size - 5));
    if (withToken)
        bytes.prepend(model.dragToken.toUtf8());
    QMimeData mime;
    if (withFormat)
        mime.setData(QString::fromLatin1(StepTableModel::kMimeType), bytes);
    const QStringList before = stepIds(model);
    const QModelIndex parent = ontoRow && count > 0 ? model.index(0, 0) : QModelIndex();
    const bool accepted = model.dropMimeData(&mime, action, row, column, parent);

    const QStringList after = stepIds(model);
    if (!accepted) {
        if (after != before || changes != 0 || movedRow != -1)
            fail("a refused drop changed the steps");
        return 0;
    }
    if (locked || action != Qt::MoveAction || parent.isValid() || column > 0)
        fail("a drop the guards forbid was accepted");
    if (changes != 1 || movedRow < 0 || movedRow >= count || after == before)
        fail("an accepted drop did not move one step");
    // The same steps in a new order: the moved one at movedRow, the others in their order.
    QStringList rest = after;
    const QString moved = rest.takeAt(movedRow);
    QStringList beforeRest = before;
    beforeRest.removeOne(moved);
    if (rest != beforeRest)
        fail("an accepted drop reordered more than one step");
    // Every cell still answers.
    for (int r = 0; r < model.rowCount(); ++r) {
        for (int c = 0; c < model.columnCount(); ++c)
            (void)model.data(model.index(r, c));
    }
    return 0;
}
