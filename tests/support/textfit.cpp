/*
 * Finds text that does not fit its widget, in two ways. elidedPaintedTexts() runs a paint function
 * against a device that draws nothing and collects the text items containing an ellipsis. The
 * clipped functions paint nothing: they compare the width a text needs, by font metrics or the
 * style, with the width the widget has now, so the widget must already have its final size. All of
 * them return an empty string when everything fits, and otherwise a description to print in a
 * failed check, with one line per finding where several are possible.
 */
#include "support/textfit.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionHeader>

namespace plovis::test {

namespace {

// Keeps the text items it is given and draws nothing. Every feature is claimed so the painter
// hands text over as text, never as paths.
class TextRecordingEngine : public QPaintEngine
{
public:
    TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF&, const QTextItem& item) override
    {
        // U+2026 is the character Qt puts in when it elides. A text that contains one of its own
        // is recorded too.
        if (item.text().contains(QChar(0x2026)))
            elided << QStringLiteral("\"%1\" (%2, %3 px, weight %4)")
                          .arg(item.text(), item.font().family())
                          .arg(item.font().pixelSize())
                          .arg(item.font().weight());
    }
    Type type() const override { return QPaintEngine::User; }

    QStringList elided;
};

class TextRecordingDevice : public QPaintDevice
{
public:
    explicit TextRecordingDevice(QSize size) : size(size) {}
    QPaintEngine* paintEngine() const override { return &engine; }

    // Mutable because paintEngine() is const but has to return a pointer through which the painter
    // changes the engine.
    mutable TextRecordingEngine engine;

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return size.width();
        case PdmHeight: return size.height();
        // 25.4 mm to the inch at 96 dpi, kept in integers: 960 pixels give 254 mm. This agrees
        // with the dpi reported below.
        case PdmWidthMM: return size.width() * 254 / 960;
        case PdmHeightMM: return size.height() * 254 / 960;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmNumColors: return 0x7fffffff;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        // Qt expects this ratio as a fixed-point number, so a ratio of 1 is the scale factor
        // itself.
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize size;
};

} // namespace

QString elidedPaintedTexts(const std::function<void(QPainter*)>& paint, QSize size)
{
    // The size only sets the metrics that the painter sees; no pixel buffer is allocated.
    TextRecordingDevice device(size);
    {
        // The inner block ends the painter before the results are read and before the device it
        // paints on is destroyed.
        QPainter painter(&device);
        paint(&painter);
    }
    return device.engine.elided.join(QLatin1Char('\n'));
}

QString clippedSpinBoxText(const QDoubleSpinBox* spin)
{
    // Measures the text of the maximum, with its suffix, whatever value is shown now. A minimum
    // with a longer text, such as a negative one, is not looked at.
    const QString text = spin->textFromValue(spin->maximum()) + spin->suffix();
    const auto* edit = spin->findChild<QLineEdit*>();
    // Without a line edit the room is 0, so any text with a width is reported.
    const int room = edit ? edit->contentsRect().width() - 2 : 0;
    const int needed = spin->fontMetrics().horizontalAdvance(text);
    if (needed <= room)
        return {};
    return QStringLiteral("%1 \"%2\" needs %3, has %4").arg(spin->objectName(), text).arg(needed).arg(room);
}

QString clippedButtonText(const QAbstractButton* button)
{
    // The size hint covers the icon, padding and frame as well as the text, so a button narrower
    // than its hint is reported even if the letters alone would fit.
    const int needed = button->sizeHint().width();
    if (button->width() >= needed)
        return {};
    return QStringLiteral("%1 \"%2\" needs %3, has %4")
        .arg(button->objectName(), button->text())
        .arg(needed)
        .arg(button->width());
}

QString clippedComboText(const QComboBox* combo)
{
    QStringList cut;
    // Every item is measured as if it were the current one, since the user may choose any of them.
    // A combo box 100 pixels wide with items needing 90 and 120 gives one line, for the second.
    for (int i = 0; i < combo->count(); ++i) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        option.currentText = combo->itemText(i);
        const QSize text(combo->fontMetrics().horizontalAdvance(option.currentText), combo->fontMetrics().height());
        // The style adds its frame and arrow to the bare text size, so the result compares
        // directly with the full width of the widget.
        const int needed = combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, combo).width();
        if (needed > combo->width())
            cut << QStringLiteral("%1 \"%2\" needs %3, has %4")
                       .arg(combo->objectName(), option.currentText)
                       .arg(needed)
                       .arg(combo->width());
    }
    return cut.join(QLatin1Char('\n'));
}

QString clippedHeaderText(const QHeaderView* header)
{
    QStringList cut;
    const QAbstractItemModel* model = header->model();
    // A header without a model has no titles to measure and gives an empty result.
    for (int section = 0; model && section < header->count(); ++section) {
        // A hidden section has size 0 and would otherwise be reported for any title.
        if (header->isSectionHidden(section))
            continue;
        const QString title = model->headerData(section, header->orientation(), Qt::DisplayRole).toString();
        if (title.isEmpty())
            continue;
        QStyleOptionHeader option;
        option.initFrom(header);
        option.text = title;
        option.section = section;
        option.orientation = header->orientation();
        const QSize text(header->fontMetrics().horizontalAdvance(title), header->fontMetrics().height());
        // The needed width includes the style's header margins, and is held against this section's
        // own size, not the width of the header.
        const int needed = header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, text, header).width();
        if (needed > header->sectionSize(section))
            cut << QStringLiteral("%1 section %2 \"%3\" needs %4, has %5")
                       .arg(header->objectName())
                       .arg(section)
                       .arg(title)
                       .arg(needed)
                       .arg(header->sectionSize(section));
    }
    return cut.join(QLatin1Char('\n'));
}

} // namespace plovis::test
