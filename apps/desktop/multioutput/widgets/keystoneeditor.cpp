#include "multioutput/widgets/keystoneeditor.h"

#include "app/widgets/uimetrics.h"
#include "multioutput/widgets/keystonecanvas.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace plovis {

namespace {

// The range the keystone text form reads back; stored corners must stay inside it.
constexpr double kStoredCornerMin = -0.5;
constexpr double kStoredCornerMax = 1.5;

// Each corner moved about the corners' centroid by percent / 100. Growing stops where a corner
// would leave the stored range, so the shape (and its aspect) is kept and the keystone still
// reads back after a save; shrinking always stays inside the base's own extent.
KeystoneCorners scaledAboutCentroid(const KeystoneCorners& base, double percent)
{
    QPointF centroid;
    for (const QPointF& p : base.corners)
        centroid += p;
    centroid /= double(base.corners.size());

    double factor = percent / 100.0;
    if (factor > 1.0) {
        auto limit = [&factor](double c, double p) {
            const double d = p - c;
            if (d > 0)
                factor = std::min(factor, (kStoredCornerMax - c) / d);
            else if (d < 0)
                factor = std::min(factor, (kStoredCornerMin - c) / d);
        };
        for (const QPointF& p : base.corners) {
            limit(centroid.x(), p.x());
            limit(centroid.y(), p.y());
        }
        factor = std::max(factor, 1.0);
    }
    if (factor == 1.0)
        return base;  // exactly the base, not the base rounded through the centroid

    KeystoneCorners scaled;
    for (std::size_t i = 0; i < base.corners.size(); ++i)
        scaled.corners[i] = centroid + (base.corners[i] - centroid) * factor;
    return scaled;
}

} // namespace

KeystoneEditor::KeystoneEditor(QWidget* parent, const QString& title, const KeystoneCorners& initial, Apply apply_)
    : dialog(new QDialog(parent, Qt::WindowFlags()))
    , base(initial)
    , apply(std::move(apply_))
{
    dialog->setObjectName(QStringLiteral("keystoneEditor"));
    dialog->setWindowTitle(title);
    auto* layout = new QVBoxLayout(dialog);

    auto* hint = new QLabel(qtTrId("multi_output.keystone_hint"), dialog);
    hint->setWordWrap(true);
    layout->addWidget(hint);

    canvas = new KeystoneCanvas(dialog);
    canvas->setObjectName(QStringLiteral("keystoneCanvas"));
    canvas->corners = initial;
    layout->addWidget(canvas, 1);

    auto* grid = new QGridLayout;
    buildCornerFields(grid);
    layout->addLayout(grid);

    auto* sizeRow = new QHBoxLayout;
    buildSizeControls(sizeRow);
    layout->addLayout(sizeRow);

    auto* buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Reset, dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QObject::connect(buttons->button(QDialogButtonBox::Reset), &QPushButton::clicked, dialog, [this] { reset(); });

    setCornerFields(initial);
    for (QDoubleSpinBox* field : cornerFields)
        QObject::connect(field, &QDoubleSpinBox::valueChanged, dialog, [this] { cornerFieldChanged(); });
    QObject::connect(sizeSlider, &QSlider::valueChanged, dialog, [this](int value) { sliderChanged(value); });
    QObject::connect(sizeField, &QDoubleSpinBox::valueChanged, dialog, [this](double value) { sizeFieldChanged(value); });
    canvas->onCornersChanged = [this](const KeystoneCorners& corners) { canvasDragged(corners); };
    dialog->resize(uiScaledSize(560, 560));
}

KeystoneEditor::~KeystoneEditor()
{
    delete dialog;
}

