/*
 * Builds the widgets the EDIT panel's modules are made of and writes state and translated texts
 * into them. Transport buttons, mode buttons and fade controls start disabled and stay so until
 * clip state enables them. The create functions leave translated texts to a later pass, while
 * showFade and checkQuietly show state without setting off the handlers that turn input into
 * requests.
 */
#include "edit/widgets/editpanelbuilders_p.h"

#include "edit/widgets/hardwarepanelwidget.h"
#include "edit/widgets/panelstyle.h"
#include "edit/widgets/transporticons.h"

#include "app/widgets/uimetrics.h"

#include "playlist/playlisttypes.h"

#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

// The module must not have a layout yet, since the new one is installed on it. It takes over
// content and puts it below the header. The returned title and header let the caller change the
// text later or add widgets to the header.
ControlModuleParts buildControlModule(HardwarePanelWidget* module, const QString& title, const QString& objectName,
                                      const QString& accessibleName, QLayout* content)
{
    module->setObjectName(objectName);
    module->setAccessibleName(accessibleName);
    module->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(module);
    layout->setContentsMargins(uiScaled(10), uiScaled(3), uiScaled(10), uiScaled(3));
    layout->setSpacing(uiScaled(5));

    ControlModuleParts parts;
    parts.header = new QHBoxLayout;
    parts.header->setContentsMargins(0, 0, 0, 0);
    parts.header->setSpacing(uiScaled(8));
    parts.title = new QLabel(title, module);
    parts.title->setObjectName(QStringLiteral("editControlModuleTitle"));
    parts.title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    parts.title->setFixedHeight(uiScaled(16));
    auto* rule = new QFrame(module);
    rule->setObjectName(QStringLiteral("editControlModuleRule"));
    rule->setFixedHeight(uiScaled(1));
    rule->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    parts.header->addWidget(parts.title);
    // The stretch of 1 lets the rule fill the space beside the title; widgets the caller adds to
    // the header land to its right.
    parts.header->addWidget(rule, 1, Qt::AlignVCenter);
    layout->addLayout(parts.header);
    layout->addLayout(content);
    return parts;
}

QLabel* createRowLabel(QWidget* parent, QBoxLayout* layout, const QString& text, const QString& objectName)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setFixedSize(uiScaledSize(58, 20));
    layout->addWidget(label);
    return label;
}

QLineEdit* createTimeField(QWidget* parent, const QString& objectName)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setAlignment(Qt::AlignCenter);
    // The limit also cuts text set by code, so a longer time format needs a higher value.
    field->setMaxLength(15);
    field->setFixedSize(uiScaledSize(100, 20));
    // Return applies the time and gives the keys back to the controller's shortcuts (Home,
    // Shift+I, ...); queued, so the field's own editing finishes first.
    QObject::connect(field, &QLineEdit::returnPressed, field,
                     [field] { QMetaObject::invokeMethod(field, &QWidget::clearFocus, Qt::QueuedConnection); });
    return field;
}

QPushButton* addSizedPushButton(QBoxLayout* layout, const QString& text, int width, int height)
{
    QPushButton* button = addPushButton(layout, text);
    button->setFixedSize(uiScaledSize(width, height));
    return button;
}

// The glyph number selects the picture.
QPushButton* addTransportButton(QBoxLayout* layout, int glyph, const QString& objectName)
{
    QPushButton* button = createTransportButton(layout, glyph);
    button->setFixedSize(uiScaledSize(42, 20));
    button->setObjectName(objectName);
    button->setEnabled(false);
    return button;
}

QWidget* createEditMonitor(QWidget* panel, QWidget** surface)
{
    auto* monitor = new QWidget(panel);
    monitor->setObjectName(QStringLiteral("editMonitor"));
    monitor->setAttribute(Qt::WA_NativeWindow);
    // 592 by 333 is exactly 16:9, as 592 * 9 and 333 * 16 are both 5328. The layout margin below
    // takes one unscaled pixel from each side.
    monitor->setFixedSize(uiScaledSize(592, 333));
    monitor->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* stack = new QStackedLayout(monitor);
    stack->setContentsMargins(1, 1, 1, 1);

    auto* video = new QWidget(monitor);
    video->setObjectName(QStringLiteral("edit-video-surface"));
    video->setFocusPolicy(Qt::NoFocus);
    video->setAttribute(Qt::WA_NativeWindow);
    // Mouse and wheel events fall through to the monitor, where EditPanelActions filters the wheel
    // to step frames.
    video->setAttribute(Qt::WA_TransparentForMouseEvents);
    video->setAutoFillBackground(true);
    QPalette black = video->palette();
    // A palette holds separate colours for each group, so all three are set to keep the surface
    // black when the window is inactive or the panel disabled.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        black.setColor(group, QPalette::Window, Qt::black);
    video->setPalette(black);
    stack->addWidget(video);

    // The player renders into the surface's window: both must exist before it asks.
    video->winId();
    monitor->winId();
    if (surface)
        *surface = video;
    return monitor;
}

