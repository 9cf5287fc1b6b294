// Makes the operator's manual PDF from its Markdown, as a step of the build (it is not installed
// and ships with nothing):
//   orvane_manual_pdf <manual.md> <output.pdf> [<title>]
// Pictures the Markdown names are read relative to its folder; a picture that cannot be read
// fails the build rather than leaving a hole in the manual. Pictures are scaled down to fit the
// text width and a page. Each chapter starts a page. The file is written whole or not at all.
#include "platform/files/filereplacement.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextTable>

#include <algorithm>
#include <cstdio>

namespace {

// QTextDocument::print lays the text out at 96 pixels an inch inside 2 cm margins: on A4 the
// text is about 643 such pixels wide and 970 high. A picture is kept well below a page's height,
// so that it is never cut across two pages.
constexpr qreal kTextWidth = 640.0;
constexpr qreal kPictureHeight = 700.0;

void fail(const QString& message)
{
    std::fprintf(stderr, "orvane_manual_pdf: %s\n", qPrintable(message));
}

// Loads every picture into the document's resources and fits it to the text width and below the
// page height.
bool loadPictures(QTextDocument& document, const QDir& folder)
{
    struct Picture
    {
        int position;
        int length;
        QTextImageFormat format;
    };
    QList<Picture> pictures;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid() && fragment.charFormat().isImageFormat())
                pictures.append({fragment.position(), fragment.length(), fragment.charFormat().toImageFormat()});
        }
    }
    for (Picture& picture : pictures) {
        const QString name = picture.format.name();
        const QImage image(folder.filePath(name));
        if (image.isNull()) {
            fail(QStringLiteral("cannot read the picture %1").arg(QDir::toNativeSeparators(folder.filePath(name))));
            return false;
        }
        document.addResource(QTextDocument::ImageResource, QUrl(name), image);
        const qreal width = std::min({qreal(image.width()), kTextWidth, kPictureHeight * image.width() / image.height()});
        picture.format.setWidth(width);
        picture.format.setHeight(width * image.height() / image.width());
        QTextCursor cursor(&document);
        cursor.setPosition(picture.position);
        cursor.setPosition(picture.position + picture.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(picture.format);
    }
    return true;
}

// Room between paragraphs and above headings, which the Markdown import leaves tight for print,
// and each chapter on a page of its own.
void spaceBlocks(QTextDocument& document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (QTextCursor(block).currentTable())
            continue;
        QTextBlockFormat format = block.blockFormat();
        if (format.headingLevel() == 1 && block != document.begin())
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore); // each chapter on a new page
        if (format.headingLevel() > 0) {
            format.setTopMargin(format.headingLevel() == 1 ? 18 : 12);
            format.setBottomMargin(6);
        } else {
            format.setBottomMargin(std::max<qreal>(format.bottomMargin(), 5));
        }
        QTextCursor(block).setBlockFormat(format);
    }
}

// Thin rules and a little room in every table, across the whole text width.
void styleTables(QTextFrame* frame)
{
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child)) {
            QTextTableFormat format = table->format();
            format.setBorder(0.5);
            format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            format.setBorderBrush(QColor(0x90, 0x90, 0x90));
            format.setCellPadding(3);
            format.setCellSpacing(0);
            format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
            table->setFormat(format);
        }
        styleTables(child);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Fonts and painting without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3) {
        fail(QStringLiteral("usage: orvane_manual_pdf <manual.md> <output.pdf> [<title>]"));
        return 2;
    }
    const QString source = arguments.at(1);
    const QString output = arguments.at(2);
    const QString title = arguments.value(3, QStringLiteral("Orvane Operator's Manual"));

    QFile markdown(source);
    if (!markdown.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("cannot read %1: %2").arg(source, markdown.errorString()));
        return 1;
    }
    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    document.setMarkdown(QString::fromUtf8(markdown.readAll()), QTextDocument::MarkdownDialectGitHub);
    document.setMetaInformation(QTextDocument::DocumentTitle, title);
    if (!loadPictures(document, QFileInfo(source).absoluteDir()))
        return 1;
    spaceBlocks(document);
    styleTables(document.rootFrame());

    if (!QDir().mkpath(QFileInfo(output).absolutePath())) {
        fail(QStringLiteral("cannot create the folder of %1").arg(output));
        return 1;
    }
    QSaveFile file(output);
    if (!file.open(QIODevice::WriteOnly)) {
        fail(QStringLiteral("cannot write %1: %2").arg(output, file.errorString()));
        return 1;
    }
    {
        QPdfWriter writer(&file);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Orvane"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        writer.setResolution(300);
        document.print(&writer);
    }
    QString reason;
    if (!plovis::platform::commitSaveFile(file, &reason)) {
        fail(QStringLiteral("cannot write %1: %2").arg(output, reason));
        return 1;
    }
    return 0;
}