void KeystoneEditor::buildCornerFields(QGridLayout* grid)
{
    static const char* const labelIds[4] = {
        QT_TRID_NOOP("multi_output.corner.top_left"),
        QT_TRID_NOOP("multi_output.corner.top_right"),
        QT_TRID_NOOP("multi_output.corner.bottom_right"),
        QT_TRID_NOOP("multi_output.corner.bottom_left"),
    };
    for (int corner = 0; corner < 4; ++corner) {
        grid->addWidget(new QLabel(qtTrId(labelIds[corner]), dialog), corner, 0);
        for (int axis = 0; axis < 2; ++axis) {
            auto* field = new QDoubleSpinBox(dialog);
            field->setObjectName(QStringLiteral("keystoneCorner%1%2").arg(corner).arg(axis == 0 ? 'X' : 'Y'));
            field->setRange(-25, 125);
            field->setDecimals(1);
            field->setSingleStep(0.5);
            field->setSuffix(axis == 0 ? QStringLiteral(" % X") : QStringLiteral(" % Y"));
            cornerFields[std::size_t(corner * 2 + axis)] = field;
            grid->addWidget(field, corner, axis + 1);
        }
    }
}

void KeystoneEditor::buildSizeControls(QHBoxLayout* row)
{
    const QString tip = qtTrId("multi_output.keystone_size_tooltip");
    row->addWidget(new QLabel(qtTrId("multi_output.keystone_size"), dialog));
    sizeSlider = new QSlider(Qt::Horizontal, dialog);
    sizeSlider->setObjectName(QStringLiteral("keystoneSizeSlider"));
    sizeSlider->setRange(200, 1500);
    sizeSlider->setValue(1000);
    sizeSlider->setToolTip(tip);
    row->addWidget(sizeSlider, 1);
    sizeField = new QDoubleSpinBox(dialog);
    sizeField->setObjectName(QStringLiteral("keystoneSizeSpin"));
    sizeField->setRange(20, 150);
    sizeField->setDecimals(1);
    sizeField->setSingleStep(0.5);
    sizeField->setSuffix(QStringLiteral(" %"));
    sizeField->setValue(100);
    sizeField->setToolTip(tip);
    row->addWidget(sizeField);
}

bool KeystoneEditor::exec()
{
    const int result = dialog->exec();
    return dialog && result == QDialog::Accepted;
}

void KeystoneEditor::setCornerFields(const KeystoneCorners& corners)
{
    updatingCornerFields = true;
    for (std::size_t i = 0; i < corners.corners.size(); ++i) {
        cornerFields[i * 2]->setValue(corners.corners[i].x() * 100.0);
        cornerFields[i * 2 + 1]->setValue(corners.corners[i].y() * 100.0);
    }
    updatingCornerFields = false;
}

void KeystoneEditor::resetSizeControls()
{
    updatingSize = true;
    sizeSlider->setValue(1000);
    sizeField->setValue(100);
    updatingSize = false;
}

void KeystoneEditor::showOnCanvas(const KeystoneCorners& corners)
{
    canvas->corners = corners;
    canvas->update();
}

void KeystoneEditor::cornerFieldChanged()
{
    if (updatingCornerFields)
        return;
    KeystoneCorners corners;
    for (std::size_t i = 0; i < corners.corners.size(); ++i)
        corners.corners[i] = QPointF(cornerFields[i * 2]->value() / 100.0, cornerFields[i * 2 + 1]->value() / 100.0);
    showOnCanvas(corners);
    apply(corners);
    base = corners;
    resetSizeControls();
}

void KeystoneEditor::canvasDragged(const KeystoneCorners& corners)
{
    setCornerFields(corners);
    apply(corners);
    base = corners;
    resetSizeControls();
}

void KeystoneEditor::sliderChanged(int value)
{
    if (updatingSize)
        return;
    const double percent = value / 10.0;
    updatingSize = true;
    sizeField->setValue(percent);
    updatingSize = false;
    applySize(percent);
}

void KeystoneEditor::sizeFieldChanged(double percent)
{
    if (updatingSize)
        return;
    updatingSize = true;
    sizeSlider->setValue(int(std::lround(percent * 10.0)));
    updatingSize = false;
    applySize(percent);
}

void KeystoneEditor::reset()
{
    const KeystoneCorners identity;
    showOnCanvas(identity);
    setCornerFields(identity);
    apply(identity);
    base = identity;
    resetSizeControls();
}

// The base stays as it is, so returning to 100 % gives the base shape back exactly.
void KeystoneEditor::applySize(double percent)
{
    const KeystoneCorners scaled = scaledAboutCentroid(base, percent);
    showOnCanvas(scaled);
    setCornerFields(scaled);
    apply(scaled);
}

} // namespace plovis
