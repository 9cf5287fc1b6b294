#pragma once

// The supported Stream Deck hardware: which USB products are Stream Decks and, per family, the
// panel's geometry and the shape of its HID reports and key images. Constant tables, read from
// any thread (the enumeration thread, each device's writer thread and the GUI thread) without
// locking; callers keep references to rows, never changed copies.

#include <QList>
#include <QSize>
#include <QtGlobal>

#include <optional>

inline constexpr quint16 kStreamDeckVendorId = 0x0FD9;

enum class StreamDeckImageFormat : int { Bmp = 0, Jpeg = 1 };

// One USB product.
struct StreamDeckModel
{
    quint16 productId = 0;
    qint32 family = 0;      // a number of streamDeckFamily
    const char* name = "";  // Latin-1
};

// One family of panels. Keys are numbered from 0 row by row from the top left: key i sits in
// row i / columns, column i % columns.
struct StreamDeckFamily
{
    qint32 number;
    const char* id;   // the key of the family's layout in "streamDeck/control"
    const char* name; // display name
    qint32 protocolGeneration; // 0: the mini's older report layouts; 1: every other family
    qint32 keyCount;
    qint32 columns;
    qint32 rows;
    qint32 keyImageSize; // square edge in pixels
    StreamDeckImageFormat imageFormat;
    bool mirrorHorizontal; // after rotation
    bool mirrorVertical;   // after rotation
    qint32 rotation;       // degrees counter-clockwise, as displayed
    qint32 outputReportLength;  // bytes of every image output report, report id included
    qint32 imageHeaderLength;   // header bytes of a key image output report
    qint32 featureReportLength; // bytes of the reset and brightness reports, report id included
    qint32 keyStateOffset;      // input report byte of key 0
    qint32 inputReportLength;   // descriptive only
    qint32 touchKeyCount;       // touch key states follow the key states
    qint32 dialCount;
    QSize lcdSize;    // the extra display; invalid (-1 x -1) where there is none
    bool lcdMirrored; // display images are mirrored both ways before encoding
};

// The 13 supported products, built on first use (thread-safe) and kept until exit.
const QList<StreamDeckModel>& streamDeckModelTable();
// A copy of the first row with the product id; none unless the vendor is kStreamDeckVendorId.
std::optional<StreamDeckModel> findStreamDeckModel(quint16 vendorId, quint16 productId);
// The row of a family number; a number no row has gives the first row (mini).
const StreamDeckFamily& streamDeckFamily(int number);
// The family number of an id, compared exactly ("mini", "neo", "mk2", "xl", "plus").
std::optional<int> streamDeckFamilyById(const QString& id);
// 0, 1, 2, 3, 4: the order the settings page offers the families in.
const QList<int>& allStreamDeckFamilies();
