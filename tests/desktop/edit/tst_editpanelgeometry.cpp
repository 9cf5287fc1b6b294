// The EDIT panel's rows at any height it is given, read from the widgets' geometries: with a
// clip with sound in EDIT and the MULTI ROW module shown, from the height the panel asks for
// down to well below it (a window too small for it even at its smallest scale), no module
// overlaps the next and the END MODE rows (modes, fade-out, end crossfade, GOTO destination,
// repeat options) are never drawn over each other. Loading a clip with sound does not make the
// panel ask for more height: the window's scaling would refit under the operator's pointer.
#include "edit/widgets/editpanel.h"

#include "app/widgets/controllerskin.h"
#include "app/widgets/uimetrics.h"
#include "support/testmain.h"
#include "editpaneltest.h"

#include <QtTest>

namespace {

PlaylistItemSettings repeatSettings()
{
    PlaylistItemSettings settings;
    settings.inPointMs = 0;
    settings.outPointMs = 8000;
    settings.endMode = PlaylistEndMode::Repeat;
    return settings;
}

// The widget's rectangle in the panel's coordinates.
QRect inPanel(const QWidget* panel, const QWidget* widget)
{
    return QRect(widget->mapTo(panel, QPoint(0, 0)), widget->size());
}

// One row: the united rectangles of its widgets.
QRect rowRect(const QWidget* panel, const QStringList& names)
{
    QRect rect;
    for (const QString& name : names) {
        auto* widget = panel->findChild<QWidget*>(name);
        if (!widget)
            return {};
        rect = rect.united(inPanel(panel, widget));
    }
    return rect;
}

} // namespace

class TestEditPanelGeometry : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    QTranslator english;

private slots:
    void initTestCase()
    {
        QVERIFY(useEnglishTexts(english, folder));
        QString error;
        QVERIFY2(applyControllerSkin(qApp, defaultControllerSkinKey(), &error), qPrintable(error));
    }

    void rowsStayApartAtAnyHeight_data()
    {
        QTest::addColumn<double>("share");  // of the height the panel asks for
        QTest::newRow("all it asks for") << 1.0;
        QTest::newRow("88 % (MULTI ROW at 1920x1080)") << 0.88;
        QTest::newRow("70 %") << 0.7;
        QTest::newRow("45 %") << 0.45;
    }

    void rowsStayApartAtAnyHeight()
    {
        QFETCH(double, share);
        QWidget window;
        auto* panel = new EditPanel(nullptr, &window, nullptr);
        panel->setFile(QStringLiteral("tone.mp4"), QStringLiteral("/media/tone.mp4"));
        panel->setDuration(10000);
        panel->setSessionState(repeatSettings(), true, true, {}, {});
        panel->setAudioChannels(16, 0xffff, true);
        panel->setMultiRowContext(MultiRowContext{30000, false, false, 0});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QSize wanted = panel->minimumSizeHint();
        panel->setGeometry(0, 0, wanted.width(), int(wanted.height() * share));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();

        const QStringList modules{QStringLiteral("editPointsModule"), QStringLiteral("editStartModeModule"),
                                  QStringLiteral("editEndModeModule"), QStringLiteral("editAudioChannelModule"),
                                  QStringLiteral("editRowTimingModule")};
        QRect previous;
        for (const QString& name : modules) {
            auto* module = panel->findChild<QWidget*>(name);
            QVERIFY2(module && module->isVisible(), qPrintable(name));
            QVERIFY2(module->height() >= module->minimumSizeHint().height(),
                     qPrintable(QStringLiteral("%1 %2 < %3").arg(name).arg(module->height()).arg(module->minimumSizeHint().height())));
            const QRect rect = inPanel(panel, module);
            QVERIFY2(previous.isNull() || previous.bottom() < rect.top(), qPrintable(name));
            previous = rect;
        }

        const QList<QStringList> rows{
            {QStringLiteral("editEndModeStopButton"), QStringLiteral("editEndModePauseButton"),
             QStringLiteral("editEndModeRepeatButton"), QStringLiteral("editEndModeNextButton"),
             QStringLiteral("editEndModeGotoButton")},
            {QStringLiteral("editFadeOutCheckBox"), QStringLiteral("editFadeOutDurationSpinBox")},
            {QStringLiteral("editEndCrossfadeCheckBox"), QStringLiteral("editEndCrossfadeDurationSpinBox")},
            {QStringLiteral("editGotoTargetLabel"), QStringLiteral("editGotoTargetComboBox")},
            {QStringLiteral("editRepeatOptionLabel"), QStringLiteral("editRepeatCountSpinBox"),
             QStringLiteral("editRepeatEndModeLabel"), QStringLiteral("editRepeatEndModeComboBox")}};
        previous = QRect();
        for (const QStringList& names : rows) {
            const QRect rect = rowRect(panel, names);
            QVERIFY2(!rect.isNull(), qPrintable(names.join(QLatin1Char(','))));
            QVERIFY2(previous.isNull() || previous.bottom() < rect.top(),
                     qPrintable(QStringLiteral("%1 at %2..%3 after %4").arg(names.first()).arg(rect.top())
                                    .arg(rect.bottom()).arg(previous.bottom())));
            for (const QString& name : names) {
                auto* widget = panel->findChild<QWidget*>(name);
                QVERIFY2(widget->height() >= widget->minimumSizeHint().height(), qPrintable(name));
            }
            previous = rect;
        }
    }

    // The panel asks for the same height with or without a clip with sound in EDIT.
    void aClipWithSoundAsksForNoMoreHeight()
    {
        QWidget window;
        auto* panel = new EditPanel(nullptr, &window, nullptr);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        const int empty = panel->minimumSizeHint().height();
        for (const int channels : {2, 8, 16}) {
            panel->setAudioChannels(channels, 0b11, true);
            QCoreApplication::processEvents();
            QCOMPARE(panel->minimumSizeHint().height(), empty);
        }
    }
};

PLOVIS_TEST_MAIN(TestEditPanelGeometry)
#include "tst_editpanelgeometry.moc"
