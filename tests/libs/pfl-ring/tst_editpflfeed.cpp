// The PFL section as `orvane` owns it: its name, a fresh section's fields, exclusive creation,
// generation bumps, writing through the feed, and a reader in a second process that opens the
// section by name and takes what this process wrote, and a new feed removing the section of a
// controller that was killed.

#include "libs/pfl-ring/editpflfeed.h"
#include "libs/pfl-ring/pflsectionview.h"
#include "pflringtestsupport.h"

#include "platform/sharedmemory/sharedmemory.h"
#include "support/testmain.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <cstring>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace plovis;
using plovis::test::countingFrames;

namespace {

QString readerChild()
{
    return qEnvironmentVariable("ORVANE_PFL_READER_CHILD");
}

struct ChildRun {
    int exitCode = -1;
    QStringList lines;
};

ChildRun runReaderChild(const QString& sectionName)
{
    QProcess child;
    child.start(readerChild(), {sectionName});
    ChildRun run;
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = child.exitCode();
    run.lines = QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    return run;
}

} // namespace

class TestEditPflFeed : public QObject
{
    Q_OBJECT

private slots:
    void sectionName()
    {
        const QString name = makePflSectionName();
        static const QRegularExpression form(QStringLiteral(
            "^Local\\\\PLOVIS-EDIT-PFL-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
        QVERIFY2(form.match(name).hasMatch(), qPrintable(name));
        QVERIFY(makePflSectionName() != name);
        EditPflFeed feed;
        QVERIFY(form.match(feed.sectionName()).hasMatch());
        QCOMPARE(platform::sharedMemorySystemName(feed.sectionName()), u'/' + feed.sectionName().mid(6));
    }

    void freshSection()
    {
        EditPflFeed feed;
        QVERIFY(feed.isOpen());
        const PflSharedBlock& block = *feed.block();
        QCOMPARE(block.version, 1u);
        QCOMPARE(block.generation, 1u);
        QCOMPARE(block.state, 0u);
        QCOMPARE(block.producerIndex, 0u);
        QCOMPARE(block.consumerIndex, 0u);
        QCOMPARE(block.listen, 0u);
        QCOMPARE(block.feedActive, 0u);
        QCOMPARE(block.stopRequest, 0u);
        QCOMPARE(block.hresult, 0);
        QCOMPARE(block.overrunCount, 0u);
        QCOMPARE(block.heartbeatNs, std::int64_t(0));
        // Everything after the version but the generation is zero, slots and gaps included.
        PflSharedBlock expected{};
        expected.version = 1;
        expected.generation = 1;
        QCOMPARE(std::memcmp(&block, &expected, sizeof expected), 0);
    }

    void nameInUseLeavesFeedClosed()
    {
        const QString name = makePflSectionName();
        auto squatter = platform::SharedMemory::create(name, kPflSectionBytes);
        QVERIFY(squatter);
        std::memset(squatter->data(), 0xab, 64);
        EditPflFeed feed(name);
        QVERIFY(!feed.isOpen());
        QCOMPARE(feed.block(), nullptr);
        QCOMPARE(feed.sectionName(), name);
        // A closed feed does nothing and touches nobody's memory.
        feed.bumpGeneration();
        feed.setFeedActive(true);
        const auto audio = countingFrames(480);
        QCOMPARE(feed.writeAudio(audio.data(), audio.size() * sizeof(float), 1).status,
                 PflWriteResult::Status::NotListening);
        QCOMPARE(static_cast<const unsigned char*>(squatter->data())[0], 0xab);
    }

    void feedActiveBumpsGenerationOnChange()
    {
        EditPflFeed feed;
        feed.setFeedActive(true);
        QCOMPARE(feed.block()->feedActive, 1u);
        QCOMPARE(feed.block()->generation, 2u);
        feed.setFeedActive(true);
        QCOMPARE(feed.block()->generation, 2u);
        feed.setFeedActive(false);
        QCOMPARE(feed.block()->feedActive, 0u);
        QCOMPARE(feed.block()->generation, 3u);
        feed.bumpGeneration();
        QCOMPARE(feed.block()->generation, 4u);
        feed.block()->generation = 0xffffffffu;
        feed.bumpGeneration();
        QCOMPARE(feed.block()->generation, 0u);
    }

    void readerInSecondProcess()
    {
        EditPflFeed feed;
        QVERIFY(feed.isOpen());
        feed.block()->listen = 1;
        feed.setFeedActive(true); // generation 2
        const auto audio = countingFrames(1000, 0.0f, 0.001f);
        const std::int64_t dueNs = monotonicNanoseconds() + 100000000;
        QCOMPARE(feed.writeAudio(audio.data(), audio.size() * sizeof(float), dueNs).slotsWritten, 3u);

        const std::int64_t before = monotonicNanoseconds();
        const ChildRun run = runReaderChild(feed.sectionName());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.lines.size(), 3);
        const std::uint32_t counts[] = {480, 480, 40};
        for (int i = 0; i < 3; ++i) {
            const QStringList fields = run.lines.at(i).split(u' ');
            QCOMPARE(fields.size(), 5);
            QCOMPARE(fields.at(0).toUInt(), 2u);
            QCOMPARE(fields.at(1).toUInt(), counts[i]);
            QCOMPARE(fields.at(2).toLongLong(), dueNs + i * 10000000LL);
            QVERIFY(std::fabs(fields.at(3).toDouble() - 0.48 * i) < 1e-6);
            QVERIFY(std::fabs(fields.at(4).toDouble() + 0.001 * (480 * i + counts[i] - 1)) < 1e-6);
        }
        const PflSharedBlock& block = *feed.block();
        QCOMPARE(block.consumerIndex, 3u);
        QCOMPARE(block.state, std::uint32_t(PflState::Running));
        // One clock for both processes: the child's heartbeat lies between our two readings.
        QVERIFY(block.heartbeatNs >= before);
        QVERIFY(block.heartbeatNs <= monotonicNanoseconds());
    }

    void secondProcessRefusesOtherVersionWithoutTouchingIt()
    {
        EditPflFeed feed;
        feed.block()->version = 2;
        QCOMPARE(runReaderChild(feed.sectionName()).exitCode, 5);
        QCOMPARE(feed.block()->heartbeatNs, std::int64_t(0));
        QCOMPARE(feed.block()->state, 0u);
    }

    void secondProcessWithoutSection()
    {
        QString name;
        {
            EditPflFeed feed;
            name = feed.sectionName();
        }
        // The creator removed the name.
        QCOMPARE(runReaderChild(name).exitCode, 4);
        PflSectionView::OpenError reason = PflSectionView::OpenError::None;
        QVERIFY(!PflSectionView::open(name, &reason));
        QCOMPARE(reason, PflSectionView::OpenError::CannotOpen);
    }

    void wrongSizedSectionIsRefused()
    {
        const QString name = makePflSectionName();
        auto small = platform::SharedMemory::create(name, kPflSectionBytes - 24);
        QVERIFY(small);
        static_cast<PflSharedBlock*>(small->data())->version = 1;
        PflSectionView::OpenError reason = PflSectionView::OpenError::None;
        QVERIFY(!PflSectionView::open(name, &reason));
        QCOMPARE(reason, PflSectionView::OpenError::CannotMap);
        QCOMPARE(runReaderChild(name).exitCode, 5);
    }

    // Killed (out of memory, say) with its feed open, a controller cannot remove the section; the
    // next controller's feed does, so the memory is not lost until the machine restarts.
    void sectionOfAKilledControllerIsRemoved()
    {
        int channel[2];
        QCOMPARE(pipe(channel), 0);
        const pid_t controller = fork();
        QVERIFY(controller >= 0);
        if (controller == 0) {
            close(channel[0]);
            EditPflFeed feed;
            const QByteArray name = feed.isOpen() ? feed.sectionName().toUtf8() : QByteArray();
            [[maybe_unused]] const ssize_t written = write(channel[1], name.constData(), std::size_t(name.size()));
            close(channel[1]);
            for (;;)
                pause();
        }
        close(channel[1]);
        char buffer[256] = {};
        const ssize_t got = read(channel[0], buffer, sizeof buffer - 1);
        close(channel[0]);
        kill(controller, SIGKILL);
        waitpid(controller, nullptr, 0);
        QVERIFY(got > 0);
        // The killed controller's name stays behind; a test process beside this one may make a
        // feed of its own and remove it first, so that is not checked here.
        const QByteArray path = "/dev/shm" + platform::sharedMemorySystemName(QString::fromUtf8(buffer, int(got))).toUtf8();
        struct stat status {};

        EditPflFeed next;
        QVERIFY(next.isOpen());
        QCOMPARE(stat(path.constData(), &status), -1);
        QVERIFY(PflSectionView::open(next.sectionName()));
    }

    void viewOutlivesFeed()
    {
        auto feed = std::make_unique<EditPflFeed>();
        auto view = PflSectionView::open(feed->sectionName());
        QVERIFY(view);
        feed->bumpGeneration();
        QCOMPARE(view->block().generation, 2u);
        feed.reset();
        QCOMPARE(view->block().generation, 2u); // the mapping stays until the reader lets go
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestEditPflFeed)
#include "tst_editpflfeed.moc"
