#include "previewguides/widgets/previewguidecontroller.h"

#include "previewguides/previewguidedrawing.h"
#include "previewguides/previewguidesettings.h"
#include "previewguides/widgets/previewguideoverlay.h"

#include <QAction>
#include <QMenu>

#include <array>

namespace plovis {

namespace {

struct BitText
{
    int bit;
    const char* textId;
};

constexpr std::array<BitText, 7> kGuideTexts{{
    {PreviewGuideRatio4x3, QT_TRID_NOOP("menu.view.guides.ratio_4_3")},
    {PreviewGuideRatio1x1, QT_TRID_NOOP("menu.view.guides.ratio_1_1")},
    {PreviewGuideRatio9x16, QT_TRID_NOOP("menu.view.guides.ratio_9_16")},
    {PreviewGuideRatio239x1, QT_TRID_NOOP("menu.view.guides.ratio_2_39")},
    {PreviewGuideSafeAreas, QT_TRID_NOOP("menu.view.guides.safe_areas")},
    {PreviewGuideThirds, QT_TRID_NOOP("menu.view.guides.thirds")},
    {PreviewGuideCenter, QT_TRID_NOOP("menu.view.guides.center")},
}};

constexpr std::array<BitText, 4> kCounterTexts{{
    {PreviewCounterSourceTimecode, QT_TRID_NOOP("menu.view.guides.counter_tc")},
    {PreviewCounterRemaining, QT_TRID_NOOP("menu.view.guides.counter_remain")},
    {PreviewCounterTotal, QT_TRID_NOOP("menu.view.guides.counter_total")},
    {PreviewCounterPanelTimer, QT_TRID_NOOP("menu.view.guides.counter_timer")},
}};

const char* textOfBit(const auto& table, int bit)
{
    for (const BitText& entry : table) {
        if (entry.bit == bit)
            return entry.textId;
    }
    return "";
}

QAction* checkableAction(QMenu* menu, const QString& objectName, bool checked)
{
    QAction* action = menu->addAction(QString());
    action->setObjectName(objectName);
    action->setCheckable(true);
    action->setChecked(checked);
    return action;
}

int maskOf(const QList<std::pair<QAction*, int>>& actions)
{
    int mask = 0;
    for (const auto& [action, bit] : actions) {
        if (action->isChecked())
            mask |= bit;
    }
    return mask;
}

} // namespace

PreviewGuideController::PreviewGuideController(QMenu* viewMenu, QWidget* editPreview, QWidget* onAirPreview,
                                               QObject* parent)
    : QObject(parent)
{
    if (editPreview)
        editOverlay_ = new PreviewGuideOverlay(editPreview);
    if (onAirPreview)
        onAirOverlay_ = new PreviewGuideOverlay(onAirPreview);
    if (!viewMenu)
        return;
    menu_ = viewMenu->addMenu(QString());
    menu_->setObjectName(QStringLiteral("previewGuidesMenu"));
    buildMenu();
    retranslate();
    applyToOverlays();
}

PreviewGuideController::~PreviewGuideController()
{
    delete editOverlay_.data();
    delete onAirOverlay_.data();
    for (const QPointer<PreviewGuideOverlay>& overlay : std::as_const(attached_))
        delete overlay.data();
    counterProvider_ = nullptr;
    changeHandler_ = nullptr;
}

void PreviewGuideController::buildMenu()
{
    const PreviewGuideSettings settings = readPreviewGuideSettings();
    editAction_ = checkableAction(menu_, QStringLiteral("previewGuidesEditAction"), settings.edit);
    onAirAction_ = checkableAction(menu_, QStringLiteral("previewGuidesOnAirAction"), settings.onAir);
    adaptiveAction_ = checkableAction(menu_, QStringLiteral("previewGuidesAdaptiveAction"), settings.adaptive);
    menu_->addSeparator();
    for (const BitText& guide : kGuideTexts)
        guideActions_.append({checkableAction(menu_, QString(), settings.guides & guide.bit), guide.bit});
    menu_->addSeparator();
    for (const BitText& counter : kCounterTexts) {
        QAction* action = checkableAction(menu_, QStringLiteral("previewCounterAction%1").arg(counter.bit),
                                          settings.onAirCounters & counter.bit);
        counterActions_.append({action, counter.bit});
        // Connected first, so the ON AIR panel builds its rows before the settings are saved.
        connect(action, &QAction::toggled, this, [this] {
            if (counterProvider_)
                counterProvider_(counterMask());
        });
    }
    QList<QAction*> all{editAction_, onAirAction_, adaptiveAction_};
    for (const auto& entry : std::as_const(guideActions_))
        all.append(entry.first);
    for (const auto& entry : std::as_const(counterActions_))
        all.append(entry.first);
    for (QAction* action : all)
        connect(action, &QAction::toggled, this, &PreviewGuideController::toggled);
}

void PreviewGuideController::toggled()
{
    applyToOverlays();
    saveGuideSettings();
    if (changeHandler_)
        changeHandler_();
}

void PreviewGuideController::attachOverlay(QWidget* videoWidget)
{
    if (!videoWidget)
        return;
    attached_.append(new PreviewGuideOverlay(videoWidget));
    applyToOverlays();
}

int PreviewGuideController::guideMask() const
{
    return maskOf(guideActions_);
}

int PreviewGuideController::counterMask() const
{
    return maskOf(counterActions_);
}

void PreviewGuideController::applyToOverlays()
{
    const int mask = guideMask();
    const bool adaptive = adaptiveAction_ && adaptiveAction_->isChecked();
    const bool edit = editAction_ && editAction_->isChecked();
    const bool onAir = onAirAction_ && onAirAction_->isChecked();
    if (editOverlay_)
        editOverlay_->setGuideState(edit, mask, adaptive);
    if (onAirOverlay_)
        onAirOverlay_->setGuideState(onAir, mask, adaptive);
    for (const QPointer<PreviewGuideOverlay>& overlay : std::as_const(attached_)) {
        if (overlay)
            overlay->setGuideState(onAir, mask, adaptive);
    }
}

void PreviewGuideController::retranslate()
{
    if (!menu_)
        return;
    menu_->setTitle(qtTrId("menu.view.guides"));
    editAction_->setText(qtTrId("menu.view.guides.edit"));
    onAirAction_->setText(qtTrId("menu.view.guides.on_air"));
    adaptiveAction_->setText(qtTrId("menu.view.guides.adaptive"));
    for (const auto& [action, bit] : std::as_const(guideActions_))
        action->setText(qtTrId(textOfBit(kGuideTexts, bit)));
    for (const auto& [action, bit] : std::as_const(counterActions_))
        action->setText(qtTrId(textOfBit(kCounterTexts, bit)));
}

void PreviewGuideController::saveGuideSettings()
{
    PreviewGuideSettings settings;
    settings.edit = editAction_ && editAction_->isChecked();
    settings.onAir = onAirAction_ && onAirAction_->isChecked();
    settings.guides = guideMask();
    settings.onAirCounters = counterMask();
    settings.adaptive = adaptiveAction_ && adaptiveAction_->isChecked();
    if (!writePreviewGuideSettings(settings))
        qWarning("The preview guide settings could not be saved.");
}

void PreviewGuideController::setCounterProvider(std::function<void(int)> provider)
{
    counterProvider_ = std::move(provider);
    if (counterProvider_)
        counterProvider_(counterMask());
}

void PreviewGuideController::setChangeHandler(std::function<void()> handler)
{
    changeHandler_ = std::move(handler);
}

void PreviewGuideController::setOnAirCounters(const QList<PreviewCounterRow>& rows)
{
    if (onAirOverlay_)
        onAirOverlay_->setCounters(counterMask() != 0 ? rows : QList<PreviewCounterRow>{});
}

QList<PreviewGuideOverlay*> PreviewGuideController::attachedOverlays() const
{
    QList<PreviewGuideOverlay*> overlays;
    for (const QPointer<PreviewGuideOverlay>& overlay : attached_)
        overlays.append(overlay.data());
    return overlays;
}

} // namespace plovis
