#include "outputwindows/widgets/videooutputcontrols.h"

#include "app/settingsstore.h"
#include "app/widgets/settingsstylesheet.h"
#include "app/widgets/uimetrics.h"
#include "multioutput/widgets/screendisplayname.h"
#include "outputwindows/widgets/viewmenucontroller.h"
#include "outputwindows/widgets/windowtopmost.h"
#include "settings/videooutputsettings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

namespace plovis {

namespace {

constexpr char kStartup4kProperty[] = "video.startupProgramOutput4k";

QLabel* addLabel(QLayout* layout, const char* objectName, const char* role, bool wordWrap)
{
    auto* label = new QLabel;
    if (objectName)
        label->setObjectName(QLatin1String(objectName));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wordWrap);
    setSettingsRole(label, role);
    layout->addWidget(label);
    return label;
}

bool readProgramOutput4kSetting()
{
    const auto settings = openSettingsFile();
    return settings->value(QStringLiteral("video/programOutput4k"), false).toBool();
}

ProgramFullscreenScaling readScaling()
{
    const auto settings = openSettingsFile();
    return readProgramFullscreenScaling(*settings);
}

} // namespace

VideoOutputControls::VideoOutputControls(ViewMenuController* controller_, QWidget* parent)
    : QWidget(parent)
    , controller(controller_)
{
    setObjectName(QStringLiteral("videoOutputControls"));
    const QVariant startup = qApp->property(kStartup4kProperty);
    if (startup.isValid()) {
        startupIs4k = startup.toBool();
    } else {
        startupIs4k = readProgramOutput4kSetting();
        qApp->setProperty(kStartup4kProperty, startupIs4k);
    }
    buildTree();
    connectControls();
    retranslateVideoOutputControls();
    auto* timer = new QTimer(this);
    timer->setInterval(250);
    connect(timer, &QTimer::timeout, this, [this] {
        if (isVisible())
            refreshVideoOutputControls();
    });
    timer->start();
    refreshVideoOutputControls();
}

void VideoOutputControls::buildTree()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(uiScaled(16));

    programGroup = new QGroupBox(this);
    programGroup->setObjectName(QStringLiteral("videoOutputProgramGroup"));
    layout->addWidget(programGroup);
    auto* program = new QVBoxLayout(programGroup);
    program->setSpacing(uiScaled(10));
    alwaysOnTopCheckBox = new QCheckBox;
    alwaysOnTopCheckBox->setObjectName(QStringLiteral("videoOutputAlwaysOnTopCheckBox"));
    program->addWidget(alwaysOnTopCheckBox);
    minimizeButton = new QPushButton;
    minimizeButton->setObjectName(QStringLiteral("videoOutputMinimizeButton"));
    program->addWidget(minimizeButton, 0, Qt::AlignLeft);
    displayLabel = addLabel(program, nullptr, "fieldLabel", false);
    displayComboBox = new QComboBox;
    displayComboBox->setObjectName(QStringLiteral("videoOutputDisplayComboBox"));
    program->addWidget(displayComboBox);
    displayLabel->setBuddy(displayComboBox);
    resolutionLabel = addLabel(program, nullptr, "fieldLabel", false);
    resolutionComboBox = new QComboBox;
    resolutionComboBox->setObjectName(QStringLiteral("videoOutputResolutionComboBox"));
    resolutionComboBox->addItem(QStringLiteral("1080p (1920 x 1080)"), false);
    resolutionComboBox->addItem(QStringLiteral("4K (3840 x 2160)"), true);
    program->addWidget(resolutionComboBox);
    resolutionLabel->setBuddy(resolutionComboBox);
    resolutionNote = addLabel(program, "videoOutputResolutionNote", "description", true);
    resolutionStatus = addLabel(program, "videoOutputResolutionStatus", "status", true);
    scalingLabel = addLabel(program, nullptr, "fieldLabel", false);
    scalingComboBox = new QComboBox;
    scalingComboBox->setObjectName(QStringLiteral("videoOutputFullscreenScalingComboBox"));
    scalingComboBox->addItem(QString(), 0);
    scalingComboBox->addItem(QString(), 1);
    program->addWidget(scalingComboBox);
    scalingLabel->setBuddy(scalingComboBox);
    scalingNote = addLabel(program, "videoOutputFullscreenScalingNote", "description", true);
    scalingStatus = addLabel(program, "videoOutputFullscreenScalingStatus", "error", true);
    scalingStatus->hide();

    controllerGroup = new QGroupBox(this);
    layout->addWidget(controllerGroup);
    auto* controllerLayout = new QVBoxLayout(controllerGroup);
    controllerFullScreenCheckBox = new QCheckBox;
    controllerFullScreenCheckBox->setObjectName(QStringLiteral("videoOutputControllerFullScreenCheckBox"));
    controllerLayout->addWidget(controllerFullScreenCheckBox);
}

