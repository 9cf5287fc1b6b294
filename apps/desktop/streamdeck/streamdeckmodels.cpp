/*
 * Holds the product and family tables and the lookups over them. A USB product id leads to a model
 * row, that row's family number to a family row, and the family row's sizes, offsets and flags
 * steer image encoding and report layout. Lookups scan from the top and take the first match.
 */
#include "streamdeck/streamdeckmodels.h"

#include <QString>

#include <iterator>

namespace {

// clang-format off
constexpr StreamDeckFamily kFamilies[] = {
    // number id      name                protoGen keys cols rows image format                        mirH   mirV   rot out   hdr feat off in  touch dials lcd                lcdMirrored
    {0, "mini", "Stream Deck Mini", 0, 6,  3, 2, 80,  StreamDeckImageFormat::Bmp,  false, true,  90, 1024, 16, 17, 1, 7,  0, 0, QSize(-1, -1),  false},
    {1, "neo",  "Stream Deck Neo",  1, 8,  4, 2, 96,  StreamDeckImageFormat::Jpeg, true,  true,  0,  1024, 8,  32, 4, 14, 2, 0, QSize(248, 58), true},
    {2, "mk2",  "Stream Deck MK.2", 1, 15, 5, 3, 72,  StreamDeckImageFormat::Jpeg, true,  true,  0,  1024, 8,  32, 4, 19, 0, 0, QSize(-1, -1),  false},
    {3, "xl",   "Stream Deck XL",   1, 32, 8, 4, 96,  StreamDeckImageFormat::Jpeg, true,  true,  0,  1024, 8,  32, 4, 36, 0, 0, QSize(-1, -1),  false},
    {4, "plus", "Stream Deck +",    1, 8,  4, 2, 120, StreamDeckImageFormat::Jpeg, false, false, 0,  1024, 8,  32, 4, 14, 0, 4, QSize(800, 100), false},
};
// clang-format on

} // namespace

const QList<StreamDeckModel>& streamDeckModelTable()
{
    // The second value of each row must be a number found in kFamilies; any other would silently
    // be served as the mini.
    static const QList<StreamDeckModel> table = {
        {0x0063, 0, "Stream Deck Mini"},
        {0x0090, 0, "Stream Deck Mini MK.2"},
        {0x00B3, 0, "Stream Deck Mini (Discord)"},
        {0x00B8, 0, "Stream Deck Mini MK.2 Module"},
        {0x009A, 1, "Stream Deck Neo"},
        {0x006D, 2, "Stream Deck Original v2"},
        {0x0080, 2, "Stream Deck MK.2"},
        {0x00A5, 2, "Stream Deck MK.2 (Scissor)"},
        {0x00B9, 2, "Stream Deck MK.2 v2 / Module"},
        {0x006C, 3, "Stream Deck XL"},
        {0x008F, 3, "Stream Deck XL v2"},
        {0x00BA, 3, "Stream Deck XL v2 Module"},
        {0x0084, 4, "Stream Deck +"},
    };
    return table;
}

std::optional<StreamDeckModel> findStreamDeckModel(quint16 vendorId, quint16 productId)
{
    // Product ids are unique only within one vendor, so the vendor is tested first.
    if (vendorId != kStreamDeckVendorId)
        return std::nullopt;
    for (const StreamDeckModel& model : streamDeckModelTable()) {
        if (model.productId == productId)
            return model;
    }
    return std::nullopt;
}

const StreamDeckFamily& streamDeckFamily(int number)
{
    for (const StreamDeckFamily& family : kFamilies) {
        if (family.number == number)
            return family;
    }
    // Gives every caller a reference that lasts as long as the program, even for an unknown number
    // such as 7.
    return kFamilies[0];
}

std::optional<int> streamDeckFamilyById(const QString& id)
{
    for (const StreamDeckFamily& family : kFamilies) {
        if (id == QLatin1String(family.id))
            return family.number;
    }
    return std::nullopt;
}

const QList<int>& allStreamDeckFamilies()
{
    // Collected from kFamilies, so a new row appears here without a second list to keep in step;
    // the order is that of the rows.
    static const QList<int> families = [] {
        QList<int> numbers;
        for (const StreamDeckFamily& family : kFamilies)
            numbers.append(family.number);
        return numbers;
    }();
    return families;
}
