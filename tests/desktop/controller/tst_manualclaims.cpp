// What the user manual says the operator can do is there in the program: every button it places
// on the playlist panel is a visible button of the panel, and where it offers the DSK action on a
// key, a Stream Deck key or a MIDI control, that page lists the action.
#include "operations/catalog/controlleractioncatalog.h"
#include "operations/controlleroperations.h"
#include "playlist/playlistmodel.h"
#include "playlistview/widgets/playlistpanel.h"
#include "streamdeck/streamdeckconfig.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTranslator>
#include <QtTest>

namespace {

QString manualText()
{
    QFile manual(QDir(qEnvironmentVariable("ORVANE_SOURCE_DIR")).filePath(QStringLiteral("docs/manual.md")));
    return manual.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromUtf8(manual.readAll()) : QString();
}

// The paragraph (lines up to a blank one) that holds the fragment; empty when none does.
QString paragraphWith(const QString& text, const QString& fragment)
{
    const qsizetype at = text.indexOf(fragment);
    if (at < 0)
        return {};
    const qsizetype start = text.lastIndexOf(QStringLiteral("\n\n"), at);
    const qsizetype end = text.indexOf(QStringLiteral("\n\n"), at);
    return text.mid(start < 0 ? 0 : start, end < 0 ? -1 : end - start);
}

} // namespace

class TestManualClaims : public QObject
{
    Q_OBJECT

    QTranslator english;

private slots:
    void initTestCase()
    {
        QVERIFY(english.load(QStringLiteral(":/i18n/plovis_en.qm")));
        QCoreApplication::installTranslator(&english);
        QVERIFY(!manualText().isEmpty());
    }

    void buttonsOnThePlaylistPanelAreThere()
    {
        ControllerOperations operations;
        PlaylistModel model;
        QWidget window;
        auto* panel = new PlaylistPanel(&model, &window, false, nullptr, false, &operations);
        window.resize(900, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QStringList shown;
        for (const QPushButton* button : panel->findChildren<QPushButton*>()) {
            if (button->isVisible())
                shown << button->text();
        }
        static const QRegularExpression claim(QStringLiteral("\\*\\*([^*]+)\\*\\*[^*.]*? on the playlist panel"));
        for (auto claims = claim.globalMatch(manualText()); claims.hasNext();) {
            const QString name = claims.next().captured(1);
            QVERIFY2(shown.contains(name), qPrintable(name + QStringLiteral(" is not among ") + shown.join(u'|')));
        }
    }

    void theDskActionIsWhereTheManualBindsIt()
    {
        const QString dsk = paragraphWith(manualText(), QStringLiteral("**DSK**"));
        QVERIFY(!dsk.isEmpty());
        const bool binds = dsk.contains(QStringLiteral("bind"));
        QStringList keys;
        for (const auto action : orderedControllerActions())
            keys << controllerActionCatalog().at(int(action)).id;
        if (binds && dsk.contains(QStringLiteral(" key")))
            QVERIFY2(keys.contains(QStringLiteral("ToggleDsk")), "the Shortcut Keys page has no DSK row");
        if (binds && dsk.contains(QStringLiteral("MIDI")))
            QVERIFY2(midiBindableActionIds().contains(QStringLiteral("ToggleDsk")), "the MIDI page has no DSK row");
        if (binds && dsk.contains(QStringLiteral("Stream Deck")))
            QVERIFY2(streamDeckKeyActionIds().contains(QStringLiteral("ToggleDsk")), "no Stream Deck key offers DSK");
    }
};

PLOVIS_TEST_MAIN(TestManualClaims)
#include "tst_manualclaims.moc"