// A QButtonGroup is exclusive by default, so checking one button releases the others. The button
// has no text yet; modeButtonText supplies the wording.
QPushButton* createModeButton(QWidget* parent, const QString& objectName, QButtonGroup* group)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setProperty("modeButton", true);
    button->setCheckable(true);
    button->setFixedSize(uiScaledSize(88, 20));
    button->setEnabled(false);
    group->addButton(button);
    return button;
}

QString modeButtonText(const char* textId)
{
    // qtTrId returns the ID itself when no translation is loaded, so a missing text shows up as
    // its ID in capitals.
    return qtTrId(textId).toUpper();
}

// With signals blocked, the toggled handler that normally enables the duration does not run, so
// the caller passes both enabled states.
void showFade(const FadeControls& fade, const PlaylistFadeSettings& settings, bool checkEnabled, bool durationEnabled)
{
    {
        const QSignalBlocker checkBlocker(fade.check);
        const QSignalBlocker durationBlocker(fade.duration);
        fade.check->setChecked(settings.enabled);
        // The spin box rounds to one decimal and clamps to its range: 1540 ms shows as 1.5 s and 0
        // ms as 0.1 s. The blockers keep such a changed value from being sent back as a request.
        fade.duration->setValue(double(settings.durationMs) / 1000.0);
    }
    fade.check->setEnabled(checkEnabled);
    fade.step.control->setEnabled(durationEnabled);
}

void retranslateStepButtons(const QAbstractSpinBox* spinBox, const StepControlParts& step)
{
    // The button texts contain the spin box's accessible name, so that must be translated first;
    // retranslateFade keeps this order.
    const QString name = spinBox->accessibleName();
    const QString increase = qtTrId("edit.duration.increase.accessible").arg(name);
    const QString decrease = qtTrId("edit.duration.decrease.accessible").arg(name);
    step.increase->setAccessibleName(increase);
    step.increase->setToolTip(increase);
    step.decrease->setAccessibleName(decrease);
    step.decrease->setToolTip(decrease);
}

void retranslateFade(const FadeControls& fade, const char* checkText, const char* checkAccessible,
                     const char* checkTooltip, const char* durationAccessible)
{
    fade.check->setText(qtTrId(checkText));
    fade.check->setAccessibleName(qtTrId(checkAccessible));
    fade.duration->setAccessibleName(qtTrId(durationAccessible));
    retranslateStepButtons(fade.duration, fade.step);
    fade.check->setToolTip(qtTrId(checkTooltip));
}

// The group emits its own toggle signals, so blocking the button alone is not enough; the optional
// holds that second block until the function returns. In an exclusive group, unchecking the
// checked button has no effect: check another one instead.
void checkQuietly(QPushButton* button, bool checked)
{
    const QSignalBlocker blocker(button);
    std::optional<QSignalBlocker> groupBlocker;
    if (button->group())
        groupBlocker.emplace(button->group());
    button->setChecked(checked);
}

FadeControls createFadeControls(QWidget* parent, const QString& checkName, const QString& spinName,
                                const QString& baseName)
{
    FadeControls fade;
    fade.check = new QCheckBox(parent);
    fade.check->setObjectName(checkName);
    fade.check->setEnabled(false);
    fade.duration = new QDoubleSpinBox(parent);
    fade.duration->setObjectName(spinName);
    fade.duration->setDecimals(1);
    // The lowest duration is 0.1 s, so a fade is switched off by its check box, not by a duration
    // of zero.
    fade.duration->setRange(0.1, 60.0);
    fade.duration->setSingleStep(0.1);
    fade.duration->setValue(1.0);
    fade.duration->setSuffix(QStringLiteral(" s"));
    // As wide as its widest value with the unit ("60.0 s") in the font it ends up with, which the
    // spin box's own size hint follows.
    fade.duration->setFixedHeight(uiScaled(24));
    fade.duration->setMinimumWidth(uiScaled(41));
    fade.duration->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // valueChanged then waits until the entry is finished, so half-typed numbers do not become
    // fade requests.
    fade.duration->setKeyboardTracking(false);
    fade.step = createStepControl(fade.duration, baseName, parent);
    fade.step.control->setEnabled(false);
    fade.row = new QHBoxLayout;
    fade.row->setContentsMargins(0, 0, 0, 0);
    fade.row->setSpacing(uiScaled(6));
    // This stretch and the one at the end centre the pair. The caller still has to put the row
    // into a layout.
    fade.row->addStretch();
    fade.row->addWidget(fade.check);
    fade.row->addWidget(fade.step.control);
    fade.row->addStretch();
    return fade;
}

QComboBox* createListBox(QWidget* parent, const QString& objectName, int minimumContentsLength)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(objectName);
    list->setFixedHeight(uiScaled(24));
    list->setMinimumContentsLength(minimumContentsLength);
    // The width follows the given number of characters, not the longest entry, so a long clip name
    // cannot widen the panel.
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return list;
}
