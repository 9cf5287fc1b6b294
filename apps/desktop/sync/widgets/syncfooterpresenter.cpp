#include "sync/widgets/syncfooterpresenter.h"

#include "app/localizedtext.h"
#include "app/widgets/controllerskin.h"
#include "app/widgets/footertooltipfilter.h"
#include "app/widgets/richtooltip.h"
#include "app/widgets/settingsstylesheet.h"
#include "app/widgets/uimetrics.h"
#include "app/widgets/wholetextlabel.h"
#include "sync/runtime/syncruntime.h"

#include <QDateTime>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace plovis::sync {

namespace {

// The take-back button is as high as its text needs (taller Japanese glyphs too), at least its
// design height; the banner grows with it, within the footer's row.
void fitTakeBackHeight(QWidget* banner, QPushButton* button)
{
    if (!banner || !button)
        return;
    button->ensurePolished();
    const int height = std::max(uiScaled(18), button->sizeHint().height());
    if (button->minimumHeight() != height || button->maximumHeight() != height)
        button->setFixedHeight(height);
    const int bannerHeight = std::max(uiScaled(20), height + 2 * uiScaled(1));
    if (banner->minimumHeight() != bannerHeight || banner->maximumHeight() != bannerHeight)
        banner->setFixedHeight(bannerHeight);
}

const QString kFooterLabelStyle = QStringLiteral("#syncFooterLabel { color: #c8ccd2; }");
const QString kFooterMessageStyle = QStringLiteral("#syncFooterMessageLabel { color: #FDD663; }");

template <typename Widget, typename Value, typename Getter, typename Setter>
void setIfChanged(Widget* widget, const Value& value, Getter get, Setter set)
{
    if ((widget->*get)() != value)
        (widget->*set)(value);
}

void setVisibleIfChanged(QWidget* widget, bool visible)
{
    if (widget->isHidden() == visible)
        widget->setVisible(visible);
}

// The question still means something: the primary could lead again now and has not asked yet.
bool takeBackApplies(const SyncDisplayState& state)
{
    return state.enabled && state.canTakeBack && !state.takeBackRequested;
}

} // namespace

SyncFooterPresenter::SyncFooterPresenter(Source sourceIn, QObject* parent)
    : QObject(parent)
    , source(std::move(sourceIn))
{
    if (!source.applicationState)
        source.applicationState = [] { return QGuiApplication::applicationState(); };
    if (!source.clock)
        source.clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    if (qGuiApp) {
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                &SyncFooterPresenter::applicationStateChanged);
    }
    refreshTimer.setInterval(kRefreshIntervalMs);
    connect(&refreshTimer, &QTimer::timeout, this, [this] {
        // The own output can fail without any signal of the coordinator.
        if (takeBackBox)
            withdrawStaleTakeBack(snapshot());
        if (footerLabel && snapshot().enabled)
            updateFooter();
    });
    refreshTimer.start();
}

SyncFooterPresenter::~SyncFooterPresenter()
{
    // The question belongs to the window, which may outlive us.
    delete takeBackBox.data();
}

SyncFooterPresenter* SyncFooterPresenter::attach(SyncRuntime* runtime)
{
    if (!runtime)
        return nullptr;
    Source source;
    source.state = [runtime] { return runtime->displayState(); };
    source.requestTakeBack = [runtime] { runtime->coordinator().requestTakeBack(); };
    auto* presenter = new SyncFooterPresenter(std::move(source), runtime);
    connect(runtime, &SyncRuntime::displayChanged, presenter, &SyncFooterPresenter::applySyncBanner);
    connect(&runtime->coordinator(), &SyncCoordinator::modeChanged, presenter, &SyncFooterPresenter::modeChanged);
    return presenter;
}

SyncDisplayState SyncFooterPresenter::snapshot() const
{
    return source.state ? source.state() : SyncDisplayState{};
}

qint64 SyncFooterPresenter::now() const
{
    return source.clock();
}

QWidget* SyncFooterPresenter::createSyncBanner(QWidget* parent)
{
    auto* widget = new QWidget(parent);
    widget->setObjectName(QStringLiteral("syncBanner"));
    widget->setAttribute(Qt::WA_StyledBackground, true);
    widget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    widget->setFixedHeight(uiScaled(20));
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(uiScaled(8), uiScaled(1), uiScaled(2), uiScaled(1));
    layout->setSpacing(uiScaled(8));
    auto* label = new QLabel(widget);
    label->setObjectName(QStringLiteral("syncBannerLabel"));
    // The failure reason in the text can come from the peer.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    label->setMinimumWidth(uiScaled(40));
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    layout->addWidget(label, 1);
    installFooterTooltipFilter(widget);
    widget->installEventFilter(this);
    auto* button = new QPushButton(LocalizedText("sync.banner.take_back").text(), widget);
    button->setObjectName(QStringLiteral("syncTakeBackButton"));
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedHeight(uiScaled(18));
    button->hide();
    connect(button, &QPushButton::clicked, this, &SyncFooterPresenter::takeBackClicked);
    layout->addWidget(button, 0);
    banner = widget;
    bannerLabel = label;
    takeBackButton = button;
    widget->hide();
    applySyncBanner();
    return widget;
}

