// The registration of every audio element: in-process, once, rank NONE, no plugin, and the
// metadata and property declarations other parts rely on.

#include "support/testmain.h"

#include "gst/audio/audio_elements.h"

#include <gst/gst.h>

#include <QtTest>

// Registers the audio elements inside the test process and checks what a lookup by factory name
// then returns. Qt Test runs initTestCase() first, and the rows depend on it, since gst_init and
// the registration put the factories where the lookup finds them. A row is checked in two steps:
// facts held by the factory itself (rank, plugin, metadata, type name), then the properties, which
// need a created element.
class TestAudioElements : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(!registerAudioElements());  // before gst_init nothing is registered
        gst_init(nullptr, nullptr);
        QVERIFY(registerAudioElements());
        // A repeated call must report success too, so a caller need not know whether the elements
        // were already registered.
        QVERIFY(registerAudioElements());
    }

    void factoriesAreStaticAndReachedOnlyByName_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("typeName");
        QTest::addColumn<QByteArray>("klass");
        QTest::newRow("bridge sink") << QByteArray("plovisaudiosink") << QByteArray("PlovisAudioSink")
                                     << QByteArray("Sink/Audio");
        QTest::newRow("bridge source") << QByteArray("plovisaudiosrc") << QByteArray("PlovisAudioSource")
                                       << QByteArray("Source/Audio");
        QTest::newRow("channel map") << QByteArray("plovischannelmap") << QByteArray("PlovisChannelMap")
                                     << QByteArray("Filter/Converter/Audio");
        QTest::newRow("delay") << QByteArray("plovisaudiodelay") << QByteArray("PlovisAudioDelay")
                               << QByteArray("Filter/Effect/Audio");
        QTest::newRow("limiter") << QByteArray("plovisaudiolimiter") << QByteArray("PlovisAudioLimiter")
                                 << QByteArray("Filter/Effect/Audio");
        QTest::newRow("loudness") << QByteArray("plovisloudness") << QByteArray("PlovisLoudness")
                                  << QByteArray("Filter/Analyzer/Audio");
        QTest::newRow("drift follow") << QByteArray("plovisdriftfollow") << QByteArray("PlovisDriftFollow")
                                      << QByteArray("Filter/Effect/Audio");
    }

    void factoriesAreStaticAndReachedOnlyByName()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, typeName);
        QFETCH(QByteArray, klass);
        GstElementFactory* factory = gst_element_factory_find(name.constData());
        QVERIFY(factory);
        // Autoplugging such as decodebin passes over rank NONE, so such an element enters a
        // pipeline by being named.
        QCOMPARE(gst_plugin_feature_get_rank(GST_PLUGIN_FEATURE(factory)), guint(GST_RANK_NONE));
        // Null means the factory belongs to no plugin.
        QCOMPARE(gst_plugin_feature_get_plugin_name(GST_PLUGIN_FEATURE(factory)), nullptr);
        QCOMPARE(QByteArray(gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_AUTHOR)),
                 QByteArray("Orvane"));
        QCOMPARE(QByteArray(gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS)), klass);
        QCOMPARE(QByteArray(g_type_name(gst_element_factory_get_element_type(factory))), typeName);
        // The new element comes with a floating reference that nothing here sinks; the unref below
        // still releases it.
        GstElement* element = gst_element_factory_create(factory, nullptr);
        QVERIFY(element);
        // Every property states nick and blurb.
        guint count = 0;
        // The array is the caller's to free, but the specs in it belong to the class.
        GParamSpec** properties = g_object_class_list_properties(G_OBJECT_GET_CLASS(element), &count);
        for (guint i = 0; i < count; ++i) {
            // The list includes inherited properties, such as the name from GstObject, whose texts
            // these elements do not set.
            if (properties[i]->owner_type != G_OBJECT_TYPE(element))
                continue;
            QVERIFY(g_param_spec_get_nick(properties[i]) && *g_param_spec_get_nick(properties[i]));
            // The null test must come before the dereference that rejects an empty blurb.
            QVERIFY(g_param_spec_get_blurb(properties[i]) && *g_param_spec_get_blurb(properties[i]));
        }
        g_free(properties);
        gst_object_unref(element);
        gst_object_unref(factory);
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestAudioElements)
#include "tst_audioelements.moc"
