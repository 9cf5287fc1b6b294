#pragma once

// One style sheet for message boxes and small dialogs, with font and control sizes scaled to
// the UI scale. Callers apply it after building the dialog and before showing it. GUI thread.

class QWidget;

// Replaces the widget's style sheet; nothing for a null widget. Labels whose dynamic property
// "largeDialogHeading" or "largeDialogNote" is true get the heading or note size.
void applyDialogStyleSheet(QWidget* widget);
