/*
 * Builds two cards, one for the controller skin and full screen, one for text size and scaling,
 * and connects their controls to handlers that store each choice and show the result in a status
 * label. Controls get their stored values before the signals are connected, so building the page
 * writes nothing. A text size change passes from the slider through a single-shot timer to
 * commitTextSize, which stores the level, and then to applyTextSizeLevel, which changes the fonts
 * of the whole application. The constructor leaves the field labels empty; retranslateUi fills
 * them in and can be called again after a language change.
 */
#include "settings/widgets/appearancesettingspage.h"

#include "app/settingsstore.h"
#include "app/widgets/applicationstylesheet.h"
#include "app/widgets/controllerskin.h"
#include "app/widgets/settingsstylesheet.h"
#include "settings/widgets/settingscardparts.h"
#include "app/widgets/uimetrics.h"
#include "settings/settingsreaders.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kFullscreenKey = QStringLiteral("appearance/controllerFullscreen");
const QString kScaleKey = QStringLiteral("appearance/controllerScaleWithResolution");
const QString kTextSizeKey = QStringLiteral("accessibility/textSize");




// Falls back to row 0 when the key is not in the box, so the result is never -1.
int defaultSkinIndex(const QComboBox* box)
{
    const int index = box->findData(defaultControllerSkinKey());
    return index >= 0 ? index : 0;
}

} // namespace