void VideoOutputControls::connectControls()
{
    connect(alwaysOnTopCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        if (controller) {
            controller->setProgramAlwaysOnTop(on);
            controller->syncViewState();
        }
        refreshVideoOutputControls();
    });
    connect(minimizeButton, &QPushButton::clicked, this, [this] {
        if (controller)
            controller->minimizeProgramOutput();
    });
    connect(displayComboBox, &QComboBox::activated, this, &VideoOutputControls::displayActivated);
    connect(resolutionComboBox, &QComboBox::currentIndexChanged, this, &VideoOutputControls::resolutionChosen);
    connect(scalingComboBox, &QComboBox::currentIndexChanged, this, &VideoOutputControls::scalingChosen);
    connect(controllerFullScreenCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        if (controller) {
            controller->setControllerFullScreen(on);
            controller->syncViewState();
        }
        refreshVideoOutputControls();
    });
    if (!controller)
        return;
    const QList<QAction*> menuItems = {
        controller->fullscreenMenu() ? controller->fullscreenMenu()->menuAction() : nullptr,
        controller->controllerMenu() ? controller->controllerMenu()->menuAction() : nullptr,
        controller->alwaysOnTopAction(), controller->minimizeAction(),
        controller->displayTargetMenuObject() ? controller->displayTargetMenuObject()->menuAction() : nullptr,
        controller->controllerFullScreenActionObject()};
    for (QAction* item : menuItems) {
        if (item)
            connect(item, &QAction::changed, this, &VideoOutputControls::retranslateVideoOutputControls);
    }
}

void VideoOutputControls::retranslateVideoOutputControls()
{
    if (controller) {
        if (QMenu* menu = controller->fullscreenMenu())
            programGroup->setTitle((menu->title()));
        if (QMenu* menu = controller->controllerMenu())
            controllerGroup->setTitle((menu->title()));
        if (QAction* action = controller->alwaysOnTopAction())
            alwaysOnTopCheckBox->setText((action->text()));
        if (QAction* action = controller->controllerFullScreenActionObject())
            controllerFullScreenCheckBox->setText((action->text()));
        if (QAction* action = controller->minimizeAction())
            minimizeButton->setText((action->text()));
        if (QMenu* menu = controller->displayTargetMenuObject())
            displayLabel->setText((menu->title()));
    }
    displayComboBox->setAccessibleName(displayLabel->text());
    resolutionLabel->setText(qtTrId("settings.video_output.maximum_resolution"));
    resolutionComboBox->setAccessibleName(resolutionLabel->text());
    resolutionNote->setText(qtTrId("settings.video_output.resolution_note"));
    updateResolutionStatus();
    scalingLabel->setText(qtTrId("settings.video_output.scaling"));
    scalingComboBox->setItemText(0, qtTrId("settings.video_output.scaling_stretch"));
    scalingComboBox->setItemText(1, qtTrId("settings.video_output.scaling_fit"));
    scalingComboBox->setAccessibleName(scalingLabel->text());
    scalingNote->setText(qtTrId("settings.video_output.scaling_note"));
    syncScalingComboBox();
    // "None (Controller only)" and the screens' names ("[Main]") are translated texts too.
    syncDisplayList();
}