QLabel* SyncFooterPresenter::createFooterLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("syncFooterLabel"));
    label->setTextFormat(Qt::RichText);
    label->setContentsMargins(uiScaled(10), 0, uiScaled(10), 0);
    installFooterTooltipFilter(label);
    label->installEventFilter(this);
    footerLabel = label;
    applySyncBanner();
    return label;
}

QLabel* SyncFooterPresenter::createFooterMessageLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("syncFooterMessageLabel"));
    label->setTextFormat(Qt::PlainText);
    label->setContentsMargins(uiScaled(6), 0, uiScaled(6), 0);
    label->setMinimumWidth(uiScaled(40));
    label->setStyleSheet(kFooterMessageStyle);
    installFooterTooltipFilter(label);
    label->installEventFilter(this);
    footerMessageLabel = label;
    applySyncBanner();
    return label;
}

bool SyncFooterPresenter::eventFilter(QObject* watched, QEvent* event)
{
    // The texts hang on the state; without this they would wait for its next change.
    if (event->type() == QEvent::LanguageChange) {
        if (watched == takeBackBox.data())
            retranslateTakeBackBox();
        else
            applySyncBanner();
    }
    return QObject::eventFilter(watched, event);
}

QString SyncFooterPresenter::footerTooltip(const SyncDisplayState& state) const
{
    return richTooltipHtml(LocalizedText("footer.tip.sync").text(), {syncStatusText(state), state.coordinatorStatus},
                           LocalizedText("footer.tip.sync_description").text());
}

void SyncFooterPresenter::updateFooter()
{
    if (!footerLabel && !footerMessageLabel)
        return;
    const SyncDisplayState state = snapshot();
    const QString tooltip = footerTooltip(state);
    if (QLabel* label = footerLabel.data()) {
        setVisibleIfChanged(label, state.enabled);
        setIfChanged(label, syncFooterText(state, now()), &QLabel::text, &QLabel::setText);
        const QMargins margins = label->contentsMargins();
        // A fixed sample, so the width does not follow the blinking or the offset.
        const int width = margins.left() + label->fontMetrics().horizontalAdvance(syncFooterWidthSample())
            + uiScaled(4) + margins.right();
        if (label->minimumWidth() != width || label->maximumWidth() != width)
            label->setFixedWidth(width);
        setIfChanged(label, tooltip, &QWidget::toolTip, &QWidget::setToolTip);
        setIfChanged(label, kFooterLabelStyle, &QWidget::styleSheet, &QWidget::setStyleSheet);
    }
    if (QLabel* label = footerMessageLabel.data()) {
        const QString text = syncFooterMessages(state).join(QStringLiteral(" \u00B7 "));
        setIfChanged(label, text, &QLabel::text, &QLabel::setText);
        keepLabelTextWhole(label);
        setVisibleIfChanged(label, state.enabled && !text.isEmpty());
        setIfChanged(label, tooltip, &QWidget::toolTip, &QWidget::setToolTip);
    }
}

void SyncFooterPresenter::applySyncBanner()
{
    updateFooter();
    if (!banner || !bannerLabel)
        return;
    const SyncDisplayState state = snapshot();
    withdrawStaleTakeBack(state);
    const SyncBannerChoice choice = chooseSyncBanner(state);
    if (QPushButton* button = takeBackButton.data()) {
        // Follows a change of the UI language.
        setIfChanged(button, LocalizedText("sync.banner.take_back").text(), &QAbstractButton::text,
                     &QAbstractButton::setText);
        setVisibleIfChanged(button, choice.takeBackButton);
        fitTakeBackHeight(banner.data(), button);
    }
    if (choice.banner == SyncBanner::None) {
        setVisibleIfChanged(banner, false);
        return;
    }
    setIfChanged(banner.data(), syncBannerStyleSheet(choice.colours, uiScaled(3), uiScaled(8)), &QWidget::styleSheet,
                 &QWidget::setStyleSheet);
    fitTakeBackHeight(banner.data(), takeBackButton.data());
    setIfChanged(bannerLabel.data(), choice.text, &QLabel::text, &QLabel::setText);
    keepLabelTextWhole(bannerLabel.data());
    const QString tooltip =
        richTooltipHtml(LocalizedText("footer.tip.sync").text(), {choice.text, syncStatusText(state)}, QString());
    setIfChanged(banner.data(), tooltip, &QWidget::toolTip, &QWidget::setToolTip);
    setVisibleIfChanged(banner, true);
}

