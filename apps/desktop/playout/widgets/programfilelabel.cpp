/*
 * Shows the current file's name, or an error that takes precedence over it. The four setters
 * change the stored name, path and error, then call refresh(), which derives text, tooltip,
 * accessible name and the fault property from them.
 */
#include "playout/widgets/programfilelabel.h"

#include "app/widgets/uimetrics.h"
#include "edit/widgets/panelstyle.h"
#include "playout/widgets/programpanel_p.h"

using namespace programpanel_detail;

ProgramFileLabel::ProgramFileLabel(QWidget* parent)
    : QLabel(qtTrId("program.file.none"), parent)
{
    setObjectName(QStringLiteral("onAirFileLabel"));
    setTextFormat(Qt::PlainText);
    setAccessibleName(qtTrId("program.file.none_accessible"));
    setAlignment(Qt::AlignCenter);
    setMinimumHeight(s(22));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ProgramFileLabel::setFile(const QString& name, const QString& path)
{
    fileName = name;
    filePath = path;
    // An error belongs to the file it was reported for, so a new file starts without one.
    hasError = false;
    errorText.clear();
    refresh();
}

void ProgramFileLabel::clearFile()
{
    fileName.clear();
    filePath.clear();
    hasError = false;
    errorText.clear();
    refresh();
}

void ProgramFileLabel::setError(const QString& text)
{
    // The file name is kept: the error label can name the file, and clearError() brings the plain
    // name back.
    hasError = true;
    errorText = text;
    refresh();
}

void ProgramFileLabel::clearError()
{
    hasError = false;
    errorText.clear();
    refresh();
}

void ProgramFileLabel::refresh()
{
    if (hasError) {
        setText(fileName.isEmpty() ? qtTrId("program.error.label") : tr1("program.error.file_label", fileName));
        setToolTip(plainToolTip(errorText));
        setAccessibleName(tr1("program.error.accessible", errorText));
    } else if (fileName.isEmpty()) {
        setText(qtTrId("program.file.none"));
        setToolTip(QString());
        setAccessibleName(qtTrId("program.file.none_accessible"));
    } else {
        setText(fileName);
        setToolTip(plainToolTip(filePath));
        setAccessibleName(tr1("program.file.current_accessible", fileName));
    }
    // Set before the repolish, because style sheet rules that test a property are not evaluated
    // again when it merely changes.
    setProperty("fault", hasError);
    repolishWidget(this);
}
