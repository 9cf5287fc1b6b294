// The texts the playlist panel puts on its clip rows and widgets: the data roles from clip
// records and media facts, the row states and descriptions, retranslation, the clock row, the
// messages to the operator, and document text that tries to be markup or place markers.

#include "app/widgets/controllerskin.h"
#include "app/widgets/uimetrics.h"
#include "app/widgets/userinfocenter.h"
#include "fakemediathumbnailer.h"
#include "hostservices/networktimeclock.h"
#include "hostservices/sntppacket.h"
#include "media/playlistthumbnailstore.h"
#include "operations/controlleroperations.h"
#include "playlistview/playlistitemaction.h"
#include "playlistview/playlistitemoperations.h"
#include "playlistview/playlistitemroles.h"
#include "playlistview/widgets/playlistitemdelegate.h"
#include "playlistview/widgets/playlistlistwidget.h"
#include "playlistview/widgets/playlistpanel.h"
#include "playlistview/widgets/playlistpanelclock.h"
#include "playlistview/widgets/playlistpanelrowroles.h"
#include "playlistview/widgets/playlistpaneltabs.h"
#include "playlistview/widgets/playlisttabbar.h"
#include "playlistview/widgets/rowpainting.h"
#include "support/playlistmodeltestaccess.h"
#include "support/playlisttestdata.h"
#include "support/textfit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QUdpSocket>
#include <QVBoxLayout>

#include <memory>

using namespace playlist_view;
using plovis::test::testClip;
using plovis::test::testHeader;

// Gathers the tests' reach into the panel's own members and named child widgets, so most changes
// inside the panel need following up here and not in each test.
class PlaylistPanelTestAccess
{
public:
    static PlaylistListWidget* list(PlaylistPanel& p) { return p.list; }
    static PlaylistTabBar* tabs(PlaylistPanel& p) { return p.tabBar; }
    // Gives null for an id without a row. Fixture::role uses the result unchecked, so the tests
    // ask only for clips they put in.
    static QListWidgetItem* item(PlaylistPanel& p, quint64 id) { return p.listItemsById.value(id); }
    static void refreshRows(PlaylistPanel& p, int first, int last) { p.refreshItemRows(first, last); }
    static void rebuildTabs(PlaylistPanel& p) { p.tabs->rebuild(); }
    static void updateClock(PlaylistPanel& p) { p.clockRow->update(); }
    static QComboBox* combo(PlaylistPanel& p) { return p.bulkCombo; }
    // Found by object name, so renaming the label in the panel makes this null.
    static QLabel* time(PlaylistPanel& p) { return p.findChild<QLabel*>(QStringLiteral("playlistCurrentTime")); }
    static QWidget* clockRow(PlaylistPanel& p) { return p.findChild<QWidget*>(QStringLiteral("playlistClockRow")); }
    static void reportSelectedItemError(PlaylistPanel& p) { p.reportSelectedItemError(); }
};
using A = PlaylistPanelTestAccess;

namespace {

// The clock's tooltip: its text, and the zone's name when it is not the machine's.
QString clockTip(const char* id, const char* zone)
{
    // Built with the translator that is installed at the time of the call, so the expected text
    // follows the language in use.
    QString tip = qtTrId(id);
    // main() sets the system zone to Pacific/Auckland, so a clock in Europe/London gets a second
    // line naming the zone, while one in the system zone has the first line alone.
    if (QTimeZone(zone) != QTimeZone::systemTimeZone())
        tip += QLatin1Char('\n') + qtTrId("playlist.current_time.zone_tooltip").arg(QString::fromLatin1(zone));
    return tip;
}

// A renderer that takes every request and never answers nor reports one waiting.
class SilentThumbnailer : public MediaThumbnailer
{
public:
    void request(quint64, const QString&, int, std::optional<qint64>, bool, std::optional<qint64>) override {}
    // Answering false although request() was called is the point of this class: the rows must show
    // their placeholder and not wait for a picture.
    bool isPending(quint64) const override { return false; }
};

// What a row shows for a value that is not known.
const QString kDash = QStringLiteral("\u2014");

// Playlist 1 holds the clips given; a fake thumbnailer delivers the media facts.
struct Fixture {
    // An empty list stands for the three default clips, so a Fixture can't be built with an empty
    // playlist this way. Without withCentre the panel gets a null centre and has nowhere to post
    // its messages.
    explicit Fixture(QList<PlaylistItem> clips = {}, bool withCentre = false)
        : model(plovis::test::newModelWithPlaylists({testHeader(1), testHeader(2)}, 1))
    {
        if (clips.isEmpty()) {
            for (quint64 id = 1; id <= 3; ++id)
                clips.append(testClip(id, 1));
        }
        // The clips go in before the panel exists, so its rows come from the model's content at
        // construction.
        for (const PlaylistItem& clip : clips)
            PlaylistModelTestAccess::appendItem(*model, clip);
        if (withCentre) {
            centre = std::make_unique<UserInfoCenter>();
            // Connected before the panel is built, so messages posted during its construction are
            // recorded too. Each entry reads source|text|detail; an empty detail leaves a trailing
            // bar, as in "PLAYLIST|PREPARATION ERROR|".
            QObject::connect(centre.get(), &UserInfoCenter::messageChanged, centre.get(),
                             [this](UserInfoSeverity, const QString& source, const QString& text, const QString& detail) {
                                 posted.append(source + QLatin1Char('|') + text + QLatin1Char('|') + detail);
                             });
        }
        // The fifth argument keeps the network clock off; ntpTooltipAfterTheFirstGoodReply builds
        // its own panel with it on.
        panel = std::make_unique<PlaylistPanel>(model.get(), nullptr, false, centre.get(), false, &operations);
        // Kept as a plain pointer for answering requests. The thumbnail store takes it over and
        // deletes it when another thumbnailer is set, after which this pointer must not be used.
        fake = new plovis::test::FakeMediaThumbnailer;
        panel->thumbnails()->setMediaThumbnailer(fake);
    }

