#pragma once

// Every picture a panel shows: key tiles, the neo's info display and the plus's touch strip,
// drawn from a key's action id and a snapshot of the program's state. Pure functions: the same
// inputs give a pixel-identical Format_RGB32 image, which lets the caller send only changed
// images. GUI thread (the font metrics cache is per thread).

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

class QPainter;
class QRectF;

namespace plovis::streamDeck {

// The state a tile shows; the default record is what a panel shows without a state source.
struct DeckState
{
    bool onAir = false;
    bool onAirPlaying = false;
    bool ftbActive = false;
    bool itemMuted = false;
    bool standbyReady = false;
    QString onAirName;
    QString standbyName;
    qint64 remainingMs = -1; // -1 while nothing is ON AIR
    int itemVolume = 0;      // tenths of a dB, -960 = off
    int masterVolume = 0;
    int editVolume = 0;

    bool operator==(const DeckState&) const = default;
};

struct DeckPageInfo
{
    int pageIndex = 0; // from 0
    int pageCount = 1;

    bool operator==(const DeckPageInfo&) const = default;
};

enum class KeyTileIcon : int {
    NoIcon = 0,
    PlayIcon = 1,
    PauseIcon = 2,
    UpArrow = 3,
    DownArrow = 4,
    LeftArrow = 5,
    RightArrow = 6,
};

struct KeyTileLabel
{
    QString label;
    QString caption;
};

struct KeyTileStyle
{
    QString caption;
    QString label;
    QString detail;
    QColor background = QColor(37, 41, 48);
    QColor foreground = QColor(255, 255, 255);
    QColor border = QColor(0, 0, 0, 0); // fully transparent: no frame
    KeyTileIcon icon = KeyTileIcon::NoIcon;
    bool dimmed = false;
    bool wrapDetail = false;
};

struct FittedLabel
{
    QFont font;
    QStringList lines; // one or two
};

QImage renderKeyTile(const QString& actionId, const DeckState& state, const DeckPageInfo& page, int size);
QImage renderInfoLcd(const DeckState& state, const QSize& size);
QImage renderTouchStrip(const QStringList& dialIds, const DeckState& state, const QSize& size);
KeyTileStyle keyTileStyle(const QString& actionId, const DeckState& state, const DeckPageInfo& page);
// The 20 fixed labels, built once.
const QHash<QString, KeyTileLabel>& keyTileLabelTable();
QString streamDeckActionText(const QString& actionId);
// "--:--" below 0; "mm:ss" below an hour, "h:mm:ss" from it; a started second counts as full.
QString formatDeckTime(qint64 ms);
// "-inf dB" below -959, else "-12.5 dB".
QString formatDeckLevel(int tenthsDb);
QFont deckFont(int pixelSize, bool bold);
FittedLabel fitKeyLabelFont(const QString& text, int maxWidth, int largestPixelSize, int smallestPixelSize);
void drawKeyTileIcon(QPainter& painter, KeyTileIcon icon, const QRectF& rect, const QColor& color);

} // namespace plovis::streamDeck
