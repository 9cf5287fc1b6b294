// The README's layout table names folders of the tree as it is: every folder it lists exists.
// (Planned deliverables are described as planned, not as folders.) Its one table of benchmark
// figures names programs of bench/ and rows those programs define; the history of the figures
// lies beside the benchmarks.
#include "support/testmain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

// Both tests read README.md from the source tree named by ORVANE_SOURCE_DIR, cut out one section
// and match its table rows line by line. Each ends with a lower bound on what it counted, so a
// table whose format no longer fits the pattern fails instead of passing with nothing checked.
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
        // With no later heading, end is -1 and a length of -1 makes mid() take the rest of the
        // text.
        const QString layout = text.mid(start, end < 0 ? -1 : end - start);
        int folders = 0;
        // Anchored at the line start, so just the first column is captured; folders named in later
        // columns are not checked.
        static const QRegularExpression row(QStringLiteral("^\\| ([^|]+) \\|"), QRegularExpression::MultilineOption);
        // The slash before the closing backtick marks a folder: `src/` is taken, `README.md` is
        // passed over.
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

    void benchmarkTableNamesProgramsAndRowsThatExist()
    {
        const QDir root(qEnvironmentVariable("ORVANE_SOURCE_DIR"));
        QFile readme(root.filePath(QStringLiteral("README.md")));
        QVERIFY(readme.open(QIODevice::ReadOnly | QIODevice::Text));
        const QString text = QString::fromUtf8(readme.readAll());
        const qsizetype start = text.indexOf(QStringLiteral("\n## Benchmarks\n"));
        QVERIFY(start >= 0);
        // start is the line feed before this section's own heading, so searching from start itself
        // would find that heading again and leave an empty section.
        const qsizetype end = text.indexOf(QStringLiteral("\n## "), start + 1);
        const QString section = text.mid(start, end < 0 ? -1 : end - start);
        // One separator line means exactly one table in the section.
        QCOMPARE(section.count(QStringLiteral("\n|---")), 1);
        QVERIFY(QFileInfo::exists(root.filePath(QStringLiteral("bench/README.md"))));

        // The second capture is the rest of the first cell: "| `bench_mix` `BM_Blend` |" gives the
        // program bench_mix and a remainder holding `BM_Blend`.
        static const QRegularExpression row(QStringLiteral("^\\| `(bench_[a-z_]+)`([^|]*)\\|"),
                                            QRegularExpression::MultilineOption);
        // The ellipsis stays outside the capture, so a shortened `BM_Blend…` is looked up as the
        // prefix BM_Blend.
        static const QRegularExpression benchmark(QStringLiteral("`(BM_[A-Za-z0-9_]+)…?`"));
        int rows = 0;
        for (auto rowMatches = row.globalMatch(section); rowMatches.hasNext(); ++rows) {
            const QRegularExpressionMatch match = rowMatches.next();
            const QString program = match.captured(1);
            QString source;
            for (QDirIterator it(root.filePath(QStringLiteral("bench")), {program + QStringLiteral(".cpp")}, QDir::Files,
                                 QDirIterator::Subdirectories);
                 it.hasNext();) {
                QFile file(it.next());
                if (file.open(QIODevice::ReadOnly))
                    source = QString::fromUtf8(file.readAll());
            }
            // An empty source means that no file of that name was found under bench/, or that it
            // could not be read.
            QVERIFY2(!source.isEmpty(), qPrintable(program));
            for (auto names = benchmark.globalMatch(match.captured(2)); names.hasNext();) {
                const QString name = names.next().captured(1);
                QVERIFY2(source.contains(name), qPrintable(program + QLatin1Char(' ') + name));
            }
        }
        QVERIFY(rows >= 8);
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestReadme)
#include "tst_readme.moc"
