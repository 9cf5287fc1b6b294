// The role numbers are what the panel, the delegate and the list agree on.

#include "playlistview/playlistitemroles.h"

#include "support/testmain.h"

#include <QTest>

using namespace playlist_view;

// Pins the item roles and state flags to fixed numbers, so that renumbering one of them in the
// header fails here. A data table pairs each listed constant with its expected value, and a single
// comparison runs once per row.
class TestPlaylistItemRoles : public QObject
{
    Q_OBJECT

private slots:
    void numbers_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("number");
        // Numbering starts at 256, which is Qt::UserRole. Lower numbers are kept by Qt for its own
        // roles, so a role must not move below this.
        QTest::newRow("ItemIdRole") << int(ItemIdRole) << 256;
        QTest::newRow("ItemStatusRole") << int(ItemStatusRole) << 257;
        QTest::newRow("ThumbnailRole") << int(ThumbnailRole) << 258;
        QTest::newRow("ThumbnailErrorRole") << int(ThumbnailErrorRole) << 259;
        QTest::newRow("ItemStateFlagsRole") << int(ItemStateFlagsRole) << 260;
        QTest::newRow("ProgressRole") << int(ProgressRole) << 261;
        QTest::newRow("RowNumberRole") << int(RowNumberRole) << 262;
        QTest::newRow("DisplayNameRole") << int(DisplayNameRole) << 263;
        QTest::newRow("InPointTextRole") << int(InPointTextRole) << 264;
        QTest::newRow("OutPointTextRole") << int(OutPointTextRole) << 265;
        QTest::newRow("TypeTextRole") << int(TypeTextRole) << 266;
        QTest::newRow("VolumeTextRole") << int(VolumeTextRole) << 267;
        QTest::newRow("StartModeTextRole") << int(StartModeTextRole) << 268;
        QTest::newRow("EndModeTextRole") << int(EndModeTextRole) << 269;
        QTest::newRow("AnalyzingRole") << int(AnalyzingRole) << 270;
        QTest::newRow("ItemColorRole") << int(ItemColorRole) << 271;
        QTest::newRow("SeparatorBelowRole") << int(SeparatorBelowRole) << 272;
        QTest::newRow("OfflineRole") << int(OfflineRole) << 273;
        // The numbers have gaps: 274 is skipped here and 278 after AnalysisTextRole. Closing a gap
        // would shift the roles behind it and fail their rows.
        QTest::newRow("AnalysisOverlayRole") << int(AnalysisOverlayRole) << 275;
        QTest::newRow("AnalysisPermilleRole") << int(AnalysisPermilleRole) << 276;
        QTest::newRow("AnalysisTextRole") << int(AnalysisTextRole) << 277;
        QTest::newRow("ResolutionTextRole") << int(ResolutionTextRole) << 279;
        QTest::newRow("DurationTextRole") << int(DurationTextRole) << 280;
        QTest::newRow("AudioTextRole") << int(AudioTextRole) << 281;
        QTest::newRow("StartModeRole") << int(StartModeRole) << 282;
        QTest::newRow("EndModeRole") << int(EndModeRole) << 283;
        QTest::newRow("ThumbnailLoadingRole") << int(ThumbnailLoadingRole) << 284;
        // The flags are single bits, so several fit in one value: on air and edit together give 1
        // + 4 = 5. A further flag would need the next free bit, not the next number.
        QTest::newRow("on air flag") << int(ItemOnAirFlag) << 1;
        QTest::newRow("dsk flag") << int(ItemDskFlag) << 2;
        QTest::newRow("edit flag") << int(ItemEditFlag) << 4;
    }

    // Each row is named after its constant, so a failure tells which one moved.
    void numbers()
    {
        QFETCH(int, role);
        QFETCH(int, number);
        QCOMPARE(role, number);
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestPlaylistItemRoles)
#include "tst_playlistitemroles.moc"
