#include "multioutput/widgets/ndidestinationcombo.h"

#include "app/settingsstore.h"
#include "multioutput/ndioutputregistry.h"
#include "support/testmain.h"

#include <QApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <memory>

using plovis::NdiDestinationCombo;

namespace {

QStringList itemTexts(const QComboBox& combo)
{
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i)
        texts << combo.itemText(i);
    return texts;
}

// Three destinations, ON AIR sending to the first.
NdiOutputRegistry sampleRegistry()
{
    NdiOutputRegistry registry;
    registry.entries = {{"o1", "Main"}, {"o2", "Side"}, {"o3", "Spare"}};
    registry.assign(0, QStringLiteral("o1"));
    return registry;
}

bool sendWheel(QWidget* widget)
{
    const QPointF centre(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent event(centre, widget->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

} // namespace

class TestNdiDestinationCombo : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder_;
    QTranslator english_;

private slots:
    void initTestCase()
    {
        QVERIFY(english_.load(QStringLiteral(":/i18n/plovis_en.qm")));
        QCoreApplication::installTranslator(&english_);
    }

    void init()
    {
        folder_ = std::make_unique<QTemporaryDir>();
        QVERIFY(folder_->isValid());
        qApp->setProperty("plovis.settingsFile", folder_->filePath(QStringLiteral("user.ini")));
    }

    void construction()
    {
        NdiDestinationCombo combo(2);
        QCOMPARE(combo.objectName(), QStringLiteral("ndiDestination2"));
        QCOMPARE(combo.sizeAdjustPolicy(), QComboBox::AdjustToContents);
        QCOMPARE(combo.focusPolicy(), Qt::StrongFocus);
        // A fresh settings file: the first build's destinations, none assigned.
        QCOMPARE(itemTexts(combo), (QStringList{"None", "Orvane-NDI-OUTPUT", "Orvane-NDI-PREVIEW", "Orvane Output 2",
                                                "Orvane Output 3"}));
        QCOMPARE(combo.itemData(0).toString(), QString());
        QCOMPARE(combo.itemData(3).toString(), QStringLiteral("o3"));
        QCOMPARE(combo.currentIndex(), 0);
        QVERIFY(combo.isEnabled());
        QCOMPARE(combo.toolTip(), QString());
        QVERIFY(combo.itemIcon(1).isNull());
    }

    void itemsNameTheirHolder_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("current");
        QTest::newRow("holder") << 0 << QStringList{"None", "Main", "Side (used by Output 3)", "Spare"} << 1;
        QTest::newRow("other picture")
            << 1 << QStringList{"None", "Main (used by ON AIR (OUT 1))", "Side (used by Output 3)", "Spare"} << 0;
        QTest::newRow("second holder")
            << 3 << QStringList{"None", "Main (used by ON AIR (OUT 1))", "Side", "Spare"} << 2;
    }

    void itemsNameTheirHolder()
    {
        QFETCH(int, source);
        QFETCH(QStringList, texts);
        QFETCH(int, current);
        NdiOutputRegistry registry = sampleRegistry();
        registry.assign(3, QStringLiteral("o2"));
        saveNdiOutputs(registry);
        NdiDestinationCombo combo(source);
        QCOMPARE(itemTexts(combo), texts);
        QCOMPARE(combo.currentIndex(), current);
    }

    void pickingMovesTheDestination()
    {
        saveNdiOutputs(sampleRegistry());
        NdiDestinationCombo onAir(0);
        NdiDestinationCombo out2(2);
        QSignalSpy changed(plovis::NdiOutputsNotifier::instance(), &plovis::NdiOutputsNotifier::changed);

        out2.setCurrentIndex(1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(loadNdiOutputs().assigned, (std::array<QString, 4>{"", "", "o1", ""}));
        // Every combo has rebuilt from the saved registry.
        QCOMPARE(out2.currentIndex(), 1);
        QCOMPARE(out2.itemText(1), QStringLiteral("Main"));
        QCOMPARE(onAir.currentIndex(), 0);
        QCOMPARE(onAir.itemText(1), QStringLiteral("Main (used by Output 2)"));

        out2.setCurrentIndex(0);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(loadNdiOutputs().assigned, (std::array<QString, 4>{}));
        QCOMPARE(onAir.itemText(1), QStringLiteral("Main"));
    }

    void refreshingNeverSaves()
    {
        saveNdiOutputs(sampleRegistry());
        NdiDestinationCombo out3(3);
        QSignalSpy changed(plovis::NdiOutputsNotifier::instance(), &plovis::NdiOutputsNotifier::changed);
        NdiOutputRegistry registry = sampleRegistry();
        registry.assign(3, QStringLiteral("o3"));
        saveNdiOutputs(registry);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(out3.currentIndex(), 3);
        // Signal blocking set by the owner survives a rebuild.
        out3.blockSignals(true);
        out3.refreshItems();
        QVERIFY(out3.signalsBlocked());
        out3.blockSignals(false);
        out3.refreshItems();
        QVERIFY(!out3.signalsBlocked());
        QCOMPARE(changed.count(), 1);
    }

    void disabledRegistry()
    {
        NdiOutputRegistry registry = sampleRegistry();
        registry.enabled = false;
        saveNdiOutputs(registry);
        NdiDestinationCombo onAir(0);
        NdiDestinationCombo preview(1);
        for (NdiDestinationCombo* combo : {&onAir, &preview}) {
            QVERIFY(!combo->isEnabled());
            QCOMPARE(combo->toolTip(), QStringLiteral("NDI output is disabled."));
        }
        QCOMPARE(onAir.currentIndex(), 1);

        registry.enabled = true;
        saveNdiOutputs(registry);
        QVERIFY(onAir.isEnabled());
        QCOMPARE(preview.toolTip(), QString());
    }

    void vanishedDestinationShowsNone()
    {
        const auto settings = openSettingsFile();
        settings->setValue(QStringLiteral("ndiOutputs/config"),
                           QByteArray(R"({"entries":[{"id":"o1","name":"Main"}],"assigned":{"out2":"o9"}})"));
        settings->sync();
        NdiDestinationCombo out2(2);
        QCOMPARE(itemTexts(out2), (QStringList{"None", "Main"}));
        QCOMPARE(out2.currentIndex(), 0);
    }

    void wheelIgnoredUnlessFocused()
    {
        saveNdiOutputs(sampleRegistry());
        QWidget page;
        auto* layout = new QVBoxLayout(&page);
        auto* combo = new NdiDestinationCombo(2, &page);
        auto* other = new QComboBox(&page);
        layout->addWidget(combo);
        layout->addWidget(other);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        other->setFocus();

        QVERIFY(!combo->hasFocus());
        // Ignored, so that it goes on to the scrolling page.
        QVERIFY(!sendWheel(combo));
        QCOMPARE(combo->currentIndex(), 0);
        QCOMPARE(loadNdiOutputs().assigned[2], QString());

        page.activateWindow();
        combo->setFocus();
        if (!QTest::qWaitFor([combo] { return combo->hasFocus(); }, 5000))
            QSKIP("The platform gives no keyboard focus to the window");
        QVERIFY(sendWheel(combo));
        QCOMPARE(combo->currentIndex(), 1);
        QCOMPARE(loadNdiOutputs().assigned[2], QStringLiteral("o1"));
    }
};

PLOVIS_TEST_MAIN(TestNdiDestinationCombo)

#include "tst_ndidestinationcombo.moc"
