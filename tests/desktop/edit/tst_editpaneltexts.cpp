// The EDIT panel's texts across a language switch: every text present in both languages, none
// shown as a raw text id, nothing the state decides touched, and a second retranslation changes
// nothing.
#include "edit/widgets/editpanel.h"

#include "support/testmain.h"
#include "editpaneltest.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QtTest>

namespace {

// Both maps use keys of the form "editApplyButton tooltip", object name first, so one comparison
// covers the whole panel and a failing key names its widget. Two widgets with the same object name
// would overwrite each other's entries.
struct Snapshot
{
    QMap<QString, QString> texts; // what a language change may change
    QMap<QString, QString> state; // what it must not change
};

// Walks the panel and its descendants and only reads them. A value a translation may alter goes to
// `texts`, a value the session or the operator decides goes to `state`; the split made here is
// what the test enforces.
Snapshot snapshot(const EditPanel& panel)
{
    Snapshot shot;
    QList<QWidget*> widgets = panel.findChildren<QWidget*>();
    // findChildren() returns descendants only, so the panel is added by hand. The cast is there
    // for the list's element type; nothing is written through it.
    widgets.prepend(const_cast<EditPanel*>(&panel));
    for (QWidget* widget : widgets) {
        const QString name = widget->objectName();
        // Unnamed widgets would all share one key. The "qt_" names belong to Qt's own inner
        // widgets, such as the line edit inside a spin box.
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue;
        shot.texts[name + QStringLiteral(" accessible")] = widget->accessibleName();
        shot.texts[name + QStringLiteral(" tooltip")] = widget->toolTip();
        shot.state[name + QStringLiteral(" enabled")] = widget->isEnabled() ? QStringLiteral("1") : QStringLiteral("0");
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            shot.texts[name + QStringLiteral(" text")] = button->text();
            shot.state[name + QStringLiteral(" checked")] = button->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
            // A dynamic property: where a button has none, the invalid QVariant gives an empty
            // string, which compares equal each time.
            shot.state[name + QStringLiteral(" active")] = widget->property("active").toString();
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            shot.texts[name + QStringLiteral(" text")] = label->text();
        } else if (auto* list = qobject_cast<QComboBox*>(widget)) {
            // Item texts may change, but index and count may not: a retranslation that clears and
            // refills the list has to restore the selection.
            for (int i = 0; i < list->count(); ++i)
                shot.texts[name + QStringLiteral(" item %1").arg(i)] = list->itemText(i);
            shot.state[name + QStringLiteral(" index")] = QString::number(list->currentIndex());
            shot.state[name + QStringLiteral(" count")] = QString::number(list->count());
        } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
            shot.state[name + QStringLiteral(" text")] = field->text();
        } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget)) {
            // text() includes prefix and suffix, so a suffix that changes with the language would
            // count as changed state.
            shot.state[name + QStringLiteral(" value")] = spin->text();
        }
    }
    return shot;
}

} // namespace

class TestEditPanelTexts : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    // The application keeps only a pointer to an installed translator, so both are members and
    // outlive the test functions.
    QTranslator english;
    QTranslator japanese;

