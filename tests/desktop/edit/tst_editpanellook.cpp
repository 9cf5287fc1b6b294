// The EDIT panel in the controller skin, hosted as in the program by a window named
// "controllerWindow" (whose catch-all font rule must not override the panel's own faces): every
// text fits its control at UI scale 1 and 1.5 in both languages, the times are fixed-pitch, and
// a gallery of the panel with a pushed clip state is written to
// tests/artifacts for a person to look at.
#include "edit/widgets/editpanel.h"

#include "app/widgets/controllerskin.h"
#include "app/widgets/uimetrics.h"
#include "support/testmain.h"
#include "support/textfit.h"
#include "editpaneltest.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Builds one clip state that fills the whole panel, so that both tests look at the same content.
// Setters run from the coarse to the fine: transport reset, file, duration, session state, then
// the live values such as position, thumbnail, levels and lamp. The times fit each other: In 1500
// and Out 8000 lie inside the 10000 ms duration, and position 4200 and thumbnail 3000 lie between
// In and Out.
void pushClipState(EditPanel& panel)
{
    // The GOTO target id 9 has to match the id of one of the items passed to setSessionState; here
    // it is "Closing credits".
    PlaylistItemSettings settings;
    settings.inPointMs = 1500;
    settings.outPointMs = 8000;
    settings.endMode = PlaylistEndMode::Goto;
    settings.gotoTargetItemId = 9;
    settings.fadeIn = {true, 1500};
    settings.thumbnailPositionMs = 3000;
    PlaylistItem offline;
    offline.id = 7;
    offline.playlistNumber = 2;
    offline.row = 7;
    offline.displayName = QStringLiteral("Intro");
    // Copying keeps playlist number 2, so both items belong to one playlist; id, row and name are
    // then replaced to tell them apart.
    PlaylistItem target = offline;
    target.id = 9;
    target.row = 12;
    target.displayName = QStringLiteral("Closing credits");
    panel.resetTransport();
    panel.setFile(QStringLiteral("opening-title.mov"), QStringLiteral("/media/show/opening-title.mov"));
    panel.setDuration(10000);
    // Only id 7 stands in the last argument, so the list holds one item that is marked there and
    // one, the GOTO target, that is not.
    panel.setSessionState(settings, true, true, {offline, target}, {7});
    panel.setPosition(4200);
    panel.setThumbnailState(3000, true);
    // The mask 0b0011 has the two lowest bits set out of four channels, which gives a mix of set
    // and unset channels in one picture.
    panel.setAudioChannels(4, 0b0011, true);
    panel.setTransportEnabled(true);
    panel.setPlaying(true);
    panel.setApplyState(true, true);
    panel.setPflState(true, true, QStringLiteral("PFL ON"));
    panel.setLevels(-0.5, -2, true, -6, -8);
    panel.setInputSignal(true, true);
}

} // namespace

class TestEditPanelLook : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    // Installing a translator does not hand over ownership, so both are members and live as long
    // as the test object, across all data rows.
    QTranslator english;
    QTranslator japanese;

