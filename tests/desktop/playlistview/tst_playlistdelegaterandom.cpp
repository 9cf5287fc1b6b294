// Random item data and rectangles through the clip delegate in every look, at random UI scales:
// built with AddressSanitizer and UndefinedBehaviorSanitizer (see the .cmake file). Nothing may
// crash or read out of bounds. PLAYLIST_DELEGATE_SEED replays a run.

#include "delegatetestsupport.h"
#include "playlistview/widgets/multirowcell.h"
#include "support/testmain.h"

#include <QRandomGenerator>
#include <QTest>

#include <limits>

using namespace playlist_view;

namespace {

// Draws one value of nine kinds, many of them wrong for the role they end up in: missing values,
// numbers at the limits of int, NaN, infinities, and text with placeholders and tags. The delegate
// has to cope with each of them in place of the type it expects.
QVariant randomValue(QRandomGenerator& random)
{
    switch (random.bounded(9)) {
    case 0:
        return QVariant();
    case 1:
        // The offset is 0 to 2, so the sum stays inside the range of int. The next case subtracts
        // for the same reason.
        return std::numeric_limits<int>::min() + random.bounded(3);
    case 2:
        return std::numeric_limits<int>::max() - random.bounded(3);
    case 3:
        return random.bounded(-3, 1200);
    case 4:
        return qQNaN();
    case 5:
        return random.bounded(2) ? qInf() : -qInf();
    case 6:
        return random.generateDouble() * 3 - 1;
    case 7:
        return QStringLiteral("%1 %2 <b>x</b>");
    default:
        return QVariant::fromValue<qulonglong>(random.generate64());
    }
}

} // namespace

// Each of the 400 steps builds a fresh view with one item, paints it into a shared image and asks
// for its size. The only explicit check is on the height; other errors show up as a crash or a
// sanitizer report.
class TestPlaylistDelegateRandom : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { plovis::test::useStablePaintingSetup(); }

    void randomRowsPaint()
    {
        bool ok = false;
        // Without a usable number in the variable the fixed seed applies, so ordinary runs repeat
        // the same sequence.
        const quint32 seed = qEnvironmentVariableIntValue("PLAYLIST_DELEGATE_SEED", &ok);
        QRandomGenerator random(ok ? seed : 20261226u);
        QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
        for (int step = 0; step < 400; ++step) {
            // Gives scales from 0.5 up to just below 4.
            setUiScale(0.5 + random.generateDouble() * 3.5);
            // Look 0 sets neither flag, 1 the first and 2 the second; the two are never set
            // together.
            const int look = random.bounded(3);
            plovis::test::DelegateTestView view(look == 1, look == 2);
            if (random.bounded(2)) {
                // The provider draws from the same generator while the delegate paints, so the
                // number of calls it gets shapes the later steps too. It holds a reference to a
                // local variable and must be removed before this function ends.
                setMultiRowCellProvider([&random](quint64, int) {
                    plovis::MultiRowCell cell;
                    cell.assigned = random.bounded(2);
                    cell.offline = random.bounded(2);
                    cell.loading = random.bounded(2);
                    cell.solo = random.bounded(2);
                    cell.edit = random.bounded(2);
                    if (random.bounded(2))
                        cell.thumbnail = QPixmap(random.bounded(1, 50), random.bounded(1, 50));
                    return cell;
                });
                setMultiOutputLabelProvider([](quint64) { return QStringList{QStringLiteral("OUT2"), QString()}; });
            } else {
                setMultiRowCellProvider({});
                setMultiOutputLabelProvider({});
            }
            auto* item = new QListWidgetItem(&view.list);
            for (int role = ItemIdRole; role <= ThumbnailLoadingRole; ++role) {
                // About one role in three stays unset, so missing data is mixed with bad data.
                if (random.bounded(3))
                    item->setData(role, randomValue(random));
            }
            if (random.bounded(2))
                item->setData(ThumbnailRole, QPixmap(random.bounded(1, 64), random.bounded(1, 64)));
            view.list.setProperty("pressedTileItemId", randomValue(random));
            QStyleOptionViewItem option;
            view.list.initViewItemOption(&option);
            // Width and height can be negative, and the rectangle can lie partly or fully outside
            // the 400 by 300 image.
            option.rect = QRect(random.bounded(-50, 300), random.bounded(-50, 200), random.bounded(-20, 600),
                                random.bounded(-20, 300));
            if (random.bounded(2))
                option.state |= QStyle::State_Selected;
            image.fill(Qt::black);
            QPainter painter(&image);
            const QModelIndex index = view.list.model()->index(0, 0);
            view.list.itemDelegate()->paint(&painter, option, index);
            painter.end();
            const QSize size = view.list.itemDelegate()->sizeHint(option, index);
            QVERIFY2(size.height() >= 0, qPrintable(QStringLiteral("seed %1 step %2").arg(seed).arg(step)));
        }
        // The providers are global settings. Clearing them drops the reference to the local
        // generator.
        setMultiRowCellProvider({});
        setMultiOutputLabelProvider({});
    }
};

PLOVIS_TEST_MAIN(TestPlaylistDelegateRandom)
#include "tst_playlistdelegaterandom.moc"
