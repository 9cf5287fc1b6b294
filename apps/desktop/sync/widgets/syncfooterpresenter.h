#pragma once

// The sync link on the controller window's footer: the role lamps with the secondary's offset
// ("syncFooterLabel"), the short messages ("syncFooterMessageLabel"), the coloured banner
// ("syncBanner") with its "Return to primary" button, and the take-back question
// ("syncTakeBackDialog") a recovering primary asks. The decisions come from the widget-free
// syncdisplay functions over one snapshot; this class only puts them on screen, every setter
// skipped when its value is unchanged.
//
// The widgets belong to the footer (their parent); the presenter keeps guarded pointers and skips
// a widget that has gone. A 500 ms timer keeps the lamps blinking. GUI thread only.
//
// The question never blocks the controller window: it is not modal and is shown without taking
// the keyboard, so that OFF AIR, FTB and every ON AIR key keep working while it is open, and it
// closes itself (as "Keep secondary") the moment it no longer applies: the link lost, the mode
// left Recovering, the own output failing, or the take-back already asked for.

#include "sync/runtime/syncdisplay.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class QLabel;
class QMessageBox;
class QPushButton;
class QWidget;

namespace plovis::sync {

class SyncRuntime;

class SyncFooterPresenter : public QObject
{
    Q_OBJECT

public:
    static constexpr int kRefreshIntervalMs = 500;

    struct Source
    {
        // The snapshot, read again before every decision (also after the question closed).
        std::function<SyncDisplayState()> state;
        std::function<void()> requestTakeBack;
        // QGuiApplication::applicationState when empty.
        std::function<Qt::ApplicationState()> applicationState;
        // QDateTime::currentMSecsSinceEpoch when empty; drives the blinking.
        std::function<qint64()> clock;
    };

    explicit SyncFooterPresenter(Source source, QObject* parent = nullptr);
    ~SyncFooterPresenter() override;

    // The program's presenter: a child of the runtime, reading its snapshot, redrawn on its
    // displayChanged and asking on its coordinator's entering Recovering.
    static SyncFooterPresenter* attach(SyncRuntime* runtime);

    QWidget* createSyncBanner(QWidget* parent);
    QLabel* createFooterLabel(QWidget* parent);
    QLabel* createFooterMessageLabel(QWidget* parent);

    // The footer, then the banner.
    void applySyncBanner();
    void updateFooter();
    // Asks whether this primary should lead again now; forced asks even after "Keep secondary"
    // and on a demoted machine (the banner's button).
    void offerTakeBack(bool forced);
    QString footerTooltip(const SyncDisplayState& state) const;

    // The automatic offers.
    void modeChanged(SyncCoordinator::Mode mode);
    void applicationStateChanged(Qt::ApplicationState state);

    bool isTakeBackOffered() const { return takeBackOffered; }
    bool isTakeBackDialogOpen() const { return takeBackDialogOpen; }

protected:
    // A change of the UI language redraws the footer, the banner and an open question.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SyncDisplayState snapshot() const;
    qint64 now() const;
    void takeBackClicked();
    void takeBackAnswered(bool returnChosen);
    // Closes an open question that no longer applies to this state.
    void withdrawStaleTakeBack(const SyncDisplayState& state);
    void retranslateTakeBackBox();

    Source source;
    QPointer<QWidget> banner;
    QPointer<QLabel> bannerLabel;
    QPointer<QPushButton> takeBackButton;
    QPointer<QLabel> footerLabel;
    QPointer<QLabel> footerMessageLabel;
    QPointer<QMessageBox> takeBackBox;
    bool takeBackBoxDemoted = false;
    bool appWasInactive = false;
    bool takeBackOffered = false;
    bool takeBackDialogOpen = false;
    QTimer refreshTimer;
};

} // namespace plovis::sync