    QVariant role(quint64 id, int role) { return A::item(*panel, id)->data(role); }

    // Moves through the centre's queue so every waiting message is shown once.
    void drain()
    {
        // 16 is simply more than the few messages a test here posts. A test that queues more would
        // have to raise it.
        for (int i = 0; i < 16; ++i)
            centre->advance();
    }

    // The model, the operations and the centre stand above the panel because it holds pointers to
    // them; being declared later, the panel is destroyed first.
    std::unique_ptr<PlaylistModel> model;
    ControllerOperations operations;
    std::unique_ptr<UserInfoCenter> centre;
    std::unique_ptr<PlaylistPanel> panel;
    plovis::test::FakeMediaThumbnailer* fake = nullptr;
    QStringList posted;
};

// Starts from the fake's ordinary video answer, which brings the picture, and replaces the facts
// the rows turn into text. Channels of 0 mean no audio and -1 unknown; a duration without a value
// is possible as well.
MediaThumbnailResult facts(const QString& codec, QSize size, const QString& rate, int channels,
                           std::optional<qint64> duration)
{
    MediaThumbnailResult result = plovis::test::FakeMediaThumbnailer::videoResult(Qt::darkCyan);
    result.codecText = codec;
    result.videoSize = size;
    result.frameRateText = rate;
    result.audioChannels = channels;
    result.durationMs = duration;
    return result;
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    // Needs no removal by hand: Qt drops an event filter when the filter object is destroyed.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Returning false afterwards lets the widget paint as usual; the counter only listens.
        count += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
    int count = 0;
};

// A loopback SNTP server that answers every request with the computer's time.
class GoodSntpServer : public QObject
{
public:
    GoodSntpServer()
    {
        // Port 0 lets the system choose a free port, so parallel test runs don't collide. The test
        // reads the chosen port back from the socket. The outcome is kept in `bound` for the test
        // to check.
        bound = socket.bind(QHostAddress(QHostAddress::LocalHost), 0);
        connect(&socket, &QUdpSocket::readyRead, this, [this] {
            // Several datagrams may wait behind one readyRead, and the signal is not repeated for
            // those left unread, so the queue is emptied each time.
            while (socket.hasPendingDatagrams()) {
                const QNetworkDatagram request = socket.receiveDatagram();
                QByteArray reply(plovis::sntp::kPacketSize, '\0');
                // 0x24 is 00 100 100 in bits: two for the leap indicator, three for the version
                // and three for the mode, where 4 means server.
                reply[0] = char(0x24);  // leap 0, version 4, server
                // The stratum. A client may treat 0 as a refusal by the server, so a good reply
                // needs a value from 1 up.
                reply[1] = char(2);
                // The client's transmit time comes back as the originate time, by which an SNTP
                // client knows the reply belongs to its request. Eight bytes replace eight, so the
                // packet keeps its size.
                reply.replace(plovis::sntp::kOriginateOffset, 8, request.data().mid(plovis::sntp::kTransmitOffset, 8));
                // One reading serves as both receive and transmit time, as if the server answered
                // at once. Client and server share a clock, so the measured offset stays close to
                // zero.
                const qint64 now = QDateTime::currentMSecsSinceEpoch();
                plovis::sntp::writeNtpTimestamp(reply, plovis::sntp::kReceiveOffset, now);
                plovis::sntp::writeNtpTimestamp(reply, plovis::sntp::kTransmitOffset, now);
                socket.writeDatagram(reply, request.senderAddress(), quint16(request.senderPort()));
            }
        });
    }
    QUdpSocket socket;
    bool bound = false;
};

} // namespace

