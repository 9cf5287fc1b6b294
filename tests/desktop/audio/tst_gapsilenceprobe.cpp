// The gap-silencing probe: a GAP buffer leaves it zeroed and unflagged; others pass untouched.

#include "audio/gapsilenceprobe.h"

#include "support/mediagenerator.h"
#include "support/testmain.h"

#include <QtTest>

namespace {

GstBuffer* filledBuffer(bool gap)
{
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, 64, nullptr);
    gst_buffer_memset(buffer, 0, 0x5a, 64);
    if (gap)
        GST_BUFFER_FLAG_SET(buffer, GST_BUFFER_FLAG_GAP);
    return buffer;
}

bool allBytes(GstBuffer* buffer, guint8 value)
{
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ))
        return false;
    bool same = true;
    for (gsize i = 0; i < map.size; ++i)
        same = same && map.data[i] == value;
    gst_buffer_unmap(buffer, &map);
    return same;
}

GstBuffer* probe(GstBuffer* buffer)
{
    GstPadProbeInfo info{};
    info.type = GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_PUSH);
    info.data = buffer;
    if (silenceGapBuffer(nullptr, &info, nullptr) != GST_PAD_PROBE_OK)
        return nullptr;
    return GST_PAD_PROBE_INFO_BUFFER(&info);
}

} // namespace

class TestGapSilenceProbe : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { plovis::test::ensureGStreamer(); }

    void gapBufferBecomesSilence()
    {
        GstBuffer* buffer = probe(filledBuffer(true));
        QVERIFY(buffer);
        QVERIFY(!GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_GAP));
        QVERIFY(allBytes(buffer, 0));
        gst_buffer_unref(buffer);
    }

    void sharedGapBufferIsCopiedNotChanged()
    {
        GstBuffer* original = filledBuffer(true);
        gst_buffer_ref(original);  // someone else still reads it
        GstBuffer* buffer = probe(original);
        QVERIFY(buffer != original);
        QVERIFY(allBytes(buffer, 0));
        QVERIFY(allBytes(original, 0x5a));
        QVERIFY(GST_BUFFER_FLAG_IS_SET(original, GST_BUFFER_FLAG_GAP));
        gst_buffer_unref(buffer);
        gst_buffer_unref(original);
    }

    void otherBuffersPassUntouched()
    {
        GstBuffer* original = filledBuffer(false);
        GstBuffer* buffer = probe(original);
        QCOMPARE(buffer, original);
        QVERIFY(allBytes(buffer, 0x5a));
        gst_buffer_unref(buffer);
    }

    void installingOnAMissingElementDoesNothing()
    {
        GstElement* bin = gst_bin_new("bin");
        installBufferProbe(bin, "nothing-here");
        installBufferProbe(nullptr, "x");
        GstElement* sink = gst_element_factory_make("fakesink", "sink");
        gst_bin_add(GST_BIN(bin), sink);
        installBufferProbe(bin, "sink");
        gst_object_unref(bin);
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestGapSilenceProbe)
#include "tst_gapsilenceprobe.moc"