private slots:
    void initTestCase()
    {
        QVERIFY(useEnglishTexts(english, folder));
        QVERIFY(japanese.load(QStringLiteral(":/i18n/plovis_ja.qm")));
    }

    // Takes four snapshots of one panel: English, Japanese, English again, and after one more
    // retranslateUi(). State must be equal in all four, texts in the three English ones. The panel
    // is never shown, as the snapshots read properties only.
    void aLanguageSwitchChangesTextsOnly()
    {
        EditPanel panel(nullptr, nullptr, nullptr);
        PlaylistItemSettings settings;
        settings.inPointMs = 1000;
        settings.outPointMs = 9000;
        settings.endMode = PlaylistEndMode::Repeat;
        settings.repeatEndMode = PlaylistRepeatEndMode::Next;
        settings.repeatCount = 3;
        settings.gotoTargetItemId = 7;
        settings.fadeOut = {true, 2000};
        settings.aspectMode = PlaylistAspectMode(2);
        // Id 7 ties the data together: it is the goto target in the settings, the id of this item
        // and the one entry in the last list given to setSessionState().
        PlaylistItem target;
        target.id = 7;
        target.playlistNumber = 2;
        target.row = 7;
        target.displayName = QStringLiteral("Intro");
        panel.setFile(QStringLiteral("Clip 1.mov"), QStringLiteral("/nonexistent/Clip 1.mov"));
        panel.setDuration(10000);
        panel.setSessionState(settings, true, true, {target}, {7});
        panel.setThumbnailState(4000, true);
        panel.setAudioChannels(4, 0b0101, true);
        panel.setLevels(-3.04, -12.96, true, -10, -11);
        panel.setInputSignal(true, false);
        panel.setPflState(true, true, QStringLiteral("PFL state"));

        const Snapshot before = snapshot(panel);
        QCOMPARE(child<QToolButton>(&panel, "editFadeInDurationIncreaseButton")->accessibleName(),
                 QStringLiteral("Playlist clip fade in duration: increase by 0.1 seconds"));

        // English is removed, not just covered: translators are searched from newest to oldest, so
        // a text missing in Japanese would be found in English. With it gone, qtTrId() returns the
        // id itself, which `rawId` catches below.
        QCoreApplication::removeTranslator(&english);
        QCoreApplication::installTranslator(&japanese);
        // The application posts LanguageChange to its top-level widgets; without this call the
        // snapshot would still read the old texts.
        QCoreApplication::sendPostedEvents();
        const Snapshot inJapanese = snapshot(panel);
        QCOMPARE(inJapanese.state, before.state);
        QVERIFY(inJapanese.texts != before.texts);
        QCOMPARE(child<QPushButton>(&panel, "editApplyButton")->toolTip(), qtTrId("edit.apply.tooltip"));
        // The comparison above would also hold if both sides were the bare id or still English;
        // this one proves that the text moved.
        QVERIFY(child<QPushButton>(&panel, "editApplyButton")->toolTip() != before.texts["editApplyButton tooltip"]);
        QVERIFY(child<QComboBox>(&panel, "editGotoTargetComboBox")->itemText(1).endsWith(
            QStringLiteral(" [MEDIA OFFLINE]")));

        // Matches lower-case words joined by dots, such as "edit.apply.tooltip". "Clip 1.mov"
        // escapes through its capital and its space; a file called "clip.mov" would be taken for
        // an id.
        const QRegularExpression rawId(QStringLiteral("^[a-z_]+(\\.[a-z0-9_]+)+$"));
        for (auto it = before.texts.cbegin(); it != before.texts.cend(); ++it) {
            const QString japaneseText = inJapanese.texts.value(it.key());
            // A text may be empty in Japanese only if it is empty in English too. value() returns
            // an empty string for a missing key, so a vanished entry fails here as well.
            QVERIFY2(it.value().isEmpty() || !japaneseText.isEmpty(), qPrintable(it.key()));
            QVERIFY2(!rawId.match(it.value()).hasMatch(), qPrintable(it.key() + QLatin1Char(' ') + it.value()));
            QVERIFY2(!rawId.match(japaneseText).hasMatch(), qPrintable(it.key() + QLatin1Char(' ') + japaneseText));
        }

        QCoreApplication::removeTranslator(&japanese);
        QCoreApplication::installTranslator(&english);
        QCoreApplication::sendPostedEvents();
        const Snapshot after = snapshot(panel);
        QCOMPARE(after.state, before.state);
        // The key is joined to both sides so that a failure names the widget. The whole-map
        // comparison after the loop also catches keys that are new in `after`.
        for (auto it = before.texts.cbegin(); it != before.texts.cend(); ++it)
            QCOMPARE(after.texts.value(it.key()) + QLatin1Char('|') + it.key(), it.value() + QLatin1Char('|') + it.key());
        QCOMPARE(after.texts, before.texts);

        // Called without a language change, it must replace texts, not add to them: list items
        // appended twice would show up in the count.
        panel.retranslateUi();
        const Snapshot again = snapshot(panel);
        QCOMPARE(again.texts, before.texts);
        QCOMPARE(again.state, before.state);
    }

    void everyControlHasItsTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("tooltip");
        for (const char* name :
             {"editJumpToStartButton", "editJumpToInButton", "editRewindButton", "editPauseButton", "editPlayButton",
              "editForwardButton", "editJumpToOutButton", "editJumpToEndButton", "editSetInButton", "editSetOutButton",
              "editInPointTimeEdit", "editOutPointTimeEdit", "editShowStartButton", "editShowEndButton",
              "editShowStartTimeEdit", "editShowEndTimeEdit", "editStartModePauseButton", "editStartModePlayButton",
              "editAspectModeComboBox", "editFadeInCheckBox", "editEndModeStopButton", "editEndModeGotoButton",
              "editFadeOutCheckBox", "editEndCrossfadeCheckBox", "editGotoTargetComboBox", "editRepeatCountSpinBox",
              "editRepeatCountIncreaseButton", "editRepeatEndModeComboBox", "editApplyButton",
              "editFadeOutDurationDecreaseButton"})
            QTest::newRow(name) << QString::fromLatin1(name) << true;
        // False means that the tooltip is not looked at, not that it must be empty.
        for (const char* name : {"editMonitor", "editAudioMeter", "editSeekBar", "editTransportModule",
                                 "editPointsModule", "editStartModeModule", "editEndModeModule",
                                 "editAudioChannelModule", "editNominalVolumeStrip", "editInputSignal",
                                 "editFadeInDurationSpinBox", "editEndCrossfadeDurationSpinBox"})
            QTest::newRow(name) << QString::fromLatin1(name) << false;
    }
    void everyControlHasItsTexts()
    {
        QFETCH(QString, name);
        QFETCH(bool, tooltip);
        // A fresh panel without a file, so the texts must be there from construction on.
        EditPanel panel(nullptr, nullptr, nullptr);
        QWidget* widget = panel.findChild<QWidget*>(name);
        QVERIFY(widget);
        QVERIFY(!widget->accessibleName().isEmpty());
        if (tooltip)
            QVERIFY(!widget->toolTip().isEmpty());
    }
};

PLOVIS_TEST_MAIN(TestEditPanelTexts)
#include "tst_editpaneltexts.moc"