// The tests share the application, its translators and one settings path. English is the language
// between tests, and a test that changes the language, the scale or the style sheet has to put it
// back.
class TestPlaylistPanelTexts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Both languages are loaded up front, so a missing resource stops the run here and does
        // not appear later as untranslated text. Only English is installed now.
        QVERIFY(english.load(QStringLiteral(":/i18n/plovis_en.qm")));
        QVERIFY(japanese_.load(QStringLiteral(":/i18n/plovis_ja.qm")));
        QCoreApplication::installTranslator(&english);
        QVERIFY(settingsDir.isValid());
        // Points the settings at a temporary directory, away from the user's own. It must be set
        // before the first panel is built, and the clock tests write to this same path.
        qApp->setProperty("plovis.settingsFile", settingsDir.filePath(QStringLiteral("user.ini")));
    }

    // Runs before each test row, so a stored clock font or zone can't reach the next one. The file
    // is often absent, and the failed removal then does no harm.
    void init() { QFile::remove(settingsDir.filePath(QStringLiteral("user.ini"))); }

    void roles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("expected");
        const QString mov = QStringLiteral("C:/media/show/opening.mov");
        const QSize hd(1920, 1080);
        // The empty codec and rate stand for facts the renderer did not report.
        QTest::newRow("name from path") << mov << "" << hd << "" << 2 << int(DisplayNameRole) << "opening.mov";
        QTest::newRow("type") << mov << "" << hd << "" << 2 << int(TypeTextRole) << "MOV";
        QTest::newRow("type and codec") << mov << "H.264" << hd << "" << 2 << int(TypeTextRole) << "MOV (H.264)";
        // Without a suffix the dash takes the type's place and the codec is still added in
        // brackets.
        QTest::newRow("no suffix, codec") << "/media/clip" << "HEVC" << hd << "" << 2 << int(TypeTextRole)
                                          << kDash + " (HEVC)";
        QTest::newRow("no suffix") << "/media/clip" << "" << hd << "" << 2 << int(TypeTextRole) << kDash;
        // The warning sign belongs to interlaced rates alone: 60i has it, 30p does not.
        QTest::newRow("interlaced") << mov << "" << hd << "60i" << 2 << int(ResolutionTextRole)
                                    << "1920x1080 60i \u26A0";
        QTest::newRow("progressive") << mov << "" << hd << "30p" << 2 << int(ResolutionTextRole) << "1920x1080 30p";
        QTest::newRow("no rate") << mov << "" << hd << "" << 2 << int(ResolutionTextRole) << "1920x1080";
        // A size of 0x0 is no picture size, so the whole text becomes a dash and the known rate is
        // dropped with it.
        QTest::newRow("0x0") << mov << "" << QSize(0, 0) << "30p" << 2 << int(ResolutionTextRole) << kDash;
        QTest::newRow("2 ch") << mov << "" << hd << "" << 2 << int(AudioTextRole) << "2 ch";
        // No audio and unknown audio must read differently: 0 channels is a known fact, -1 is the
        // lack of one.
        QTest::newRow("no audio") << mov << "" << hd << "" << 0 << int(AudioTextRole) << "None";
        QTest::newRow("unknown audio") << mov << "" << hd << "" << -1 << int(AudioTextRole) << kDash;
    }

    void roles()
    {
        QFETCH(QString, path);
        QFETCH(QString, codec);
        QFETCH(QSize, size);
        QFETCH(QString, rate);
        QFETCH(int, channels);
        QFETCH(int, role);
        QFETCH(QString, expected);
        PlaylistItem clip = testClip(1, 1, path);
        // With the display name empty, the row must fall back to the file name in the path.
        clip.displayName.clear();
        Fixture f({clip});
        // The rows already exist when the answer comes in, so this also checks that an answer
        // refreshes the row's roles.
        f.fake->answer(1, facts(codec, size, rate, channels, 60000));
        QCOMPARE(f.role(1, role).toString(), expected);
    }

    // The fact lines of a list row show their whole values ("MP4 (H.264)", "1920x1080 25p",
    // "-96.10 dB", times) in the controller skin, selected or not, in both languages and at the
    // UI scales the window scaling uses. Texts are taken as the painter receives them.
    void rowFactsShowWhole_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<double>("scale");
        // Two languages, two selection states and three scales make twelve rows.
        for (const char* language : {"en", "ja"}) {
            for (const bool selected : {false, true}) {
                for (const double scale : {1.0, 0.75, 1.5})
                    QTest::addRow("%s %s %.2f", language, selected ? "selected" : "idle", scale)
                        << QString::fromLatin1(language) << selected << scale;
            }
        }
    }

    void rowFactsShowWhole()
    {
        QFETCH(QString, language);
        QFETCH(bool, selected);
        QFETCH(double, scale);
        QString error;
        // The skin is applied to the whole application and brings the fonts and paddings that
        // decide how much room a text has.
        QVERIFY2(applyControllerSkin(qApp, defaultControllerSkinKey(), &error), qPrintable(error));
        // Goes on top of English, and Qt asks the translator installed last first. It has to be in
        // place before the Fixture, whose panel builds its texts when it is created.
        if (language == QLatin1String("ja"))
            QCoreApplication::installTranslator(&japanese_);
        setUiScale(scale);
        // A failed check returns from the test at once, so the restoring is left to a guard. It is
        // declared before the Fixture and therefore runs after the panel is gone.
        const auto restore = qScopeGuard([this] {
            QCoreApplication::removeTranslator(&japanese_);
            setUiScale(1.0);
            qApp->setStyleSheet(QString());
        });
        QList<PlaylistItem> clips;
        for (quint64 id = 1; id <= 3; ++id) {
            PlaylistItem clip = testClip(id, 1, QStringLiteral("/media/show/clip%1.mp4").arg(id));
            clip.displayName = QStringLiteral("Clip %1").arg(id);
            // -961 tenths make "-96.10 dB", a long text for the volume field.
            clip.settings.nominalVolumeTenthsDb = -961;
            clips.append(clip);
        }
        Fixture f(clips);
        // 3599990 ms is 00:59:59.99, so the times are filled with real digits. The answer also
        // brings the long type and resolution texts.
        for (quint64 id = 1; id <= 3; ++id)
            f.fake->answer(id, facts(QStringLiteral("H.264"), QSize(1920, 1080), QStringLiteral("25p"), 2, 3599990));
        // The panel at its least width, which the controller gives it on a 1920-pixel screen.
        QWidget window;
        window.setObjectName(QStringLiteral("controllerWindow"));
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(f.panel.get());
        // The layout made the window the panel's parent, but the Fixture owns the panel. This
        // guard is destroyed before the window and takes the panel out; otherwise the window would
        // delete it and the Fixture would do so a second time.
        const auto release = qScopeGuard([&f] { f.panel->setParent(nullptr); });
        // Read after setUiScale, so the width is the minimum for the scale being tested.
        window.resize(f.panel->minimumWidth(), uiScaled(700));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        PlaylistListWidget* list = A::list(*f.panel);
        if (selected)
            list->setCurrentItem(A::item(*f.panel, 2));
        // Checked in both cases: the idle rows are of use only if the panel has not selected the
        // clip by itself.
        QCOMPARE(A::item(*f.panel, 2)->isSelected(), selected);
        // Set before the rendering below so that the delegate draws the rows afresh, with their
        // texts passing through the painter.
        static_cast<PlaylistItemDelegate*>(list->itemDelegate())->setKeepsPictures(false);
        QWidget* viewport = list->viewport();
        // Comes back empty when nothing was cut; otherwise it holds the shortened texts and serves
        // as the failure message.
        const QString cut = plovis::test::elidedPaintedTexts([viewport](QPainter* painter) { viewport->render(painter); },
                                                             viewport->size());
        // Pictures for looking at, saved only when the variable names a directory that exists or
        // can be made. The selected English row at scale 0.75 becomes playlistrows_en_1_0.75.png.
        // Saving has no effect on the result.
        if (const QString dir = qEnvironmentVariable("PLAYLIST_ARTIFACT_DIR"); !dir.isEmpty() && QDir().mkpath(dir))
            window.grab().save(QStringLiteral("%1/playlistrows_%2_%3_%4.png").arg(dir, language).arg(selected).arg(scale));
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
    }

    void volumeAndTimes_data()
    {
        // The volume is in tenths of a decibel and the times are in milliseconds. The media is
        // 60000 ms long in all rows.
        QTest::addColumn<int>("volume");
        QTest::addColumn<qint64>("in");
        QTest::addColumn<qint64>("showStart");  // -1 none
        QTest::addColumn<qint64>("showEnd");
        QTest::addColumn<QString>("volumeText");
        QTest::addColumn<QString>("outText");
        QTest::addColumn<QString>("durationText");
        // -960 itself reads as minus infinity, while the next row's -961 keeps its number, so this
        // is a single value and not a threshold.
        QTest::newRow("silence") << -960 << qint64(0) << qint64(-1) << qint64(-1) << "\u2212\u221E dB"
                                 << "00:01:00.00" << "00:01:00.00";
        QTest::newRow("-96.1") << -961 << qint64(0) << qint64(-1) << qint64(-1) << "-96.10 dB" << "00:01:00.00"
                               << "00:01:00.00";
        // The duration runs from In to the end: 60000 - 5000 = 55000 ms. A volume of zero carries
        // a plus sign.
        QTest::newRow("zero, In 5 s") << 0 << qint64(5000) << qint64(-1) << qint64(-1) << "+0.00 dB"
                                      << "00:01:00.00" << "00:00:55.00";
        // The later start and the earlier end win: In 5000 gives way to the show start at 10000,
        // and the show end at 70000 to the media's end at 60000, which leaves 50000 ms.
        QTest::newRow("show points clamp") << 60 << qint64(5000) << qint64(10000) << qint64(70000) << "+6.00 dB"
                                           << "00:01:00.00" << "00:00:50.00";
        // In lies 30 seconds past the end. The duration stops at zero and does not turn negative,
        // and Out stays at the media's end.
        QTest::newRow("In beyond the media") << -35 << qint64(90000) << qint64(-1) << qint64(-1) << "-3.50 dB"
                                             << "00:01:00.00" << "00:00:00.00";
    }

    void volumeAndTimes()
    {
        QFETCH(int, volume);
        QFETCH(qint64, in);
        QFETCH(qint64, showStart);
        QFETCH(qint64, showEnd);
        QFETCH(QString, volumeText);
        QFETCH(QString, outText);
        QFETCH(QString, durationText);
        PlaylistItem clip = testClip(1, 1);
        clip.settings.nominalVolumeTenthsDb = volume;
        clip.settings.inPointMs = in;
        // -1 leaves the setting untouched, so the clip has no show point at all, which is
        // different from one at 0.
        if (showStart >= 0)
            clip.settings.showStartMs = showStart;
        if (showEnd >= 0)
            clip.settings.showEndMs = showEnd;
        Fixture f({clip});
        f.fake->answer(1, facts(QString(), QSize(1920, 1080), QStringLiteral("25p"), 2, 60000));
        QCOMPARE(f.role(1, VolumeTextRole).toString(), volumeText);
        QCOMPARE(f.role(1, OutPointTextRole).toString(), outText);
        QCOMPARE(f.role(1, DurationTextRole).toString(), durationText);
    }

    void noFactsYetAndAnalysing()
    {
        Fixture f;
        // No answer has arrived yet, so what depends on the media is a dash and the row counts as
        // loading.
        QCOMPARE(f.role(1, OutPointTextRole).toString(), kDash);
        QCOMPARE(f.role(1, DurationTextRole).toString(), kDash);
        QCOMPARE(f.role(1, ResolutionTextRole).toString(), kDash);
        QVERIFY(f.role(1, ThumbnailLoadingRole).toBool());
        f.fake->answer(1, facts(QStringLiteral("H.264"), QSize(1280, 720), QStringLiteral("50p"), 2, 1000));
        QVERIFY(!f.role(1, ThumbnailLoadingRole).toBool());
        // The state is placed in the model directly, and the signal is then emitted by hand so
        // that the panel reads the clip again.
        PlaylistModelTestAccess::setAnalysisState(*f.model, 1, ItemAnalysisState{1, 10});
        emit f.model->itemChanged(1);
        // Under analysis even values known a moment ago are hidden, including the volume and the
        // start mode, which come from the clip's settings and not from the media.
        for (int role : {int(InPointTextRole), int(OutPointTextRole), int(ResolutionTextRole), int(AudioTextRole),
                         int(DurationTextRole), int(VolumeTextRole), int(StartModeTextRole)})
            QCOMPARE(f.role(1, role).toString(), kDash);
        // The type is still shown because it comes from the path, but the H.264 from the earlier
        // answer is left out.
        QCOMPARE(f.role(1, TypeTextRole).toString(), QStringLiteral("MP4"));
        QCOMPARE(f.role(1, AnalysisPermilleRole).toInt(), -1);
    }

    void statesAndDescriptions()
    {
        Fixture f;
        // Afterwards clip 1 is in EDIT and clip 2 is both ON AIR and on DSK, as the flags below
        // show. The two signals that follow tell the panel which rows to read again.
        PlaylistModelTestAccess::setReferences(*f.model, 2, 1, 2, 1);
        f.model->setCueState(1, PlaylistCueState::Ready, QString());
        emit f.model->editStateChanged(0, 1);
        emit f.model->onAirStateChanged(0, 2);
        QCOMPARE(f.role(1, ItemStatusRole).toInt(), 2);
        QCOMPARE(f.role(1, ItemStateFlagsRole).toInt(), int(ItemEditFlag));
        // Bold marks the clip in EDIT; clip 3, which has no state, is the comparison at the end.
        QCOMPARE(A::item(*f.panel, 1)->font().weight(), QFont::Bold);
        // Only the beginning is compared, since the row's facts follow it.
        QVERIFY(f.role(1, Qt::AccessibleDescriptionRole).toString().startsWith(
            QStringLiteral("Ready for ON AIR. State: EDIT. In ")));
        QCOMPARE(f.role(2, ItemStatusRole).toInt(), 4);
        // The flags are combined bits, so a clip can be ON AIR and on DSK at once, and the
        // description lists both.
        QCOMPARE(f.role(2, ItemStateFlagsRole).toInt(), int(ItemOnAirFlag | ItemDskFlag));
        QVERIFY(f.role(2, Qt::AccessibleDescriptionRole).toString().startsWith(
            QStringLiteral("Playlist clip currently ON AIR State: ON AIR, DSK.")));
        QCOMPARE(A::item(*f.panel, 3)->font().weight(), QFont::Normal);
    }

    void refreshItemRows_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QList<int>>("refreshed");
        // Both ends are brought into the rows 0 to 2: 5 becomes 2, and a last row of -1 means the
        // end of the list, so just row 2 is refreshed.
        QTest::newRow("past the end") << 5 << -1 << QList<int>{2};
        // -4 becomes 0 while 1 stays, which gives rows 0 and 1.
        QTest::newRow("before the start") << -4 << 1 << QList<int>{0, 1};
    }

    void refreshItemRows()
    {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QList<int>, refreshed);
        Fixture f;
        PlaylistListWidget* list = A::list(*f.panel);
        // A refresh writes the row's text anew, so a row still reading "stale" was not touched.
        for (int row = 0; row < 3; ++row)
            list->item(row)->setText(QStringLiteral("stale"));
        A::refreshRows(*f.panel, first, last);
        for (int row = 0; row < 3; ++row)
            QCOMPARE(list->item(row)->text() != QStringLiteral("stale"), refreshed.contains(row));
    }

    void documentTextStaysText_data()
    {
        QTest::addColumn<QString>("name");
        // A name with place markers would swallow the values that follow if it were filled into a
        // template before them.
        QTest::newRow("markers") << QStringLiteral("%1 %2 %3");
        QTest::newRow("html") << QStringLiteral("<img src=x><b>bold</b>");
        QTest::newRow("line breaks") << QStringLiteral("one\ntwo\r\nthree");
        QTest::newRow("right to left") << QStringLiteral("\u202Eabc\u200F");
        // A name far longer than a row can show must still be kept whole in the role and in the
        // row's text.
        QTest::newRow("long") << QString(32000, QLatin1Char('x'));
        QTest::newRow("empty") << QString();
    }

    void documentTextStaysText()
    {
        QFETCH(QString, name);
        // The path has no suffix, so the type stays a dash and an empty display name falls back to
        // "noextension".
        PlaylistItem clip = testClip(1, 1, QStringLiteral("/media/noextension"));
        clip.displayName = name;
        Fixture f({clip});
        // The same text also goes to playlist 2, whose tab is at index 1, to check the tooltip.
        f.model->renamePlaylist(2, name);
        const QString expectedName = name.isEmpty() ? QStringLiteral("noextension") : name;
        QCOMPARE(f.role(1, DisplayNameRole).toString(), expectedName);
        // The row's text starts with the clip's number, two spaces and the name, then a line
        // break. With the name "%1 %2 %3" this fails if a later value is put into the name.
        QVERIFY(A::item(*f.panel, 1)->text().startsWith(QStringLiteral("1  ") + expectedName + QLatin1Char('\n')));
        QCOMPARE(f.role(1, TypeTextRole).toString(), kDash);
        const QString tip = A::tabs(*f.panel)->tabToolTip(1);
        // Qt shows a tooltip that looks like HTML as rich text, so the tag must not arrive there
        // unescaped.
        QVERIFY(!tip.contains(QStringLiteral("<img")));
        // A playlist without a name is called by its number.
        if (name.isEmpty())
            QCOMPARE(tip, QStringLiteral("Playlist 2"));
    }

    void japanese()
    {
        Fixture f;
        QComboBox* combo = A::combo(*f.panel);
        // An entry is chosen first because refilling the combo box in another language could lose
        // it. It is found by its data, which does not depend on the language.
        combo->setCurrentIndex(combo->findData(int(PlaylistBulkOperation::Shuffle)));
        // Created after the choice above, so it counts only signals caused by the change of
        // language.
        QSignalSpy changed(combo, &QComboBox::currentIndexChanged);
        // A marker: one pixel wide, it can be told from a real row picture. The check for a width
        // above 1 further down proves that the change of language replaced it.
        A::item(*f.panel, 2)->setData(ThumbnailRole, QPixmap(1, 1));
        QCoreApplication::installTranslator(&japanese_);
        QCoreApplication::removeTranslator(&english);
        QEvent change(QEvent::LanguageChange);
        // Sent straight to the panel, so its texts are renewed before the next line and no event
        // loop has to run.
        QCoreApplication::sendEvent(f.panel.get(), &change);
        const auto ja = [](const char* id) { return qtTrId(id); };
        // Shows that Japanese is really in use. Without this the comparisons below would also pass
        // with English on both sides.
        QVERIFY(ja("playlist.title") != QStringLiteral("PLAYLIST"));
        QCOMPARE(f.panel->findChild<QLabel*>(QStringLiteral("playlistTitle"))->text(), ja("playlist.title"));
        QCOMPARE(f.panel->findChild<QLabel*>(QStringLiteral("playlistClockTitle"))->text(), ja("playlist.current_time"));
        QCOMPARE(f.panel->findChild<QPushButton*>(QStringLiteral("playlistOnAirButton"))->accessibleName(),
                 ja("playlist.on_air.accessible"));
        QCOMPARE(f.panel->findChild<QMenu*>(QStringLiteral("playlistMenu"))->title(), ja("menu.playlist"));
        QCOMPARE(f.panel->findChild<QAction*>(QStringLiteral("playlistMenuCopyStateAction"))->text(),
                 ja("playlist.context.copy_state"));
        QCOMPARE(A::list(*f.panel)->accessibleDescription(), ja("playlist.list.description"));
        // The "+" tab is the last one, whatever the number of playlists.
        QCOMPARE(A::tabs(*f.panel)->tabToolTip(A::tabs(*f.panel)->count() - 1), ja("playlist.add_tab.tooltip"));
        QCOMPARE(combo->currentData().toInt(), int(PlaylistBulkOperation::Shuffle));
        QCOMPARE(combo->currentText(), ja("playlist.bulk.shuffle"));
        // The chosen operation stayed the same, so listeners must not hear of a change although
        // the entries' texts were replaced.
        QCOMPARE(changed.count(), 0);
        QVERIFY(A::item(*f.panel, 2)->data(ThumbnailRole).value<QPixmap>().width() > 1);
        // Back to English for the tests that follow.
        QCoreApplication::installTranslator(&english);
        QCoreApplication::removeTranslator(&japanese_);
    }

    void clockFont_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<double>("points");
        // The label's point size is not the stored number itself: 4 gives 16 points and 60 gives
        // 96. A missing value and one that is no number both give 24.
        QTest::newRow("4") << QVariant(4) << 16.0;
        QTest::newRow("60") << QVariant(60) << 96.0;
        QTest::newRow("none") << QVariant() << 24.0;
        QTest::newRow("not a number") << QVariant(QStringLiteral("big")) << 24.0;
    }

    void clockFont()
    {
        QFETCH(QVariant, stored);
        QFETCH(double, points);
        // An invalid variant stands for no entry; nothing is written then, and init() has already
        // removed the file.
        if (stored.isValid()) {
            QSettings settings(settingsDir.filePath(QStringLiteral("user.ini")), QSettings::IniFormat);
            settings.setValue(QStringLiteral("time/fontSize"), stored);
        }
        Fixture f;
        QCOMPARE(A::time(*f.panel)->font().pointSizeF(), points);
    }

    void clockZone()
    {
        {
            // The enclosing block ends the QSettings object, which writes the value out before the
            // clock's settings are read.
            QSettings settings(settingsDir.filePath(QStringLiteral("user.ini")), QSettings::IniFormat);
            settings.setValue(QStringLiteral("time/timeZone"), QByteArrayLiteral("Europe/London"));
        }
        QCOMPARE(clockTimeZoneFromSettings().id(), QByteArrayLiteral("Europe/London"));
        Fixture f;
        const QTimeZone london("Europe/London");
        // The time is taken on both sides of the update because a second may pass in between. With
        // 12:00:00 before and 12:00:01 after, either is a correct display.
        const QString before = QDateTime::currentDateTimeUtc().toTimeZone(london).toString(QStringLiteral("HH:mm:ss"));
        // Updates the label now, without waiting for the clock's timer.
        A::updateClock(*f.panel);
        const QString shown = A::time(*f.panel)->text();
        const QString after = QDateTime::currentDateTimeUtc().toTimeZone(london).toString(QStringLiteral("HH:mm:ss"));
        QVERIFY2(shown == before || shown == after, qPrintable(shown));
        // London is not this test's machine zone, so the tooltip names it.
        QCOMPARE(A::clockRow(*f.panel)->toolTip(), clockTip("playlist.current_time.local_tooltip", "Europe/London"));
    }

    void invalidZoneIsTheSystemZone_data()
    {
        QTest::addColumn<QByteArray>("stored");
        // The length is given so that the array is made of exactly these 11 bytes, the last one
        // included.
        QTest::newRow("garbage") << QByteArray("\xff\xfe/../zone\x01", 11);
        QTest::newRow("unknown") << QByteArray("Mars/Olympus");
        QTest::newRow("empty") << QByteArray();
    }

    void invalidZoneIsTheSystemZone()
    {
        QFETCH(QByteArray, stored);
        {
            QSettings settings(settingsDir.filePath(QStringLiteral("user.ini")), QSettings::IniFormat);
            settings.setValue(QStringLiteral("time/timeZone"), stored);
        }
        // A zone that is stored but unusable leads to the system's zone, not to the Asia/Tokyo
        // that the clock takes when nothing is stored.
        QCOMPARE(clockTimeZoneFromSettings().id(), QTimeZone::systemTimeZone().id());
        // Makes sure the zone set in main() took effect. On a system zone of Asia/Tokyo the
        // comparison above could not tell the two fallbacks apart.
        QCOMPARE(QTimeZone::systemTimeZone().id(), QByteArrayLiteral("Pacific/Auckland"));
    }

    void ntpTooltipAfterTheFirstGoodReply()
    {
        GoodSntpServer server;
        QVERIFY(server.bound);
        // Has to be set before the panel is built, since the panel starts its network clock by
        // itself.
        qputenv("ORVANE_NTP_SERVER", QByteArrayLiteral("127.0.0.1:") + QByteArray::number(server.socket.localPort()));
        auto model = plovis::test::newModelWithPlaylists({testHeader(1)}, 1);
        PlaylistPanel panel(model.get(), nullptr, false, nullptr, true, nullptr);
        // Set back as soon as the panel exists, so that panels built later don't turn to a server
        // that ends with this test.
        qputenv("ORVANE_NTP_SERVER", "off");
        QVERIFY(panel.networkTimeClock());
        QWidget* row = A::clockRow(panel);
        // Until a reply has come the tooltip speaks of the local clock. No zone is stored here, so
        // it names the default zone, which differs from the system's.
        QCOMPARE(row->toolTip(), clockTip("playlist.current_time.local_tooltip", "Asia/Tokyo"));
        QTRY_VERIFY_WITH_TIMEOUT(panel.networkTimeClock()->isSynchronized(), 15000);
        // The next tick of the 250 ms clock timer shows it; generous wait for a loaded machine.
        QTRY_COMPARE_WITH_TIMEOUT(row->toolTip(), clockTip("playlist.current_time.ntp_tooltip", "Asia/Tokyo"), 5000);
        // The tooltip names the default server even though the reply came from the loopback one.
        QVERIFY(row->toolTip().contains(plovis::NetworkTimeClock::defaultServerHost()));
        // Unchanged tooltips are not written again.
        int tooltipWrites = 0;
        // setToolTip sends ToolTipChange even when the text is the same, so counting the event
        // reveals needless writes that comparing texts would miss.
        struct Counter : QObject {
            int* count;
            explicit Counter(int* c) : count(c) {}
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::ToolTipChange)
                    ++*count;
                return false;
            }
        } counter(&tooltipWrites);
        // Installed only after the NTP text has appeared, so that this one wanted change is not
        // counted.
        row->installEventFilter(&counter);
        for (int i = 0; i < 5; ++i)
            A::updateClock(panel);
        // Long enough for two ticks of the 250 ms timer, so the clock's own updates are covered
        // besides the five direct ones.
        QTest::qWait(600);
        QCOMPARE(tooltipWrites, 0);
        QCOMPARE(row->toolTip(), clockTip("playlist.current_time.ntp_tooltip", "Asia/Tokyo"));
    }

    void errorReportsOncePerKey()
    {
        Fixture f({}, true);
        f.model->setOnAirItem(1);
        f.model->setOnAirError(QStringLiteral("decoder failed"));
        // Selecting the clip may already report its error; together with the two calls below the
        // message must still appear exactly once.
        A::list(*f.panel)->setCurrentItem(A::item(*f.panel, 1));
        A::reportSelectedItemError(*f.panel);
        A::reportSelectedItemError(*f.panel);
        QCOMPARE(f.posted.count(QStringLiteral("PLAYLIST|ON AIR ERROR|decoder failed")), 1);
        // A standby that failed without a message is still reported.
        f.model->setCueState(2, PlaylistCueState::Failed, QString());
        A::list(*f.panel)->setCurrentItem(A::item(*f.panel, 2));
        // The centre shows one message at a time, so the second may be waiting behind the first
        // until the queue is moved on.
        f.drain();
        QVERIFY2(f.posted.contains(QStringLiteral("PLAYLIST|PREPARATION ERROR|")), qPrintable(f.posted.join(';')));
        // Neither selecting another clip nor going through the queue brought the first error up
        // again.
        QCOMPARE(f.posted.count(QStringLiteral("PLAYLIST|ON AIR ERROR|decoder failed")), 1);
    }

    void blockedActionsWarnEachTime()
    {
        Fixture f({}, true);
        PlaylistModelTestAccess::setAnalysisState(*f.model, 1, ItemAnalysisState{1, 10});
        // The two actions have their own texts, so each refusal is looked for by its own message
        // after the queue has been run through.
        QVERIFY(!f.panel->ensureItemReady(1, PlaylistItemAction::OnAir));
        QVERIFY(!f.panel->ensureItemReady(1, PlaylistItemAction::Dsk));
        f.drain();
        QVERIFY(f.posted.contains(QStringLiteral("PLAYLIST|This clip is being analyzed and cannot be used for ON AIR.|")));
        QVERIFY(f.posted.contains(QStringLiteral("PLAYLIST|This clip is being analyzed and cannot be used for DSK.|")));
        Fixture without;
        PlaylistModelTestAccess::setAnalysisState(*without.model, 1, ItemAnalysisState{1, 10});
        QVERIFY(!without.panel->ensureItemReady(1, PlaylistItemAction::Edit));  // nothing to post to: no crash
    }

    void interlacedWarningOncePerPath()
    {
        // The paths of these clips, and of the one in the second panel, differ only in upper and
        // lower case and count as one file.
        PlaylistItem a = testClip(1, 1, QStringLiteral("/media/Show/Interlaced.MXF"));
        PlaylistItem b = testClip(2, 1, QStringLiteral("/media/show/interlaced.mxf"));
        Fixture f({a, b}, true);
        // A second panel with its own model and centre: the memory of warned paths is shared
        // between panels.
        Fixture other({testClip(1, 1, QStringLiteral("/MEDIA/SHOW/INTERLACED.MXF"))}, true);
        f.fake->answer(1, facts(QString(), QSize(1920, 1080), QStringLiteral("50i"), 2, 1000));
        f.fake->answer(2, facts(QString(), QSize(1920, 1080), QStringLiteral("50i"), 2, 1000));
        other.fake->answer(1, facts(QString(), QSize(1920, 1080), QStringLiteral("50i"), 2, 1000));
        const auto warned = [](const QStringList& posted) {
            int n = 0;
            for (const QString& p : posted)
                n += p.contains(QStringLiteral("is interlaced")) ? 1 : 0;
            return n;
        };
        // Three interlaced answers, one warning in total. As the memory outlasts a panel, no other
        // test in this program may report this path as interlaced, or the warning would already be
        // spent.
        QCOMPARE(warned(f.posted) + warned(other.posted), 1);
    }

    void onAirButtonStates()
    {
        Fixture f;
        auto* button = f.panel->findChild<QPushButton*>(QStringLiteral("playlistOnAirButton"));
        // In toggle mode the button takes a running clip OFF AIR, so it stays enabled and its name
        // and tooltip change with its task.
        f.panel->setOnAirToggleMode(true);
        f.model->setOnAirItem(1);
        QVERIFY(button->isEnabled());
        QCOMPARE(button->accessibleName(), qtTrId("program.off_air.accessible"));
        QCOMPARE(button->toolTip(), qtTrId("program.off_air.accessible"));
        QVERIFY(button->property("onAirActive").toBool());
        QCOMPARE(button->accessibleDescription(), QStringLiteral("Currently ON AIR"));
        // Without toggle mode there is nothing for the button to do here: a clip is ON AIR and
        // none has been chosen to follow it.
        f.panel->setOnAirToggleMode(false);
        QVERIFY(!button->isEnabled());
        f.model->clearOnAirItem();
        QVERIFY(!button->property("onAirActive").toBool());
    }

    // LOADING is drawn, and the 80 ms timer repaints the list for its animation, only while a
    // thumbnail request waits; with a renderer that never answers the rows show the placeholder
    // and the list is left alone.
    void loadingRepaintsOnlyWhileARequestWaits_data()
    {
        QTest::addColumn<bool>("pending");
        QTest::newRow("renderer that never answers") << false;
        QTest::newRow("request waiting, then answered") << true;
    }

    void loadingRepaintsOnlyWhileARequestWaits()
    {
        QFETCH(bool, pending);
        Fixture f;
        if (!pending) {
            f.panel->thumbnails()->setMediaThumbnailer(new SilentThumbnailer);  // deletes the fake
            // The store has just deleted the fake, so the pointer is cleared with it.
            f.fake = nullptr;
        }
        // Read before the panel is shown: the flag depends on whether a request is waiting, not on
        // painting.
        for (quint64 id = 1; id <= 3; ++id)
            QCOMPARE(f.role(id, ThumbnailLoadingRole).toBool(), pending);
        f.panel->resize(900, 700);
        f.panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.panel.get()));
        QWidget* viewport = A::list(*f.panel)->viewport();
        PaintCounter paints(viewport);
        if (pending) {
            // The animation keeps going by itself: several timer repaints without any change.
            QTRY_VERIFY_WITH_TIMEOUT(paints.count >= 3, 20000);
            // All three must be answered, because a single waiting request would keep the
            // animation going.
            for (quint64 id = 1; id <= 3; ++id)
                f.fake->answer(id, plovis::test::FakeMediaThumbnailer::videoResult(Qt::darkCyan));
            QVERIFY(!f.role(1, ThumbnailLoadingRole).toBool());
        }
        // Let the paint of the last change and one timer tick after it pass, then nothing more.
        QTest::qWait(400);
        // Drops a request left over from the animation, so that the check at the end sees only
        // what idle rows ask for.
        takeRepaintRequest();
        QTest::qWait(200);
        paints.count = 0;
        QTest::qWait(800);  // ten ticks of the repaint timer
        // Neither a paint nor a new repaint request: the timer finds nothing to animate and leaves
        // the list alone.
        QCOMPARE(paints.count, 0);
        QVERIFY(!takeRepaintRequest());
    }

    // Past the store's limit the rows out of view let their thumbnails go; a row scrolled into
    // view asks again and shows its own thumbnail, and the rows in view never lose theirs.
    void droppedThumbnailComesBackInView()
    {
        QList<PlaylistItem> clips;
        // Forty clips are far more than a panel 400 pixels high can show, so most rows are out of
        // view.
        for (quint64 id = 1; id <= 40; ++id)
            clips.append(testClip(id, 1));
        Fixture f(clips);
        PlaylistThumbnailStore* store = f.panel->thumbnails();
        // Room for four thumbnails of 240 by 136 pixels at 4 bytes each: 4 x 130560 = 522240
        // bytes.
        store->setKeptThumbnailLimitBytes(4 * 240 * 136 * 4);
        f.panel->resize(900, 400);
        f.panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.panel.get()));
        QTRY_VERIFY(A::list(*f.panel)->viewport()->isVisible());
        QTest::qWait(50);  // the clips in view reach the store
        // Answered in rising order, so clip 40 is the latest. Hues run from 8 to 320 and give each
        // clip its own colour.
        for (quint64 id = 1; id <= 40; ++id)
            f.fake->answer(id, plovis::test::FakeMediaThumbnailer::videoResult(QColor::fromHsv(int(id) * 8, 200, 200)));
        QVERIFY(store->hasThumbnail(1));  // in view
        QVERIFY(store->hasThumbnail(40)); // most recent
        // Clip 20 is neither in view nor among the latest, so its thumbnail had to go to stay
        // within the limit.
        QVERIFY(!store->hasThumbnail(20));
        const qint64 placeholderKey = f.role(20, ThumbnailRole).value<QPixmap>().cacheKey();
        // Equal cache keys mean the very same pixmap, so the row shows the placeholder itself and
        // not just a similar picture.
        QCOMPARE(placeholderKey, PlaylistPanelRowRoles::placeholderFor(*f.model->item(20)).cacheKey());
        const int requestsBefore = f.fake->requests.size();

        A::list(*f.panel)->scrollToItem(A::item(*f.panel, 20), QAbstractItemView::PositionAtTop);
        // The new request comes through the event loop after the scrolling, hence the waiting
        // check.
        QTRY_VERIFY(f.fake->pending.contains(20));
        QVERIFY(f.fake->requests.size() > requestsBefore);
        f.fake->answer(20, plovis::test::FakeMediaThumbnailer::videoResult(Qt::magenta));
        QVERIFY(store->hasThumbnail(20));
        QCOMPARE(f.role(20, ThumbnailRole).value<QPixmap>().cacheKey(), store->thumbnail(20).cacheKey());
        // The first answer for clip 20 had hue 160, a green, so magenta in the middle of the
        // picture proves that the new one is shown.
        QCOMPARE(f.role(20, ThumbnailRole).value<QPixmap>().toImage().pixelColor(120, 68), QColor(Qt::magenta));
    }

    void tabRebuildsKeepOnePlus()
    {
        Fixture f;
        A::rebuildTabs(*f.panel);
        A::rebuildTabs(*f.panel);
        PlaylistTabBar* tabs = A::tabs(*f.panel);
        int plus = 0;
        // The "+" tab carries 0 as its data, which is no playlist's number.
        for (int i = 0; i < tabs->count(); ++i)
            plus += tabs->tabData(i).toInt() == 0 ? 1 : 0;
        QCOMPARE(plus, 1);
        QCOMPARE(tabs->tabData(tabs->count() - 1).toInt(), 0);
        // Two playlists and "+", however often the row was rebuilt.
        QCOMPARE(tabs->count(), 3);
    }

private:
    // Installing a translator does not hand it over to the application, so both are members and
    // last as long as the tests run.
    QTranslator english;
    QTranslator japanese_;
    QTemporaryDir settingsDir;
};

// Written out instead of using a ready-made test main because the time zone has to be in the
// environment before the application and the first use of the system zone.
int main(int argc, char** argv)
{
    // The system zone the invalid-zone cases fall back to.
    qputenv("TZ", "Pacific/Auckland");
    QApplication app(argc, argv);
    TestPlaylistPanelTexts test;
    // The number of failed tests becomes the exit code, so 0 means that all passed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_playlistpaneltexts.moc"
