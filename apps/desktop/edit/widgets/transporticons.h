#pragma once

// The painted icons of the EDIT transport row and frame step buttons, and the helpers that add
// buttons to a row. The icons are drawn from a small shape table, so they stay crisp at every
// UI scale. GUI thread only (fonts and pixmaps).

#include <QIcon>
#include <QSize>

class QBoxLayout;
class QColor;
class QPainter;
class QPushButton;
class QString;

// The glyph numbers, in the order of the EDIT transport row; 8 and 9 are the frame steps.
enum TransportGlyph : int {
    JumpToStart = 0,
    JumpToIn = 1,
    Rewind = 2,
    Pause = 3,
    Play = 4,
    Forward = 5,
    JumpToOut = 6,
    JumpToEnd = 7,
    FrameBack = 8,
    FrameForward = 9,
};

// Draws the glyph in logical units (a box 16 high, 16 or 30 wide, y down) with the colour:
// filled triangles and bars, labels in bold 10 px. Any other glyph value draws nothing.
void drawTransportGlyph(QPainter& painter, int glyph, const QColor& colour);

// The logical box of the glyph: 30 x 16 for the labelled glyphs (1, 6, 8, 9), otherwise 16 x 16.
QSize transportIconSize(int glyph);

// Normal, Active and Disabled pixmaps of the glyph (state Off), drawn at 4 times the logical
// size with device pixel ratio 4.
QIcon transportIcon(int glyph);

// A new push button with the text, added to the layout with stretch 0 and no alignment. The
// layout's widget becomes its parent once the layout is installed.
QPushButton* addPushButton(QBoxLayout* layout, const QString& text);

// A text-less button in the layout showing the glyph, its icon size scaled by the UI scale.
QPushButton* createTransportButton(QBoxLayout* layout, int glyph);
