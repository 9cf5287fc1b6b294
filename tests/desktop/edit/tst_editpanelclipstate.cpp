// The EDIT panel showing a clip's state: which controls the state allows, the GOTO list with
// its offline marks, the point lamps, the file label and the audio channels.
#include "edit/widgets/editpanel.h"

#include "app/widgets/rangemarkerslider.h"
#include "support/testmain.h"
#include "editpaneltest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

namespace {

// Fills just the four fields that the GOTO list tests rely on and leaves the rest of the clip at
// its defaults. The row number is shown as given: playlist 2 and row 7 become "P2-007" in the
// list.
PlaylistItem candidate(quint64 id, qint32 playlist, qint32 row, const QString& name)
{
    PlaylistItem clip;
    clip.id = id;
    clip.playlistNumber = playlist;
    clip.row = row;
    clip.displayName = name;
    return clip;
}

} // namespace

// Each test builds its own EditPanel with three null constructor arguments and looks its widgets
// up by object name, so renaming a widget in the panel breaks the tests that use that name. Many
// checks compare literal English texts. The translator is a member because a QTranslator that is
// destroyed is also removed from the application.
class TestEditPanelClipState : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    QTranslator english;

private slots:
    void initTestCase()
    {
        // A failure here stops Qt Test from running the test functions, which would otherwise fail
        // one by one on their texts.
        QVERIFY(useEnglishTexts(english, folder));
    }

    void settingsEnableTheControlsTheyUse_data()
    {
        QTest::addColumn<bool>("editable");
        QTest::addColumn<int>("endMode");
        QTest::addColumn<int>("repeatEndMode");
        // One value drives all three fade switches (fade-in, fade-out and end crossfade), so a row
        // cannot mix them.
        QTest::addColumn<bool>("fadesOn");
        // Expected: modes and fade checks, crossfade check, fade-in / fade-out / crossfade
        // durations, GOTO, repeat options, nominal volume and delay.
        QTest::addColumn<QList<bool>>("expected");
        using L = QList<bool>;
        // Same end mode and fades as the "goto" row below, which enables seven of the eight
        // groups. The editable flag alone turns them all off here.
        QTest::newRow("not editable") << false << 4 << 3 << true << L{0, 0, 0, 0, 0, 0, 0, 0};
        // With the fades off the fade check boxes stay enabled, so that a fade can be switched on,
        // while the duration boxes are disabled.
        QTest::newRow("pause, fades off") << true << 1 << 1 << false << L{1, 0, 0, 0, 0, 0, 0, 1};
        // Pause and stop disable the crossfade check, and its duration with it, even though the
        // crossfade is switched on in the settings. A duration needs both: its check available and
        // switched on.
        QTest::newRow("pause, fades on") << true << 1 << 1 << true << L{1, 0, 1, 1, 0, 0, 0, 1};
        QTest::newRow("stop, fades on") << true << 0 << 1 << true << L{1, 0, 1, 1, 0, 0, 0, 1};
        // The next two rows differ just in the repeat end mode: 2 keeps the GOTO list disabled, 3
        // enables it.
        QTest::newRow("repeat then next") << true << 2 << 2 << true << L{1, 1, 1, 1, 1, 0, 1, 1};
        QTest::newRow("repeat then goto") << true << 2 << 3 << true << L{1, 1, 1, 1, 1, 1, 1, 1};
        QTest::newRow("repeat, crossfade off") << true << 2 << 3 << false << L{1, 1, 0, 0, 0, 1, 1, 1};
        // The repeat end mode is 3 (goto) here too, but it counts only while the end mode is 2
        // (repeat), so the GOTO list stays disabled.
        QTest::newRow("next") << true << 3 << 3 << true << L{1, 1, 1, 1, 1, 0, 0, 1};
        QTest::newRow("goto") << true << 4 << 1 << true << L{1, 1, 1, 1, 1, 1, 0, 1};
    }
    void settingsEnableTheControlsTheyUse()
    {
        QFETCH(bool, editable);
        QFETCH(int, endMode);
        QFETCH(int, repeatEndMode);
        QFETCH(bool, fadesOn);
        QFETCH(QList<bool>, expected);
        EditPanel panel(nullptr, nullptr, nullptr);
        PlaylistItemSettings settings;
        settings.endMode = PlaylistEndMode(endMode);
        settings.repeatEndMode = PlaylistRepeatEndMode(repeatEndMode);
        // Each fade holds its switch and a duration in milliseconds. The three durations differ,
        // so a spin box filled from the wrong fade would show.
        settings.fadeIn = {fadesOn, 1500};
        settings.fadeOut = {fadesOn, 2500};
        settings.endCrossfade = {fadesOn, 500};
        panel.setSessionState(settings, editable, editable, {candidate(5, 1, 1, QStringLiteral("Next"))}, {});

        // The order of the groups must match the order of the values in each "expected" row,
        // because both are read with the same index. A new group needs a new value in all the
        // rows, or the loop below reads past the end of the list.
        const QList<QList<const char*>> groups{
            {"editStartModePauseButton", "editStartModePlayButton", "editEndModeStopButton", "editEndModeGotoButton",
             "editFadeInCheckBox", "editFadeOutCheckBox", "editAspectModeComboBox"},
            {"editEndCrossfadeCheckBox"},
            {"editFadeInDurationSpinBox"},
            {"editFadeOutDurationSpinBox"},
            {"editEndCrossfadeDurationSpinBox"},
            {"editGotoTargetLabel", "editGotoTargetComboBox"},
            {"editRepeatOptionLabel", "editRepeatCountLabel", "editRepeatCountSpinBox", "editRepeatEndModeLabel",
             "editRepeatEndModeComboBox"},
            {"editNominalVolumeFader", "editNominalDelaySpin"}};
        for (qsizetype g = 0; g < groups.size(); ++g) {
            // The widget name is the failure message, since the row name alone would not tell
            // which control of a group is wrong.
            for (const char* name : groups[g])
                QVERIFY2(child(&panel, name)->isEnabled() == expected[g], name);
        }
        // These checks run for the "not editable" row as well: its controls are disabled but still
        // show the clip's settings, for example a checked GOTO button.
        QCOMPARE(child<QPushButton>(&panel, "editEndModeStopButton")->isChecked(), endMode == 0);
        QCOMPARE(child<QPushButton>(&panel, "editEndModeGotoButton")->isChecked(), endMode == 4);
        QCOMPARE(child<QCheckBox>(&panel, "editFadeOutCheckBox")->isChecked(), fadesOn);
        // The spin boxes show seconds, the settings hold milliseconds: 2500 becomes 2.5 and 500
        // becomes 0.5.
        QCOMPARE(child<QDoubleSpinBox>(&panel, "editFadeOutDurationSpinBox")->value(), 2.5);
        QCOMPARE(child<QDoubleSpinBox>(&panel, "editEndCrossfadeDurationSpinBox")->value(), 0.5);
        // The entry is identified by the mode number stored as its data, so the test depends
        // neither on the order of the entries nor on their texts.
        QCOMPARE(child<QComboBox>(&panel, "editRepeatEndModeComboBox")->currentData().toInt(), repeatEndMode);
    }

    void gotoEntriesNameThePlaylistAndRow()
    {
        EditPanel panel(nullptr, nullptr, nullptr);
        PlaylistItemSettings settings;
        settings.endMode = PlaylistEndMode::Goto;
        settings.gotoTargetItemId = 9;
        // The second name holds "%1" and markup on purpose. A label built by chained arg() calls
        // could replace the "%1" of the name, and the list must show both unchanged.
        const QList<PlaylistItem> candidates{candidate(7, 2, 7, QStringLiteral("Intro")),
                                             candidate(9, 1, 12, QStringLiteral("%1 <b>x</b>"))};
        // The last argument lists the ids of the offline clips, so the first candidate starts out
        // marked.
        panel.setSessionState(settings, true, true, candidates, {7});
        auto* list = child<QComboBox>(&panel, "editGotoTargetComboBox");
        // The placeholder and the two candidates. The placeholder carries id 0, so no candidate
        // may use that id.
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->itemText(0), QStringLiteral("Select destination"));
        QCOMPARE(list->itemData(0).value<quint64>(), quint64(0));
        QCOMPARE(list->itemText(1), QStringLiteral("P2-007  Intro [MEDIA OFFLINE]"));
        QCOMPARE(list->itemText(2), QStringLiteral("P1-012  %1 <b>x</b>"));
        QCOMPARE(list->itemData(2).value<quint64>(), quint64(9));
        // The selection follows the target id and not the position: id 9 is the second candidate,
        // at index 2 after the placeholder.
        QCOMPARE(list->currentIndex(), 2);
        // The enabled and selectable flags belong to the items of the model, which are reachable
        // only if the list uses a QStandardItemModel.
        auto* model = qobject_cast<QStandardItemModel*>(list->model());
        QVERIFY(model);
        // An offline clip stays visible in the list but cannot be picked.
        QVERIFY(!(model->item(1)->flags() & Qt::ItemIsSelectable));
        QVERIFY(!(model->item(1)->flags() & Qt::ItemIsEnabled));

        // The mark changes in the existing entry, found by its id, without another setSessionState
        // call. The model pointer fetched above is used again here, so the panel must keep the
        // same model.
        panel.setItemOffline(7, false);
        QCOMPARE(list->itemText(1), QStringLiteral("P2-007  Intro"));
        QVERIFY(model->item(1)->flags() & Qt::ItemIsSelectable);
        panel.setItemOffline(9, true);
        QCOMPARE(list->itemText(2), QStringLiteral("P1-012  %1 <b>x</b> [MEDIA OFFLINE]"));
        // The current target going offline must not move the selection, or the panel would show a
        // destination other than the one in the settings.
        QCOMPARE(list->currentIndex(), 2);

        // A target that is not offered selects the placeholder.
        settings.gotoTargetItemId = 42;
        panel.setSessionState(settings, true, true, candidates, {});
        QCOMPARE(list->currentIndex(), 0);
    }

    void unknownRepeatEndModeShowsPause()
    {
        EditPanel panel(nullptr, nullptr, nullptr);
        PlaylistItemSettings settings;
        settings.endMode = PlaylistEndMode::Repeat;
        // No entry of the list carries the number 9. The panel falls back to the entry with data
        // 1, Pause, instead of leaving the list without a selection.
        settings.repeatEndMode = PlaylistRepeatEndMode(9);
        settings.repeatCount = 4;
        panel.setSessionState(settings, true, true, {}, {});
        auto* list = child<QComboBox>(&panel, "editRepeatEndModeComboBox");
        QCOMPARE(list->count(), 4);
        QCOMPARE(list->currentData().toInt(), 1);
        QCOMPARE(list->currentText(), QStringLiteral("Pause"));
        // The fallback touches the end mode alone; the repeat count is still taken from the
        // settings.
        QCOMPARE(child<QSpinBox>(&panel, "editRepeatCountSpinBox")->value(), 4);
    }

    void pointLampsShowCustomPoints_data()
    {
        QTest::addColumn<qint64>("inMs");
        QTest::addColumn<qint64>("outMs"); // -1: none
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<bool>("customIn");
        QTest::addColumn<bool>("customOut");
        QTest::addColumn<QString>("outDescription");
        const QString defaultOut = QStringLiteral("Out point is at the default media duration");
        const QString customOut = QStringLiteral("A custom Out point is set");
        // A lamp is lit only for a point that differs from the default. In 0 is the default, and
        // so is an Out that is missing or equal to the duration, as in the next row.
        QTest::newRow("defaults") << qint64(0) << qint64(-1) << qint64(10000) << false << false << defaultOut;
        QTest::newRow("Out at the duration") << qint64(0) << qint64(10000) << qint64(10000) << false << false
                                             << defaultOut;
        QTest::newRow("Out before the end") << qint64(500) << qint64(9000) << qint64(10000) << true << true
                                            << customOut;
        // Out can only be judged against a known duration, so 9000 ms does not light its lamp
        // here. In is compared with 0 and needs no duration.
        QTest::newRow("duration unknown") << qint64(500) << qint64(9000) << qint64(-1) << true << false << defaultOut;
    }
    void pointLampsShowCustomPoints()
    {
        QFETCH(qint64, inMs);
        QFETCH(qint64, outMs);
        QFETCH(qint64, durationMs);
        QFETCH(bool, customIn);
        QFETCH(bool, customOut);
        QFETCH(QString, outDescription);
        EditPanel panel(nullptr, nullptr, nullptr);
        PlaylistItemSettings settings;
        settings.inPointMs = inMs;
        // The -1 of the table is never stored; it leaves the optional Out point unset.
        if (outMs >= 0)
            settings.outPointMs = outMs;
        panel.setSessionState(settings, true, true, {}, {});
        // The duration arrives after the settings, so the Out lamp has to be worked out again at
        // this call.
        panel.setDuration(durationMs);
        auto* setIn = child<QPushButton>(&panel, "editSetInButton");
        auto* setOut = child<QPushButton>(&panel, "editSetOutButton");
        // The lamp state is a dynamic property. One that was never set also reads as false, so
        // this check accepts both forms of "off".
        QCOMPARE(setIn->property("active").toBool(), customIn);
        QCOMPARE(setOut->property("active").toBool(), customOut);
        QCOMPARE(setIn->accessibleDescription(), customIn ? QStringLiteral("A custom In point is set")
                                                          : QStringLiteral("In point is at the default 0 seconds"));
        QCOMPARE(setOut->accessibleDescription(), outDescription);
        // Without settings both lamps go out, although the panel still has the duration from
        // above.
        panel.setSessionState(std::nullopt, false, false, {}, {});
        QCOMPARE(setIn->property("active").toBool(), false);
        QCOMPARE(setOut->property("active").toBool(), false);
    }

    void fileNamesAreShownAsPlainText()
    {
        EditPanel panel(nullptr, nullptr, nullptr);
        auto* label = child<QLabel>(&panel, "editFileLabel");
        QCOMPARE(label->text(), QStringLiteral("No file selected"));
        QCOMPARE(label->accessibleName(), QStringLiteral("Current EDIT file: none"));
        // The path does not have to exist for the label to show the name.
        panel.setFile(QStringLiteral("<b>x</b>.mov"), QStringLiteral("/nonexistent/<b>x</b>.mov"));
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->text(), QStringLiteral("<b>x</b>.mov"));
        // A tooltip has no plain text format and detects markup by itself, so the name is escaped
        // there. The label is set to PlainText and keeps the raw name.
        QVERIFY(label->toolTip().contains(QStringLiteral("&lt;b&gt;x&lt;/b&gt;.mov")));
        QCOMPARE(label->accessibleName(), QStringLiteral("Current EDIT file: <b>x</b>.mov"));
        panel.setFile(QStringLiteral("%1 clip.mov"), QStringLiteral("/nonexistent/%1 clip.mov"));
        // A "%1" in the name must survive in the tooltip and in the accessible name, which adds a
        // prefix to it.
        QCOMPARE(label->toolTip(), QStringLiteral("/nonexistent/%1 clip.mov"));
        QCOMPARE(label->accessibleName(), QStringLiteral("Current EDIT file: %1 clip.mov"));
        panel.clearFile();
        QCOMPARE(label->text(), QStringLiteral("No file selected"));
        QCOMPARE(label->toolTip(), QString());
        QCOMPARE(label->accessibleName(), QStringLiteral("Current EDIT file: none"));
    }

    void audioChannelsFollowTheSource_data()
    {
        QTest::addColumn<int>("sourceChannels");
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("visible");
        QTest::addColumn<QString>("info");
        // A negative channel count is treated like zero. The mask -1 has all its bits set.
        QTest::newRow("negative") << -2 << -1 << 0 << "No audio";
        QTest::newRow("none") << 0 << -1 << 0 << "No audio";
        QTest::newRow("stereo, first only") << 2 << 0b01 << 2 << "Media audio: 2 ch";
        // 24 channels are cut to the sixteen boxes, and the info text gives the cut number. 0x8001
        // sets bits 0 and 15, so the first and the last box are checked.
        QTest::newRow("more than sixteen") << 24 << 0x8001 << 16 << "Media audio: 16 ch";
    }
    void audioChannelsFollowTheSource()
    {
        QFETCH(int, sourceChannels);
        QFETCH(int, mask);
        QFETCH(int, visible);
        QFETCH(QString, info);
        EditPanel panel(nullptr, nullptr, nullptr);
        panel.show();
        // isVisible() is true only when the parents are shown as well, so the panel must be on
        // screen before the boxes are tested.
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        panel.setAudioChannels(sourceChannels, mask, true);
        QCOMPARE(child<QLabel>(&panel, "editAudioChannelInfo")->text(), info);
        for (int i = 0; i < 16; ++i) {
            // Object names count from 1 and mask bits from 0: bit 0 belongs to
            // "editAudioChannel1".
            auto* box = panel.findChild<QCheckBox*>(QStringLiteral("editAudioChannel%1").arg(i + 1));
            QCOMPARE(box->isVisible(), i < visible);
            // Hidden boxes follow the mask too: with no audio and mask -1 all sixteen are checked
            // but none is visible. The unsigned cast keeps the shift of a negative mask well
            // defined.
            QCOMPARE(box->isChecked(), bool((quint32(mask) >> i) & 1u));
            QVERIFY(box->isEnabled());
            QVERIFY(!box->toolTip().isEmpty());
        }
    }

    void transportLampsAndApply()
    {
        EditPanel panel(nullptr, nullptr, nullptr);
        auto* play = child<QPushButton>(&panel, "editPlayButton");
        auto* pause = child<QPushButton>(&panel, "editPauseButton");
        auto* apply = child<QPushButton>(&panel, "editApplyButton");
        panel.setTransportEnabled(true);
        QVERIFY(play->isEnabled());
        QVERIFY(child(&panel, "editSeekBar")->isEnabled());
        QVERIFY(child(&panel, "editFrameBackButton")->isEnabled());
        // A panel that was never told to play counts as paused, so enabling the transport lights
        // the pause lamp.
        QVERIFY(pause->property("active").toBool());
        panel.setPlaying(true);
        QVERIFY(play->property("active").toBool());
        QVERIFY(!pause->property("active").toBool());
        // Disabling puts out both lamps, although the last setPlaying call said true.
        panel.setTransportEnabled(false);
        QVERIFY(!play->isEnabled());
        QVERIFY(!play->property("active").toBool());
        QVERIFY(!pause->property("active").toBool());

        panel.setApplyState(true, true);
        QVERIFY(apply->isEnabled());
        QVERIFY(apply->property("applyPending").toBool());
        // The pending mark needs an enabled button: the second argument is still true, yet the
        // mark goes away.
        panel.setApplyState(false, true);
        QVERIFY(!apply->isEnabled());
        QVERIFY(!apply->property("applyPending").toBool());
    }

    void resetTransportForgetsTheDuration()
    {
        EditPanel panel(nullptr, nullptr, nullptr);
        // Duration, position and levels all get values first, so that the reset has something to
        // undo.
        panel.setDuration(5000);
        panel.setPosition(2000);
        panel.setLevels(-1, -1, true, -3, -3);
        panel.resetTransport();
        auto* seek = child<RangeMarkerSlider>(&panel, "editSeekBar");
        QCOMPARE(seek->positionMs(), qint64(0));
        // -1 stands for an unknown duration, the same value the point lamp test passes to
        // setDuration.
        QCOMPARE(seek->durationMs(), qint64(-1));
        QCOMPARE(child(&panel, "editAudioMeter")->accessibleDescription(),
                 QStringLiteral("Post-nominal L -60.0 dB / R -60.0 dB"));
    }
};

PLOVIS_TEST_MAIN(TestEditPanelClipState)
#include "tst_editpanelclipstate.moc"