void SyncFooterPresenter::takeBackClicked()
{
    const SyncDisplayState state = snapshot();
    if (state.demoted)
        offerTakeBack(true);
    else if (state.canTakeBack && source.requestTakeBack)
        source.requestTakeBack();
    applySyncBanner();
}

void SyncFooterPresenter::modeChanged(SyncCoordinator::Mode mode)
{
    if (mode != SyncCoordinator::Recovering)
        return;
    takeBackOffered = false;
    if (source.applicationState() == Qt::ApplicationActive) {
        QTimer::singleShot(0, this, [this] { offerTakeBack(false); });
        return;
    }
    // The program may never have been active yet (no state change to hear, just after start):
    // asked once it becomes active.
    appWasInactive = true;
}

void SyncFooterPresenter::applicationStateChanged(Qt::ApplicationState state)
{
    if (state != Qt::ApplicationActive) {
        appWasInactive = true;
        return;
    }
    if (!appWasInactive)
        return;
    appWasInactive = false;
    takeBackOffered = false;
    QTimer::singleShot(0, this, [this] { offerTakeBack(false); });
}

void SyncFooterPresenter::offerTakeBack(bool forced)
{
    const SyncDisplayState state = snapshot();
    if (!state.enabled || (takeBackOffered && !forced) || takeBackDialogOpen)
        return;
    if (!takeBackApplies(state))
        return;
    // A machine whose own output failed is asked only from the button.
    if (state.demoted && !forced)
        return;
    takeBackOffered = true;

    auto* box = new QMessageBox(banner ? banner->window() : nullptr);
    box->setObjectName(QStringLiteral("syncTakeBackDialog"));
    // Beside the ON AIR panel, never in front of its keys: not modal, and the keyboard stays with
    // the controller window (the buttons take the pointer).
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    box->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    box->setIcon(QMessageBox::Question);
    box->setStandardButtons(QMessageBox::NoButton);
    box->setPalette(controllerPalette(ControllerPaletteKind::Dialog));
    box->setStyleSheet(applySettingsStyleSheet(box->objectName()));
    QPushButton* returnButton = box->addButton(QString(), QMessageBox::AcceptRole);
    QPushButton* keepButton = box->addButton(QString(), QMessageBox::RejectRole);
    box->setDefaultButton(keepButton);
    box->setEscapeButton(keepButton);
    connect(box, &QMessageBox::finished, this, [this, box, returnButton] {
        const bool returnChosen = box->clickedButton() == returnButton;
        box->deleteLater();
        takeBackAnswered(returnChosen);
    });

    takeBackBox = box;
    takeBackBoxDemoted = state.demoted;
    retranslateTakeBackBox();
    box->installEventFilter(this);
    takeBackDialogOpen = true;
    box->show();
}

void SyncFooterPresenter::takeBackAnswered(bool returnChosen)
{
    if (!takeBackDialogOpen)
        return;
    takeBackDialogOpen = false;
    takeBackBox = nullptr;
    qInfo().noquote() << "SYNC take-back offer:" << (returnChosen ? "return to primary" : "keep secondary");
    // The link or the mode may have changed while the question was open.
    if (returnChosen && snapshot().canTakeBack && source.requestTakeBack)
        source.requestTakeBack();
    applySyncBanner();
}

void SyncFooterPresenter::retranslateTakeBackBox()
{
    QMessageBox* box = takeBackBox.data();
    if (!box)
        return;
    box->setWindowTitle(LocalizedText("sync.takeback.title").text());
    box->setText(LocalizedText("sync.takeback.question").text());
    box->setInformativeText(
        LocalizedText(takeBackBoxDemoted ? "sync.takeback.detail_demoted" : "sync.takeback.detail").text());
    for (QAbstractButton* button : box->buttons()) {
        const bool returns = box->buttonRole(button) == QMessageBox::AcceptRole;
        button->setText(LocalizedText(returns ? "sync.banner.take_back" : "sync.takeback.no").text());
    }
}

void SyncFooterPresenter::withdrawStaleTakeBack(const SyncDisplayState& state)
{
    QMessageBox* box = takeBackBox.data();
    if (!box || !takeBackDialogOpen || takeBackApplies(state))
        return;
    qInfo().noquote() << "SYNC take-back question closed: it no longer applies (" + state.coordinatorStatus + ")";
    // Answered as "Keep secondary": nothing is asked of the coordinator.
    box->reject();
}

} // namespace plovis::sync
