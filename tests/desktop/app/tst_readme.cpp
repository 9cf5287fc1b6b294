// The README's layout table names folders of the tree as it is: every folder it lists exists.
// (Planned deliverables are described as planned, not as folders.)
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

class TestReadme : public QObject
{
    Q_OBJECT

private slots:
    void layoutNamesOnlyFoldersThatExist()
    {
        const QString root = qEnvironmentVariable("ORVANE_SOURCE_DIR");
        QFile readme(QDir(root).filePath(QStringLiteral("README.md")));
        QVERIFY(readme.open(QIODevice::ReadOnly | QIODevice::Text));
        const QString text = QString::fromUtf8(readme.readAll());
        const qsizetype start = text.indexOf(QStringLiteral("## Layout"));
        QVERIFY(start >= 0);
        const qsizetype end = text.indexOf(QStringLiteral("\n## "), start + 1);
        const QString layout = text.mid(start, end < 0 ? -1 : end - start);
        int folders = 0;
        static const QRegularExpression row(QStringLiteral("^\\| ([^|]+) \\|"), QRegularExpression::MultilineOption);
        static const QRegularExpression name(QStringLiteral("`([^`]+/)`"));
        for (auto rows = row.globalMatch(layout); rows.hasNext();) {
            const QString firstColumn = rows.next().captured(1);
            for (auto names = name.globalMatch(firstColumn); names.hasNext();) {
                const QString folder = names.next().captured(1);
                QVERIFY2(QDir(QDir(root).filePath(folder)).exists(), qPrintable(folder));
                ++folders;
            }
        }
        QVERIFY(folders >= 8);
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestReadme)
#include "tst_readme.moc"
