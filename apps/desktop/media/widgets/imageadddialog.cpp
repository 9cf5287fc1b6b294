/*
 * Asks for a display time and a remember choice in a modal form, and hands both back through
 * result(). The constructor builds the widgets and then fills in their texts through
 * retranslate(), which runs again on a language change, so strings are set in one place. The spin
 * box works in seconds, while callers receive milliseconds. Closing goes through the accept and
 * reject slots of QDialog, so the outcome is its usual result code.
 */
#include "imageadddialog.h"

#include "app/widgets/uimetrics.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

ImageAddDialog::ImageAddDialog(QWidget* parent)
    : QDialog(parent)
    , description(new QLabel(this))
    , settingsGroup(new QGroupBox(this))
    , durationLabel(new QLabel(settingsGroup))
    , durationSpin(new QDoubleSpinBox(settingsGroup))
    , rememberCheck(new QCheckBox(this))
    , buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setObjectName(QStringLiteral("imageAddDialog"));
    description->setObjectName(QStringLiteral("imageAddDescription"));
    settingsGroup->setObjectName(QStringLiteral("imageSettingsGroup"));
    durationSpin->setObjectName(QStringLiteral("imageDisplayDuration"));
    rememberCheck->setObjectName(QStringLiteral("imageRememberForSession"));
    setModal(true);
    setMinimumWidth(uiScaled(540));
    // The description is ours, never a file's name: plain text all the same.
    description->setTextFormat(Qt::PlainText);
    description->setWordWrap(true);

    // The lower bound keeps a picture from ever being given a zero duration: the shortest answer
    // is 0.1 s, or 100 ms.
    durationSpin->setRange(0.1, 600.0);
    durationSpin->setDecimals(1);
    durationSpin->setSingleStep(0.5);
    durationSpin->setValue(5.0);
    durationSpin->setSuffix(QStringLiteral(" s"));
    durationLabel->setBuddy(durationSpin);

    auto* form = new QFormLayout(settingsGroup);
    form->addRow(durationLabel, durationSpin);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(description);
    layout->addWidget(settingsGroup);
    layout->addWidget(rememberCheck);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    retranslate();

    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    ok->setDefault(true);
    ok->setAutoDefault(true);
    // Each call places its second widget after its first, so the chain has to be built in this
    // order: duration, check box, Ok, Cancel.
    setTabOrder(durationSpin, rememberCheck);
    setTabOrder(rememberCheck, ok);
    setTabOrder(ok, cancel);
}

ImageAddDialog::~ImageAddDialog() = default;

// Tenths of a second have no exact binary form, so the product is rounded, not cut: 2.3 s gives
// 2300 even if the product lands just below it.
ImageAddDialog::Result ImageAddDialog::result() const
{
    // The spin box keeps its value within 0.1..600 s, so the product fits.
    return Result{static_cast<qint64>(std::llround(durationSpin->value() * 1000.0)), rememberCheck->isChecked()};
}

void ImageAddDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // The button box hears the change after its parent and puts its standard texts back;
        // ours go on once it has.
        QMetaObject::invokeMethod(this, &ImageAddDialog::retranslate, Qt::QueuedConnection);
    }
}

void ImageAddDialog::retranslate()
{
    setWindowTitle(qtTrId("image.add.title"));
    description->setText(qtTrId("image.add.description"));
    settingsGroup->setTitle(qtTrId("image.add.settings"));
    durationLabel->setText(qtTrId("image.add.display_duration"));
    rememberCheck->setText(qtTrId("image.add.remember_session"));
    // Copied from the label and the description, so these two lines must follow the ones that set
    // those texts, or a screen reader would get the previous language.
    durationSpin->setAccessibleName(durationLabel->text());
    durationSpin->setAccessibleDescription(description->text());
    if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
        ok->setText(qtTrId("common.add"));
    if (QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel))
        cancel->setText(qtTrId("common.cancel"));
}