AppearanceSettingsPage::AppearanceSettingsPage(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("appearanceSettingsPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(uiScaled(12));

    QGroupBox* appearance = applySettingsTitle(this, "settings.category.appearance");
    appearance->setObjectName(QStringLiteral("appearanceSettingsCard"));
    QVBoxLayout* appearanceLayout = settingsCardLayout(appearance, 10);
    skinLabel_ = settingsRoleLabel(appearance, "fieldLabel", false);
    skinLabel_->setObjectName(QStringLiteral("skinFieldLabel"));
    appearanceLayout->addWidget(skinLabel_);
    auto* skinRow = new QHBoxLayout;
    skinRow->setContentsMargins(0, 0, 0, 0);
    skinRow->setSpacing(uiScaled(10));
    skinBox_ = new QComboBox(appearance);
    skinBox_->setObjectName(QStringLiteral("controllerSkinComboBox"));
    for (const ControllerSkinInfo& skin : controllerSkins())
        skinBox_->addItem(skin.displayName, skin.key);
    // The skin box has no change handler: picking a row does nothing until the Apply button runs
    // applySelectedSkin.
    skinBox_->setCurrentIndex(defaultSkinIndex(skinBox_));
    skinRow->addWidget(skinBox_, 1);
    applySkin_ = new QPushButton(appearance);
    applySkin_->setObjectName(QStringLiteral("applySkinButton"));
    setSettingsRole(applySkin_, "primaryButton");
    skinRow->addWidget(applySkin_);
    appearanceLayout->addLayout(skinRow);
    skinStatus_ = settingsRoleLabel(appearance, "status", false);
    skinStatus_->setObjectName(QStringLiteral("appliedSkinLabel"));
    appearanceLayout->addWidget(skinStatus_);
    fullscreen_ = new QCheckBox(appearance);
    fullscreen_->setObjectName(QStringLiteral("controllerFullscreenCheckBox"));
    // Set before toggled is connected; otherwise opening the page could write the setting and
    // switch the controller window.
    fullscreen_->setChecked(readControllerFullscreen());
    appearanceLayout->addWidget(fullscreen_);

    QGroupBox* accessibility = applySettingsTitle(this, "settings.category.accessibility");
    accessibility->setObjectName(QStringLiteral("accessibilitySettingsCard"));
    QVBoxLayout* accessibilityLayout = settingsCardLayout(accessibility, 10);
    accessibilityDescription_ = settingsRoleLabel(accessibility, "description", true);
    textSizeLabel_ = settingsRoleLabel(accessibility, "fieldLabel", false);
    preview_ = settingsRoleLabel(accessibility, "preview", true);
    preview_->setObjectName(QStringLiteral("uiTextSizePreview"));
    preview_->setMinimumHeight(uiScaled(90));
    textSize_ = new QSlider(Qt::Horizontal, accessibility);
    textSize_->setObjectName(QStringLiteral("uiTextSizeSlider"));
    // The three positions 0, 1 and 2 are the text size levels themselves and match the small,
    // medium and large labels below. With both steps at 1, a key press or a click in the groove
    // moves exactly one level.
    textSize_->setRange(0, 2);
    textSize_->setSingleStep(1);
    textSize_->setPageStep(1);
    textSize_->setTickInterval(1);
    textSize_->setTickPosition(QSlider::TicksBelow);
    textSize_->setValue(textSizeLevel());
    textSizeLabel_->setBuddy(textSize_);
    auto* sizeRow = new QHBoxLayout;
    small_ = settingsRoleLabel(accessibility, "description", false);
    small_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    medium_ = settingsRoleLabel(accessibility, "description", false);
    medium_->setAlignment(Qt::AlignCenter);
    large_ = settingsRoleLabel(accessibility, "description", false);
    large_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Equal stretch together with left, centre and right alignment puts the three labels below the
    // start, middle and end of the slider.
    for (QLabel* label : {small_, medium_, large_})
        sizeRow->addWidget(label, 1);
    textSizeStatus_ = settingsRoleLabel(accessibility, "status", true);
    textSizeStatus_->setObjectName(QStringLiteral("uiTextSizeStatusLabel"));
    scaleLabel_ = settingsRoleLabel(accessibility, "fieldLabel", false);
    scaleBox_ = new QComboBox(accessibility);
    scaleBox_->setObjectName(QStringLiteral("controllerScaleComboBox"));
    // The texts stay empty until retranslateUi sets them by row number. The row order must stay
    // false, then true, because the index chosen below and in reloadFromSettings relies on it;
    // saveScaleChoice stores the item data.
    scaleBox_->addItem(QString(), false);
    scaleBox_->addItem(QString(), true);
    scaleBox_->setCurrentIndex(readControllerScaleWithResolution() ? 1 : 0);
    scaleLabel_->setBuddy(scaleBox_);
    scaleNote_ = settingsRoleLabel(accessibility, "description", true);
    accessibilityLayout->addWidget(accessibilityDescription_);
    accessibilityLayout->addWidget(textSizeLabel_);
    accessibilityLayout->addWidget(preview_);
    accessibilityLayout->addWidget(textSize_);
    accessibilityLayout->addLayout(sizeRow);
    for (QWidget* widget : std::initializer_list<QWidget*>{textSizeStatus_, scaleLabel_, scaleBox_, scaleNote_})
        accessibilityLayout->addWidget(widget);

    layout->addWidget(appearance);
    layout->addWidget(accessibility);
    layout->addStretch(1);

    // Each start begins the delay again, so quick changes end in one commit. Two key presses 100
    // ms apart give a single write, 150 ms after the second.
    textSizeTimer_ = new QTimer(this);
    textSizeTimer_->setSingleShot(true);
    textSizeTimer_->setInterval(kTextSizeDelayMs);
    connect(textSizeTimer_, &QTimer::timeout, this, &AppearanceSettingsPage::commitTextSize);
    connect(applySkin_, &QPushButton::clicked, this, &AppearanceSettingsPage::applySelectedSkin);
    connect(fullscreen_, &QCheckBox::toggled, this, &AppearanceSettingsPage::applyControllerFullscreenChoice);
    connect(textSize_, &QSlider::sliderPressed, textSizeTimer_, &QTimer::stop);
    // While the slider is held, a change only stops the timer; the release starts it. Changes from
    // the keyboard or the wheel have no release, so they start it here.
    connect(textSize_, &QSlider::valueChanged, this, [this] {
        textSizeTimer_->stop();
        if (!textSize_->isSliderDown())
            textSizeTimer_->start();
    });
    // Starts the timer even if the slider was let go where it began; commitTextSize then finds the
    // level unchanged and writes nothing. qOverload<> picks the start() that keeps the interval
    // set above.
    connect(textSize_, &QSlider::sliderReleased, textSizeTimer_, qOverload<>(&QTimer::start));
    connect(scaleBox_, &QComboBox::currentIndexChanged, this, &AppearanceSettingsPage::saveScaleChoice);
}

// Applies the skin first and stores it only when that worked, so a skin that cannot be applied is
// never saved. If only the save fails, the skin stays applied for this run and the status shows
// the error.
void AppearanceSettingsPage::applySelectedSkin()
{
    const QString key = skinBox_->currentData().toString();
    QString error;
    if (!applyControllerSkin(qApp, key, &error)) {
        setSkinStatus(qtTrId("settings.appearance.apply_failed").arg(error), true);
        return;
    }
    if (saveControllerSkin(key, &error))
        setSkinStatus(qtTrId("settings.appearance.current_skin").arg(skinBox_->currentText()), false);
    else
        setSkinStatus(qtTrId("settings.appearance.save_failed").arg(error), true);
}

void AppearanceSettingsPage::applyControllerFullscreenChoice(bool checked)
{
    // The status label is shared with the skin messages. Comparing with this exact text lets a
    // successful write clear an earlier full-screen error while a skin error stays visible.
    const QString failed = qtTrId("settings.appearance.fullscreen_save_failed");
    if (writeSettingChecked(kFullscreenKey, checked)) {
        if (skinStatus_->text() == failed)
            setSkinStatus(qtTrId("settings.appearance.current_skin").arg(skinBox_->currentText()), false);
    } else
        setSkinStatus(failed, true);
    // The controller window is the dialog's parent; the choice applies to it at once all the same.
    QWidget* dialog = window();
    // window() returns the page itself when it is not inside a dialog; there is then no controller
    // window to change and only the setting is written.
    QWidget* controller = dialog && dialog != this ? dialog->parentWidget() : nullptr;
    if (!controller)
        return;
    // The dialog's parent may be a widget inside the controller window, so this goes up to its
    // top-level window before changing the state.
    controller = controller->window();
    // Acts only when the window differs from the choice, so a maximized or normal window is left
    // alone when full screen is already off. Leaving full screen ends in a maximized window.
    if (checked && !controller->isFullScreen())
        controller->showFullScreen();
    else if (!checked && controller->isFullScreen())
        controller->showMaximized();
}

// Runs when the timer fires. A slider that was moved and brought back within the delay equals the
// current level and causes no write. The level is stored before it is applied, so a failed write
// leaves the fonts as they were.
void AppearanceSettingsPage::commitTextSize()
{
    const int level = textSize_->value();
    if (textSize_->isSliderDown() || level == textSizeLevel())
        return;
    if (!writeSettingChecked(kTextSizeKey, level)) {
        // Blocks valueChanged while the slider goes back to the level in use; otherwise the timer
        // would start again for a change the user did not make.
        const QSignalBlocker blocker(textSize_);
        textSize_->setValue(textSizeLevel());
        setTextSizeStatus("settings.accessibility.save_failed");
        return;
    }
    setTextSizeStatus(nullptr);
    applyTextSizeLevel(level);
}

void AppearanceSettingsPage::applyTextSizeLevel(int level)
{
    // Must be read before setTextSizeLevel changes the factor. The font is scaled by the ratio of
    // new to old, because it already carries the old factor: going from 1.0 to 1.25 turns 10 pt
    // into 12.5 pt, and applying the same level again gives ratio 1 and changes nothing.
    const double before = textScaleFactor();
    setTextSizeLevel(level);
    const double ratio = textScaleFactor() / before;
    QFont font = QApplication::font();
    // pointSizeF() is -1 for a font whose size was set in pixels. That size is scaled and rounded
    // instead, and kept at 1 or more because Qt rejects a pixel size of 0.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * ratio);
    else
        font.setPixelSize(std::max(1, int(std::lround(font.pixelSize() * ratio))));
    QApplication::setFont(font);
    // Menus can have class fonts of their own that win over the general application font, so both
    // classes are set by name.
    QApplication::setFont(font, "QMenu");
    QApplication::setFont(font, "QMenuBar");
    // Scaling starts from the stored unscaled sheet and not from the one in use, so repeated
    // changes do not multiply. Without the property the style sheet is left as it is.
    const QVariant unscaled = qApp->property("controllerUnscaledStyleSheet");
    if (unscaled.isValid())
        plovis::setApplicationStyleSheet(scaleStyleSheetFonts(unscaled.toString()));
    emit textSizeApplied();
    for (QWidget* widget : QApplication::allWidgets())
        widget->update();
}

void AppearanceSettingsPage::saveScaleChoice(int index)
{
    // A combo box reports -1 when it has no current item, and there is no choice to store then.
    if (index < 0)
        return;
    // The scale and the text size share one status label, so a successful save of either also
    // clears the other's error.
    if (writeSettingChecked(kScaleKey, scaleBox_->itemData(index).toBool()))
        setTextSizeStatus(nullptr);
    else
        setTextSizeStatus("settings.accessibility.scale_save_failed");
}

void AppearanceSettingsPage::setSkinStatus(const QString& text, bool error)
{
    // Qt does not evaluate style sheet rules again when a dynamic property changes, so the label
    // has to be repolished after "error" is set.
    skinStatus_->setProperty("error", error);
    skinStatus_->setText(text);
    repolishSettingsWidget(skinStatus_);
}

// Takes a text id, not a text. Every id given is shown as an error; nullptr clears both the text
// and the error look.
void AppearanceSettingsPage::setTextSizeStatus(const char* textId)
{
    textSizeStatus_->setProperty("error", textId != nullptr);
    textSizeStatus_->setText(textId ? qtTrId(textId) : QString());
    repolishSettingsWidget(textSizeStatus_);
}

void AppearanceSettingsPage::reloadFromSettings()
{
    // Drops a commit still waiting from before the reload, which would otherwise act on a slider
    // value that is no longer the user's choice.
    textSizeTimer_->stop();
    const int level = storedTextSizeLevel();
    textSize_->setValue(level);
    applyTextSizeLevel(level);
    scaleBox_->setCurrentIndex(readControllerScaleWithResolution() ? 1 : 0);
    skinBox_->setCurrentIndex(defaultSkinIndex(skinBox_));
    // With its signals active, a changed value here would run applyControllerFullscreenChoice,
    // which writes the setting and switches the window.
    fullscreen_->setChecked(readControllerFullscreen());
}

void AppearanceSettingsPage::retranslateUi()
{
    skinLabel_->setText(qtTrId("settings.appearance.skin"));
    skinBox_->setAccessibleName(qtTrId("settings.appearance.skin"));
    // Names are looked up by the key in the item data, so the rows keep their order and selection.
    // An item whose key is not found keeps its text.
    for (int i = 0; i < skinBox_->count(); ++i) {
        if (const ControllerSkinInfo* skin = findControllerSkin(skinBox_->itemData(i).toString()))
            skinBox_->setItemText(i, skin->displayName);
    }
    applySkin_->setText(qtTrId("common.apply"));
    applySkin_->setAccessibleDescription(qtTrId("settings.appearance.apply_accessible"));
    skinStatus_->setAccessibleName(qtTrId("settings.appearance.status_accessible"));
    // Has to follow the loop above, since it takes the skin name from the box. It also replaces an
    // error that was on display.
    setSkinStatus(qtTrId("settings.appearance.current_skin").arg(skinBox_->currentText()), false);
    fullscreen_->setText(qtTrId("settings.appearance.controller_fullscreen"));
    fullscreen_->setAccessibleDescription(qtTrId("settings.appearance.controller_fullscreen.description"));
    accessibilityDescription_->setText(qtTrId("settings.accessibility.description"));
    textSizeLabel_->setText(qtTrId("settings.accessibility.text_size"));
    textSize_->setAccessibleName(textSizeLabel_->text());
    preview_->setText(qtTrId("settings.accessibility.preview"));
    small_->setText(qtTrId("settings.accessibility.small"));
    medium_->setText(qtTrId("settings.accessibility.medium"));
    large_->setText(qtTrId("settings.accessibility.large"));
    scaleLabel_->setText(qtTrId("settings.accessibility.controller_scale"));
    scaleBox_->setAccessibleName(scaleLabel_->text());
    scaleBox_->setItemText(0, qtTrId("settings.accessibility.controller_scale_windows"));
    scaleBox_->setItemText(1, qtTrId("settings.accessibility.controller_scale_resolution"));
    scaleNote_->setText(qtTrId("settings.accessibility.controller_scale_note"));
}