void VideoOutputControls::updateResolutionStatus()
{
    const bool stored4k = readProgramOutput4kSetting();
    {
        const QSignalBlocker blocker(resolutionComboBox);
        resolutionComboBox->setCurrentIndex(stored4k ? 1 : 0);
    }
    const QString current = resolutionComboBox->itemText(startupIs4k ? 1 : 0);
    if (resolutionSaveFailed)
        resolutionStatus->setText(qtTrId("settings.video_output.resolution_save_failed"));
    else if (stored4k == startupIs4k)
        resolutionStatus->setText(qtTrId("settings.video_output.resolution_current").arg(current));
    else
        resolutionStatus->setText(qtTrId("settings.video_output.resolution_pending").arg(current));
}

void VideoOutputControls::syncScalingComboBox()
{
    const QSignalBlocker blocker(scalingComboBox);
    scalingComboBox->setCurrentIndex(readScaling() == ProgramFullscreenScaling::Fit ? 1 : 0);
}

void VideoOutputControls::refreshVideoOutputControls()
{
    updateResolutionStatus();
    syncScalingComboBox();
    {
        const QSignalBlocker onTopBlocker(alwaysOnTopCheckBox);
        const QSignalBlocker fullScreenBlocker(controllerFullScreenCheckBox);
        QWidget* program = controller ? controller->programWindow() : nullptr;
        QWidget* controllerWindow = controller ? controller->controllerWindowWidget() : nullptr;
        alwaysOnTopCheckBox->setChecked(isWindowTopmost(program));
        alwaysOnTopCheckBox->setEnabled(controller && controller->canKeepProgramOnTop());
        controllerFullScreenCheckBox->setChecked(controllerWindow && controllerWindow->isFullScreen());
    }
    syncDisplayList();
}

void VideoOutputControls::syncDisplayList()
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    const QString noneText = qtTrId("settings.video_output.display_none");
    bool current = screens.size() == listedScreens.size() && displayComboBox->count() == screens.size() + 1
                   && displayComboBox->itemText(0) == noneText;
    for (qsizetype i = 0; current && i < screens.size(); ++i)
        current = listedScreens.at(i) == screens.at(i) && displayComboBox->itemText(int(i) + 1) == displayName(screens.at(i));
    const QSignalBlocker blocker(displayComboBox);
    if (!current) {
        displayComboBox->clear();
        listedScreens.clear();
        displayComboBox->addItem(noneText);
        for (QScreen* screen : screens) {
            listedScreens.append(screen);
            displayComboBox->addItem(displayName(screen));
        }
    }
    int selected = 0;
    if (controller && !controller->isOutput1DisplayNone())
        selected = int(screens.indexOf(screenOfWidget(controller->programWindow()))) + 1;
    displayComboBox->setCurrentIndex(selected);
}

void VideoOutputControls::displayActivated(int index)
{
    if (controller) {
        if (index == 0) {
            controller->saveOutput1Display(nullptr);
        } else if (index >= 1 && index - 1 < listedScreens.size()) {
            if (QScreen* screen = listedScreens.at(index - 1))
                controller->saveOutput1Display(screen);
        }
    }
    refreshVideoOutputControls();
}

void VideoOutputControls::resolutionChosen()
{
    {
        const auto settings = openSettingsFile();
        resolutionSaveFailed = !saveProgramOutput4k(*settings, resolutionComboBox->currentData().toBool());
    }
    updateResolutionStatus();
}

void VideoOutputControls::scalingChosen()
{
    bool stored = false;
    {
        const auto settings = openSettingsFile();
        stored = saveProgramFullscreenScaling(*settings,
                                              ProgramFullscreenScaling(scalingComboBox->currentData().toInt() == 1));
    }
    if (stored) {
        scalingStatus->clear();
        scalingStatus->hide();
    } else {
        scalingStatus->setText(qtTrId("settings.video_output.scaling_save_failed"));
        scalingStatus->show();
    }
    syncScalingComboBox();
}

} // namespace plovis
