#pragma once

// A one-line label that its layout may not squeeze below its whole text: the controller window's
// scaling then shrinks the window's scale instead of cutting the text. GUI thread.

class QLabel;

namespace plovis {

// Sets the label's minimum width to what its current text needs in its polished font (style
// sheet included), margins and indent added; call again after each change of the text.
void keepLabelTextWhole(QLabel* label);

} // namespace plovis
