#include "multioutput/ndioutputregistry.h"

#include "app/settingsstore.h"
#include "multioutput/multioutputconfig.h"
#include "support/testmain.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <memory>

Q_DECLARE_METATYPE(NdiOutputRegistry)

namespace {

const QString kKey = QStringLiteral("ndiOutputs/config");
const QStringList kStreamKinds{"networkVideo/compositeEnabled", "networkVideo/fillEnabled", "networkVideo/keyEnabled",
                               "networkVideo/alphaEnabled"};

void store(const QVariantMap& values)
{
    const auto settings = openSettingsFile();
    for (auto it = values.begin(); it != values.end(); ++it)
        settings->setValue(it.key(), it.value());
    settings->sync();
}

QVariant stored(const QString& key)
{
    return openSettingsFile()->value(key);
}

QJsonObject storedJson(const QString& key)
{
    return QJsonDocument::fromJson(stored(key).toByteArray()).object();
}

NdiOutputRegistry registryOf(std::initializer_list<NdiOutputEntry> entries)
{
    NdiOutputRegistry registry;
    registry.entries = entries;
    return registry;
}

QList<bool> streamKinds()
{
    const auto settings = openSettingsFile();
    QList<bool> kinds;
    // Read as the network video runtime reads them: composite on when absent.
    for (const QString& key : kStreamKinds)
        kinds << settings->value(key, key == kStreamKinds.first()).toBool();
    return kinds;
}

} // namespace

class TestNdiOutputRegistry : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<QSignalSpy> changed_;

