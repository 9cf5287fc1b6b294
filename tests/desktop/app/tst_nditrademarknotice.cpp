// The NDI trademark notice: the About window's sentence and the vendor link in one label.

#include "app/widgets/nditrademarknotice.h"

#include "support/testmain.h"

#include <QLabel>
#include <QtTest>

class TestNdiTrademarkNotice : public QObject
{
    Q_OBJECT

private slots:
    void notice()
    {
        QWidget parent;
        QLabel* notice = createNdiTrademarkNotice(&parent);
        QCOMPARE(notice->parent(), &parent);
        QCOMPARE(notice->objectName(), QStringLiteral("ndiTrademarkNotice"));
        QCOMPARE(notice->textFormat(), Qt::RichText);
        // QLabel leaves this off by default and then only emits linkActivated, so without it a
        // click on the link would open nothing.
        QVERIFY(notice->openExternalLinks());
        QVERIFY(notice->text().startsWith(QString::fromUtf8("NDI\u00AE is a registered trademark of Vizrt NDI AB. <a ")));
        // Both %1 places take the same argument, so the address the reader sees is the address the
        // click opens.
        QVERIFY(notice->text().contains(QStringLiteral("href=\"%1\">%1</a>").arg(ndiVendorAddress())));
    }
};

PLOVIS_TEST_MAIN(TestNdiTrademarkNotice)
#include "tst_nditrademarknotice.moc"