private slots:
    void initTestCase()
    {
        QVERIFY(useEnglishTexts(english, folder));
        // The Japanese texts are only loaded here; a data row that wants them installs them
        // itself.
        QVERIFY(japanese.load(QStringLiteral(":/i18n/plovis_ja.qm")));
        QString error;
        QVERIFY2(applyControllerSkin(qApp, defaultControllerSkinKey(), &error), qPrintable(error));
    }
    // Runs after each test function and each data row, also when a QVERIFY has returned early, so
    // a failed Japanese or 1.5 row cannot leak into the next one. The skin is not applied again
    // here: both tests do that themselves after setting their own scale.
    void cleanup()
    {
        setUiScale(1.0);
        QCoreApplication::removeTranslator(&japanese);
        QCoreApplication::installTranslator(&english);
    }

    void textsFitTheirControls_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("inJapanese");
        QTest::newRow("1.0 en") << 1.0 << false;
        QTest::newRow("1.5 en") << 1.5 << false;
        QTest::newRow("1.0 ja") << 1.0 << true;
        QTest::newRow("1.5 ja") << 1.5 << true;
    }
    // Scale, skin and language are all set before the panel is built, so the panel is constructed
    // with the final fonts and texts. It then compares what each visible control asks for with
    // what the layout gave it.
    void textsFitTheirControls()
    {
        QFETCH(double, scale);
        QFETCH(bool, inJapanese);
        setUiScale(scale);
        // The skin's font sizes follow the scale.
        QString error;
        QVERIFY2(applyControllerSkin(qApp, defaultControllerSkinKey(), &error), qPrintable(error));
        if (inJapanese) {
            QCoreApplication::removeTranslator(&english);
            QCoreApplication::installTranslator(&japanese);
        }
        QWidget window;
        // The name has to be set before the window is shown, so that style rules written for it
        // already apply when sizes are worked out.
        window.setObjectName(QStringLiteral("controllerWindow"));
        auto* layout = new QVBoxLayout(&window);
        // Created on the heap because the window becomes its parent and deletes it; the reference
        // below is only for shorter calls.
        auto* hosted = new EditPanel(nullptr, &window, nullptr);
        layout->addWidget(hosted);
        EditPanel& panel = *hosted;
        pushClipState(panel);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Handles layout and style events still pending after the window appears; widths and
        // heights read earlier might not be the final ones.
        QApplication::processEvents();

        for (const char* name : {"editTimeDisplay", "editInPointTimeEdit", "editOutPointTimeEdit"}) {
            auto* widget = panel.findChild<QWidget*>(QString::fromLatin1(name));
            QVERIFY2(widget, name);
            // QFontInfo describes the font actually in use, not the one asked for, so a silent
            // fallback to a proportional family fails here and its name is printed.
            QVERIFY2(QFontInfo(widget->font()).fixedPitch(), qPrintable(QFontInfo(widget->font()).family()));
        }

        // Findings are collected instead of stopping at the first, so one run lists them all.
        QStringList clipped;
        // The search is recursive and covers nested modules. Widgets hidden in this state are
        // skipped, since their sizes need not be laid out. A widget of a kind not handled below,
        // such as a plain line edit, leaves the text empty and is passed over.
        for (QWidget* widget : panel.findChildren<QWidget*>()) {
            if (!widget->isVisible())
                continue;
            QString text;
            if (auto* button = qobject_cast<QAbstractButton*>(widget))
                text = button->text();
            else if (auto* label = qobject_cast<QLabel*>(widget))
                text = label->text();
            else if (auto* spin = qobject_cast<QDoubleSpinBox*>(widget)) {
                // Spin boxes and combo boxes keep their text in an inner area smaller than the
                // widget, so helpers measure them; an empty result means nothing is cut.
                if (const QString cut = plovis::test::clippedSpinBoxText(spin); !cut.isEmpty())
                    clipped << cut;
                continue;
            } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
                // The GOTO list holds clip names, which it elides.
                if (combo->objectName() == QLatin1String("editGotoTargetComboBox"))
                    continue;
                if (const QString cut = plovis::test::clippedComboText(combo); !cut.isEmpty())
                    clipped << cut;
                continue;
            }
            if (text.isEmpty() || widget->objectName() == QLatin1String("editFileLabel"))
                continue;
            // The size hint covers the text together with its padding. Height has one pixel of
            // slack, width none: a hint of 25 in a height of 24 passes, a hint of 26 is reported.
            const QSize wanted = widget->sizeHint();
            // The time display and the file label elide or grow; everything else has to fit.
            if (wanted.width() > widget->width() || wanted.height() > widget->height() + 1)
                clipped << QStringLiteral("%1 \"%2\" wants %3x%4, has %5x%6")
                               .arg(widget->objectName(), text)
                               .arg(wanted.width())
                               .arg(wanted.height())
                               .arg(widget->width())
                               .arg(widget->height());
        }
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
    }

    // Not a comparison: the pictures are for a person to check.
    void gallery()
    {
        // The pictures land beside the test binary; mkpath also succeeds when the folder is
        // already there.
        const QString folderPath = QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts");
        QVERIFY(QDir().mkpath(folderPath));
        for (const double scale : {1.0, 1.5}) {
            setUiScale(scale);
            QString error;
            QVERIFY2(applyControllerSkin(qApp, defaultControllerSkinKey(), &error), qPrintable(error));
            // Built anew in each round, after scale and skin, and without a host window, so the
            // panel is its own top-level window.
            EditPanel panel(nullptr, nullptr, nullptr);
            pushClipState(panel);
            // Keeps the width and takes the height the layout asks for, so the lower modules are
            // in the picture too.
            panel.resize(panel.width(), panel.sizeHint().height());
            panel.show();
            QVERIFY(QTest::qWaitForWindowExposed(&panel));
            QApplication::processEvents();
            const QImage image = panel.grab().toImage();
            QVERIFY(!image.isNull());
            // One fixed decimal gives editpanel-1.0.png and editpanel-1.5.png; a later run
            // overwrites them.
            const QString file = folderPath + QStringLiteral("/editpanel-%1.png").arg(scale, 0, 'f', 1);
            QVERIFY(image.save(file));
            qInfo().noquote() << "panel written to" << file;
        }
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
PLOVIS_TEST_MAIN(TestEditPanelLook)
#include "tst_editpanellook.moc"