private slots:
    void init()
    {
        folder_ = std::make_unique<QTemporaryDir>();
        QVERIFY(folder_->isValid());
        qApp->setProperty("plovis.settingsFile", folder_->filePath(QStringLiteral("user.ini")));
        changed_ = std::make_unique<QSignalSpy>(plovis::NdiOutputsNotifier::instance(),
                                                &plovis::NdiOutputsNotifier::changed);
    }

    void firstBuildOnFreshSettings()
    {
        const NdiOutputRegistry registry = loadNdiOutputs();
        const QList<NdiOutputEntry> expected{{"o1", "Orvane-NDI-OUTPUT"},
                                             {"o2", "Orvane-NDI-PREVIEW"},
                                             {"o3", "Orvane Output 2"},
                                             {"o4", "Orvane Output 3"}};
        QCOMPARE(registry.entries, expected);
        QCOMPARE(registry.assigned, (std::array<QString, 4>{}));
        QVERIFY(registry.enabled);

        QCOMPARE(stored(kKey).typeId(), QMetaType::QByteArray);
        QCOMPARE(stored(QStringLiteral("networkVideo/outputEnabled")).toBool(), false);
        QCOMPARE(stored(QStringLiteral("networkVideo/outputName")).toString(), QString());
        QCOMPARE(stored(QStringLiteral("previewOutput/ndiEnabled")).toBool(), false);
        QCOMPARE(stored(QStringLiteral("previewOutput/ndiName")).toString(), QString());
        QCOMPARE(streamKinds(), (QList<bool>{false, false, false, false}));
        QCOMPARE(changed_->count(), 0);
        QCOMPARE(loadNdiOutputs(), registry);
        // The multi-output configuration had nothing to move and is not written.
        QVERIFY(!openSettingsFile()->contains(QStringLiteral("multiOutput/config")));
    }

    void firstBuildSharesNoDestination()
    {
        store({{"networkVideo/outputEnabled", true},
               {"networkVideo/outputName", " Studio "},
               {"previewOutput/ndiEnabled", true},
               {"previewOutput/ndiName", "studio "}});
        const NdiOutputRegistry registry = loadNdiOutputs();
        const QList<NdiOutputEntry> expected{{"o1", "Studio"},
                                             {"o2", "studio 2"},
                                             {"o3", "Orvane Output 2"},
                                             {"o4", "Orvane Output 3"}};
        QCOMPARE(registry.entries, expected);
        QCOMPARE(registry.assigned, (std::array<QString, 4>{"o1", "o2", "", ""}));
        QCOMPARE(stored(QStringLiteral("networkVideo/outputEnabled")).toBool(), true);
        QCOMPARE(stored(QStringLiteral("networkVideo/outputName")).toString(), QStringLiteral("Studio"));
        QCOMPARE(stored(QStringLiteral("previewOutput/ndiName")).toString(), QStringLiteral("studio 2"));
        QCOMPARE(streamKinds(), (QList<bool>{true, false, false, false}));
    }

    void firstBuildUnwantedPreviewReusesTheName()
    {
        store({{"networkVideo/outputEnabled", true},
               {"networkVideo/outputName", "Studio"},
               {"previewOutput/ndiName", "STUDIO"}});
        const NdiOutputRegistry registry = loadNdiOutputs();
        QCOMPARE(registry.entries.size(), 3);
        QCOMPARE(registry.entries.at(0), (NdiOutputEntry{"o1", "Studio"}));
        QCOMPARE(registry.assigned[1], QString());
    }

    void firstBuildMovesOutputSettings()
    {
        const QString keystone = QStringLiteral("0.1000,0.1000,0.9000,0.1000,0.9000,0.9000,0.1000,0.9000");
        const QString other = QStringLiteral("0.0000,0.0000,1.0000,0.1000,1.0000,0.9000,0.0000,1.0000");
        const QJsonObject out2{{"enabled", true}, {"target", 2}, {"screen", "HDMI-1"}, {"ndiName", " Side "}};
        const QJsonObject out3{{"enabled", true}, {"target", 0}, {"screen", "DP-1"}, {"keystone", keystone}};
        const QJsonObject config{{"enabled", true},
                                 {"multiDeckMode", true},
                                 {"aux", QJsonArray{out2, out3}},
                                 {"screenKeystones", QJsonObject{{"HDMI-9", other}}}};
        store({{"multiOutput/config", QJsonDocument(config).toJson(QJsonDocument::Compact)}});

        const NdiOutputRegistry registry = loadNdiOutputs();
        QCOMPARE(registry.entries.at(2), (NdiOutputEntry{"o3", "Side"}));
        QCOMPARE(registry.entries.at(3), (NdiOutputEntry{"o4", "Orvane Output 3"}));
        QCOMPARE(registry.assigned, (std::array<QString, 4>{"", "", "o3", ""}));

        QCOMPARE(stored(QStringLiteral("multiOutput/config")).typeId(), QMetaType::QByteArray);
        const QJsonObject moved = storedJson(QStringLiteral("multiOutput/config"));
        QCOMPARE(moved.value(QLatin1String("multiDeckMode")), QJsonValue(true));
        const QJsonArray aux = moved.value(QLatin1String("aux")).toArray();
        QCOMPARE(aux.at(0).toObject().value(QLatin1String("target")), QJsonValue(0));
        QCOMPARE(aux.at(0).toObject().value(QLatin1String("screen")).toString(), QStringLiteral("*none*"));
        QCOMPARE(aux.at(1).toObject().value(QLatin1String("keystone")).toString(), QString());
        QCOMPARE(moved.value(QLatin1String("screenKeystones")).toObject(),
                 (QJsonObject{{"HDMI-9", other}, {"DP-1", keystone}}));

        const MultiOutputConfig loaded = loadMultiOutputConfig();
        QCOMPARE(loaded.aux[0].screen, QStringLiteral("*none*"));
        QVERIFY(isIdentityKeystone(loaded.aux[1].keystone));
        QCOMPARE(formatKeystoneCorners(loaded.screenKeystones.value(QStringLiteral("DP-1"))), keystone);
    }

    void firstBuildKeepsAScreensKeystone()
    {
        const QString keystone = QStringLiteral("0.1000,0.1000,0.9000,0.1000,0.9000,0.9000,0.1000,0.9000");
        const QString existing = QStringLiteral("0.0000,0.0000,1.0000,0.1000,1.0000,0.9000,0.0000,1.0000");
        const QJsonObject out2{{"screen", "DP-1"}, {"keystone", keystone}};
        const QJsonObject out3{{"screen", "*none*"}, {"keystone", keystone}, {"target", 2},
                               {"ndiName", "orvane-ndi-output"}};
        store({{"networkVideo/outputEnabled", true},
               {"multiOutput/config",
                QJsonDocument(QJsonObject{{"aux", QJsonArray{out2, out3}},
                                          {"screenKeystones", QJsonObject{{"DP-1", existing}}}})
                    .toJson(QJsonDocument::Compact)}});
        const NdiOutputRegistry registry = loadNdiOutputs();
        // OUT3 wants the ON AIR destination's name, which ON AIR holds: it gets its own.
        QCOMPARE(registry.entries.at(2), (NdiOutputEntry{"o3", "Orvane Output 2"}));
        QCOMPARE(registry.entries.at(3), (NdiOutputEntry{"o4", "orvane-ndi-output 2"}));
        QCOMPARE(registry.assigned, (std::array<QString, 4>{"o1", "", "", "o4"}));
        const QJsonObject moved = storedJson(QStringLiteral("multiOutput/config"));
        QCOMPARE(moved.value(QLatin1String("screenKeystones")).toObject(), (QJsonObject{{"DP-1", existing}}));
        const QJsonArray aux = moved.value(QLatin1String("aux")).toArray();
        QCOMPARE(aux.at(0).toObject().value(QLatin1String("keystone")).toString(), QString());
        // The NDI-only output keeps its keystone text: it was never tied to a screen.
        QCOMPARE(aux.at(1).toObject().value(QLatin1String("keystone")).toString(), keystone);
    }

    void damagedValueIsNotRebuilt_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("not json") << QVariant(QByteArray("{\"entries\": ["));
        QTest::newRow("empty") << QVariant(QByteArray());
        QTest::newRow("array") << QVariant(QByteArray("[]"));
    }

    void damagedValueIsNotRebuilt()
    {
        QFETCH(QVariant, value);
        store({{kKey, value}});
        const NdiOutputRegistry registry = loadNdiOutputs();
        QCOMPARE(registry, NdiOutputRegistry{});
        QVERIFY(registry.enabled);
        QCOMPARE(stored(kKey), value);
        QVERIFY(!openSettingsFile()->contains(QStringLiteral("networkVideo/outputEnabled")));
    }

    void loadDropsInvalidEntries()
    {
        const QJsonArray entries{QJsonObject{{"id", "o1"}, {"name", " Main "}},
                                 QJsonObject{{"id", ""}, {"name", "No id"}},
                                 QJsonObject{{"id", "o2"}, {"name", "   "}},
                                 QJsonObject{{"id", "o3"}},
                                 QJsonObject{{"id", "o1"}, {"name", "Repeated id"}},
                                 QJsonObject{{"id", "o4"}, {"name", "MAIN"}},
                                 QJsonObject{{"id", " o5"}, {"name", "Spaced id"}},
                                 QJsonObject{{"id", 6}, {"name", "Numeric id"}},
                                 QJsonValue("not an object"),
                                 QJsonObject{{"id", "o7"}, {"name", "Side"}}};
        const QJsonObject assigned{{"onAir", "o7"}, {"preview", "o4"}, {"out2", "o7"}, {"out3", " o5"}};
        const QJsonObject root{{"version", 1}, {"entries", entries}, {"assigned", assigned}};
        store({{kKey, QJsonDocument(root).toJson(QJsonDocument::Compact)}});

        const NdiOutputRegistry registry = loadNdiOutputs();
        const QList<NdiOutputEntry> expected{{"o1", "Main"}, {" o5", "Spaced id"}, {"o7", "Side"}};
        QCOMPARE(registry.entries, expected);
        QCOMPARE(registry.assigned, (std::array<QString, 4>{"", "", "o7", " o5"}));
        QVERIFY(registry.enabled);
    }

    // Thousands of destinations are read whenever a window or a settings page shows them; the
    // repeated ids and names are found without going through the entries read before.
    void loadOfManyEntriesLooksNoEntryUpTwice_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("repeated");
        QTest::newRow("distinct") << 3000 << false;
        QTest::newRow("each repeated by id and by name in other letters") << 3000 << true;
    }

    void loadOfManyEntriesLooksNoEntryUpTwice()
    {
        QFETCH(int, count);
        QFETCH(bool, repeated);
        QJsonArray entries;
        QList<NdiOutputEntry> expected;
        for (int i = 1; i <= count; ++i) {
            const QString id = QStringLiteral("o%1").arg(i);
            const QString name = QStringLiteral("Studio Ä %1").arg(i);
            entries.append(QJsonObject{{"id", id}, {"name", name}});
            expected.append({id, name});
            if (repeated) {
                entries.append(QJsonObject{{"id", id}, {"name", QStringLiteral("Other %1").arg(i)}});
                entries.append(QJsonObject{{"id", QStringLiteral("x%1").arg(i)}, {"name", name.toUpper()}});
            }
        }
        const QString last = QStringLiteral("o%1").arg(count);
        const QJsonObject assigned{{"onAir", "o1"}, {"preview", last}, {"out2", "x1"}, {"out3", ""}};
        store({{kKey, QJsonDocument(QJsonObject{{"entries", entries}, {"assigned", assigned}})
                          .toJson(QJsonDocument::Compact)}});

        const qint64 before = ndiOutputEntriesScanned();
        const NdiOutputRegistry registry = loadNdiOutputs();
        const qint64 scanned = ndiOutputEntriesScanned() - before;

        QCOMPARE(registry.entries, expected);
        QCOMPARE(registry.assigned, (std::array<QString, 4>{"o1", last, "", ""}));
        // Only the assignments go through the list, each once.
        QVERIFY2(scanned <= qint64(NdiOutputRegistry::kSourceCount) * count, qPrintable(QString::number(scanned)));
    }

    void valueStoredAsStringReadsTheSame()
    {
        store({{kKey, QStringLiteral("{\"entries\":[{\"id\":\"o1\",\"name\":\"出力\"}],"
                                     "\"assigned\":{\"out3\":\"o1\"},\"enabled\":false}")}});
        const NdiOutputRegistry registry = loadNdiOutputs();
        QCOMPARE(registry.entries, (QList<NdiOutputEntry>{{"o1", "出力"}}));
        QCOMPARE(registry.assigned[3], QStringLiteral("o1"));
        QVERIFY(!registry.enabled);
    }

    void jsonForm()
    {
        NdiOutputRegistry registry = registryOf({{"o1", "Main"}, {"o2", "Side"}});
        registry.assign(3, QStringLiteral("o2"));
        registry.enabled = false;
        saveNdiOutputs(registry);
        const QByteArray raw = stored(kKey).toByteArray();
        QVERIFY(!raw.contains('\n'));
        const QJsonObject root = QJsonDocument::fromJson(raw).object();
        QCOMPARE(root.value(QLatin1String("version")), QJsonValue(1));
        QCOMPARE(root.value(QLatin1String("enabled")), QJsonValue(false));
        QCOMPARE(root.value(QLatin1String("assigned")).toObject(),
                 (QJsonObject{{"onAir", ""}, {"preview", ""}, {"out2", ""}, {"out3", "o2"}}));
        QCOMPARE(root.value(QLatin1String("entries")).toArray(),
                 (QJsonArray{QJsonObject{{"id", "o1"}, {"name", "Main"}}, QJsonObject{{"id", "o2"}, {"name", "Side"}}}));
        QCOMPARE(loadNdiOutputs(), registry);
    }

    void saveNotifiesAndWriteDoesNot()
    {
        const NdiOutputRegistry registry = registryOf({{"o1", "Main"}});
        {
            const auto settings = openSettingsFile();
            writeNdiOutputs(*settings, registry);
        }
        QCOMPARE(changed_->count(), 0);
        QCOMPARE(loadNdiOutputs(), registry);
        saveNdiOutputs(registry);
        QCOMPARE(changed_->count(), 1);
    }

    void nextId_data()
    {
        QTest::addColumn<NdiOutputRegistry>("registry");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << NdiOutputRegistry{} << QStringLiteral("o1");
        QTest::newRow("mixed") << registryOf({{"o1", "a"}, {"o7", "b"}, {"x9", "c"}, {"oops", "d"}})
                               << QStringLiteral("o8");
        QTest::newRow("upper case O") << registryOf({{"O5", "a"}}) << QStringLiteral("o1");
        QTest::newRow("negative") << registryOf({{"o-4", "a"}}) << QStringLiteral("o1");
        QTest::newRow("gap kept") << registryOf({{"o3", "a"}}) << QStringLiteral("o4");
        QTest::newRow("largest number") << registryOf({{"o9223372036854775807", "a"}})
                                        << QStringLiteral("o9223372036854775808");
    }

    void nextId()
    {
        QFETCH(NdiOutputRegistry, registry);
        QFETCH(QString, expected);
        QCOMPARE(registry.nextId(), expected);
    }

    void uniqueName_data()
    {
        QTest::addColumn<NdiOutputRegistry>("registry");
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free") << registryOf({{"o1", "Main"}}) << QStringLiteral(" Side ") << QStringLiteral("Side");
        QTest::newRow("blank") << NdiOutputRegistry{} << QStringLiteral("  ") << QStringLiteral("Orvane-NDI");
        QTest::newRow("blank, base taken") << registryOf({{"o1", "orvane-ndi"}}) << QString()
                                           << QStringLiteral("Orvane-NDI 2");
        QTest::newRow("taken twice") << registryOf({{"o1", "Main"}, {"o2", "MAIN 2"}}) << QStringLiteral("main")
                                     << QStringLiteral("main 3");
        QTest::newRow("percent sign") << registryOf({{"o1", "A%1"}}) << QStringLiteral("A%1")
                                      << QStringLiteral("A%1 2");
    }

    void uniqueName()
    {
        QFETCH(NdiOutputRegistry, registry);
        QFETCH(QString, wanted);
        QFETCH(QString, expected);
        QCOMPARE(uniqueNdiOutputName(registry, wanted), expected);
    }

    void operations()
    {
        NdiOutputRegistry registry;
        QCOMPARE(registry.addOutput(QStringLiteral("Main")), QStringLiteral("o1"));
        QCOMPARE(registry.addOutput(QStringLiteral("Side")), QStringLiteral("o2"));
        QCOMPARE(registry.idForName(QStringLiteral("SIDE")), QStringLiteral("o2"));
        QCOMPARE(registry.idForName(QStringLiteral(" Side")), QString());
        QVERIFY(!registry.findById(QString()));
        QCOMPARE(registry.findById(QStringLiteral("o2"))->name, QStringLiteral("Side"));
        QVERIFY(!registry.findById(QStringLiteral("O2")));

        registry.assign(0, QStringLiteral("o1"));
        registry.assign(2, QStringLiteral("o1"));
        QCOMPARE(registry.assigned, (std::array<QString, 4>{"", "", "o1", ""}));
        registry.assign(2, QStringLiteral("o9"));
        QCOMPARE(registry.assigned[2], QString());
        registry.assign(1, QStringLiteral("o2"));
        registry.assign(3, QStringLiteral("o1"));
        QCOMPARE(registry.assignedName(1), QStringLiteral("Side"));
        QCOMPARE(registry.effectiveAssignedName(3), QStringLiteral("Main"));
        registry.assign(4, QStringLiteral("o2"));
        registry.assign(-1, QStringLiteral("o2"));
        QCOMPARE(registry.assigned, (std::array<QString, 4>{"", "o2", "", "o1"}));
        QCOMPARE(registry.assignedName(4), QString());

        registry.enabled = false;
        for (int source = 0; source < NdiOutputRegistry::kSourceCount; ++source)
            QCOMPARE(registry.effectiveAssignedName(source), QString());
        QCOMPARE(registry.assignedName(1), QStringLiteral("Side"));

        registry.removeOutput(QStringLiteral("o1"));
        QCOMPARE(registry.entries, (QList<NdiOutputEntry>{{"o2", "Side"}}));
        QCOMPARE(registry.assigned, (std::array<QString, 4>{"", "o2", "", ""}));
        QCOMPARE(registry.addOutput(QStringLiteral("Third")), QStringLiteral("o3"));
    }

    void disabledRegistryMirrorsNamesButNotSending()
    {
        NdiOutputRegistry registry = registryOf({{"o1", "Main"}, {"o2", "Preview"}});
        registry.assign(0, QStringLiteral("o1"));
        registry.assign(1, QStringLiteral("o2"));
        registry.enabled = false;
        saveNdiOutputs(registry);
        QCOMPARE(stored(QStringLiteral("networkVideo/outputEnabled")).toBool(), false);
        QCOMPARE(stored(QStringLiteral("networkVideo/outputName")).toString(), QStringLiteral("Main"));
        QCOMPARE(stored(QStringLiteral("previewOutput/ndiEnabled")).toBool(), false);
        QCOMPARE(stored(QStringLiteral("previewOutput/ndiName")).toString(), QStringLiteral("Preview"));
        // ON AIR still has a destination: the stream kinds fall back to composite only.
        QCOMPARE(streamKinds(), (QList<bool>{true, false, false, false}));

        registry.enabled = true;
        saveNdiOutputs(registry);
        QCOMPARE(stored(QStringLiteral("networkVideo/outputEnabled")).toBool(), true);
        QCOMPARE(stored(QStringLiteral("previewOutput/ndiEnabled")).toBool(), true);
    }

    void streamKindsFollowTheOnAirDestination()
    {
        NdiOutputRegistry registry = registryOf({{"o1", "Main"}});
        store({{"networkVideo/compositeEnabled", false}, {"networkVideo/fillEnabled", true},
               {"networkVideo/keyEnabled", true}});
        registry.assign(0, QStringLiteral("o1"));
        saveNdiOutputs(registry);
        QCOMPARE(streamKinds(), (QList<bool>{false, true, true, false}));

        registry.removeOutput(QStringLiteral("o1"));
        saveNdiOutputs(registry);
        QCOMPARE(streamKinds(), (QList<bool>{false, false, false, false}));

        registry.assign(0, registry.addOutput(QStringLiteral("Main")));
        saveNdiOutputs(registry);
        QCOMPARE(streamKinds(), (QList<bool>{true, false, false, false}));
    }

    void compositeDefaultsOn()
    {
        // No stream kind stored: composite reads as on and is left alone.
        NdiOutputRegistry registry = registryOf({{"o1", "Main"}});
        registry.assign(0, QStringLiteral("o1"));
        saveNdiOutputs(registry);
        QVERIFY(!openSettingsFile()->contains(QStringLiteral("networkVideo/compositeEnabled")));
    }

    void legacyKeys_data()
    {
        QTest::addColumn<NdiOutputRegistry>("registry");
        QTest::addColumn<bool>("keyEnabled");
        QTest::addColumn<QString>("keyName");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<NdiOutputRegistry>("expected");

        NdiOutputRegistry sending = registryOf({{"o1", "Main"}, {"o2", "Other"}});
        sending.assign(0, QStringLiteral("o1"));
        NdiOutputRegistry idle = sending;
        idle.assign(0, QString());
        NdiOutputRegistry off = sending;
        off.enabled = false;

        QTest::newRow("agree, sending") << sending << true << QStringLiteral(" Main ") << false << sending;
        QTest::newRow("agree, idle") << idle << false << QStringLiteral("Main") << false << idle;
        QTest::newRow("agree, switched off") << off << false << QStringLiteral("Main") << false << off;

        NdiOutputRegistry other = sending;
        other.assign(0, QStringLiteral("o2"));
        QTest::newRow("other destination") << sending << true << QStringLiteral("Other") << true << other;

        NdiOutputRegistry added = sending;
        added.assign(0, added.addOutput(QStringLiteral("New")));
        QTest::newRow("new name") << sending << true << QStringLiteral("New") << true << added;

        NdiOutputRegistry defaultName = idle;
        defaultName.assign(0, defaultName.addOutput(QStringLiteral("Orvane-NDI-OUTPUT")));
        QTest::newRow("empty name") << idle << true << QString() << true << defaultName;

        QTest::newRow("switched on") << off << true << QStringLiteral("Main") << true << sending;
        QTest::newRow("disabled") << sending << false << QStringLiteral("Main") << true << idle;
    }

    void legacyKeys()
    {
        QFETCH(NdiOutputRegistry, registry);
        QFETCH(bool, keyEnabled);
        QFETCH(QString, keyName);
        QFETCH(bool, saved);
        QFETCH(NdiOutputRegistry, expected);
        saveNdiOutputs(registry);
        // A settings import replaces the legacy keys only.
        store({{"networkVideo/outputEnabled", keyEnabled}, {"networkVideo/outputName", keyName}});
        changed_->clear();

        applyLegacyNetworkVideoKeysToNdiRegistry();
        QCOMPARE(changed_->count(), saved ? 1 : 0);
        QCOMPARE(loadNdiOutputs(), expected);
    }

    void sourceTitles_data()
    {
        QTest::addColumn<QString>("translations");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("en") << QStringLiteral(":/i18n/plovis_en.qm")
                            << QStringList{"ON AIR (OUT 1)", "Preview Output", "Output 2", "Output 3"};
        QTest::newRow("ja") << QStringLiteral(":/i18n/plovis_ja.qm")
                            << QStringList{"ON AIR（OUT 1）", "プレビュー出力", "出力 2", "出力 3"};
    }

    void sourceTitles()
    {
        QFETCH(QString, translations);
        QFETCH(QStringList, titles);
        QTranslator translator;
        QVERIFY(translator.load(translations));
        QCoreApplication::installTranslator(&translator);
        for (int source = 0; source < NdiOutputRegistry::kSourceCount; ++source)
            QCOMPARE(ndiSourceTitle(source), titles.at(source));
        QCOMPARE(ndiSourceTitle(-1), QString());
        QCOMPARE(ndiSourceTitle(4), QString());
        QCoreApplication::removeTranslator(&translator);
    }

    void notifierIsOneInstance()
    {
        QCOMPARE(plovis::NdiOutputsNotifier::instance(), plovis::NdiOutputsNotifier::instance());
        QVERIFY(!plovis::NdiOutputsNotifier::instance()->parent());
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestNdiOutputRegistry)

#include "tst_ndioutputregistry.moc"
