// The playlist panel's tab row on its own: one tab per regular playlist in the model's order and
// "+" last, names as plain tooltips, the active playlist current without a signal, the ON AIR
// playlist marked, a refused move put back. Offscreen.
#include "playlistview/widgets/playlistpaneltabs.h"

#include "playlist/playlistmodel.h"
#include "playlistview/widgets/playlisttabbar.h"
#include "support/playlisttestdata.h"
#include "support/testmain.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

struct Rig {
    explicit Rig(const QList<PlaylistInfo>& headers, int active)
        : model(plovis::test::newModelWithPlaylists(headers, active))
        , tabs(&tabBar, model.get())
    {
    }
    QList<int> tabData() const
    {
        QList<int> numbers;
        for (int i = 0; i < tabBar.count(); ++i)
            numbers << tabBar.tabData(i).toInt();
        return numbers;
    }
    std::unique_ptr<PlaylistModel> model;
    PlaylistTabBar tabBar;
    PlaylistPanelTabs tabs;
};

} // namespace

class TestPlaylistPanelTabs : public QObject
{
    Q_OBJECT

private slots:
    void rebuildListsRegularPlaylistsThenPlus()
    {
        using plovis::test::testHeader;
        Rig rig({testHeader(1), testHeader(4), testHeader(7, true), testHeader(9, false, 2), testHeader(2)}, 4);
        QSignalSpy changed(&rig.tabBar, &QTabBar::currentChanged);
        rig.tabs.rebuild();
        // The library and the extra output's playlist have no tab.
        QCOMPARE(rig.tabData(), QList<int>({1, 4, 2, 0}));
        QCOMPARE(rig.tabBar.tabText(0), QString::number(rig.model->playlistPosition(1)));
        QCOMPARE(rig.tabBar.tabText(2), QString::number(rig.model->playlistPosition(2)));
        QCOMPARE(rig.tabBar.tabText(3), QStringLiteral("+"));
        QCOMPARE(rig.tabBar.tabToolTip(1), QStringLiteral("P4"));
        QCOMPARE(rig.tabBar.currentIndex(), 1);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(rig.tabs.indexOfPlaylist(2), 2);
        QCOMPARE(rig.tabs.indexOfPlaylist(7), -1);
        QCOMPARE(rig.tabs.indexOfPlaylist(0), 3);

        // Again from scratch, not added to what is there.
        rig.tabs.rebuild();
        QCOMPARE(rig.tabData(), QList<int>({1, 4, 2, 0}));
    }

    void namesAreTooltipsAsPlainText()
    {
        using plovis::test::testHeader;
        Rig rig({testHeader(1), testHeader(2)}, 1);
        rig.tabs.rebuild();
        rig.tabs.applyName(2, QStringLiteral("<b>News</b>"));
        QVERIFY(rig.tabBar.tabToolTip(1) != QStringLiteral("<b>News</b>"));
        QVERIFY(rig.tabBar.tabToolTip(1).contains(QStringLiteral("&lt;b&gt;News&lt;/b&gt;")));
        rig.tabs.applyName(1, QStringLiteral("Morning"));
        QCOMPARE(rig.tabBar.tabToolTip(0), QStringLiteral("Morning"));
        // No tab, nothing to change.
        rig.tabs.applyName(5, QStringLiteral("Gone"));
        QCOMPARE(rig.tabBar.count(), 3);
    }

    void onAirPlaylistIsMarked()
    {
        using plovis::test::testHeader;
        Rig rig({testHeader(1), testHeader(2)}, 1);
        plovis::test::appendTestClips(*rig.model, 2, 10, 2);
        rig.tabs.rebuild();
        QCOMPARE(rig.tabBar.property("onAirPlaylistNumber").toInt(), 0);
        rig.model->setOnAirItem(11);
        rig.tabs.updateOnAir();
        QCOMPARE(rig.tabBar.property("onAirPlaylistNumber").toInt(), 2);
        rig.model->setOnAirItem(0);
        rig.tabs.updateOnAir();
        QCOMPARE(rig.tabBar.property("onAirPlaylistNumber").toInt(), 0);
    }

    void refusedMovePutsTheTabsBack()
    {
        using plovis::test::testHeader;
        Rig rig({testHeader(1), testHeader(2)}, 1);
        rig.tabs.rebuild();
        // "+" dragged before the playlists: no playlist moves, the row is rebuilt.
        rig.tabBar.moveTab(2, 0);
        QCOMPARE(rig.tabData(), QList<int>({0, 1, 2}));
        rig.tabs.handleMoved(0);
        QCOMPARE(rig.tabData(), QList<int>({1, 2, 0}));
    }

    void withoutModelOnlyPlus()
    {
        PlaylistTabBar tabBar;
        PlaylistPanelTabs tabs(&tabBar, nullptr);
        tabs.rebuild();
        QCOMPARE(tabBar.count(), 1);
        QCOMPARE(tabBar.tabData(0).toInt(), 0);
        tabs.applyName(1, QStringLiteral("x"));
        tabs.handleMoved(0);
        QCOMPARE(tabBar.count(), 1);
    }
};

PLOVIS_TEST_MAIN(TestPlaylistPanelTabs)

#include "tst_playlistpaneltabs.moc"
