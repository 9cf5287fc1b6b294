/*
 * Stacks the controller window from top to bottom: the menu bar, a row of panels that takes the
 * spare height, and a footer of two rows with fixed heights. The functions share no variables;
 * addSyncFooterItems finds the widgets it needs by object name, so the names set in addFooter and
 * those looked up later must stay equal. It needs a footer from addFooter, and the word-clock
 * label must already be in place if the lamps are to follow it. An event filter on the message
 * area shows or hides that row as the labels inside it are shown or hidden.
 */
#include "controller/controllerlayout.h"

#include "app/widgets/uimetrics.h"
#include "app/widgets/userinfobar.h"
#include "sync/widgets/syncfooterpresenter.h"

#include <QChildEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

QVBoxLayout* createRootLayout(QWidget* window)
{
    auto* root = new QVBoxLayout(window);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    return root;
}

// The bar is a child of the window but has no place in a layout yet; addPanelsRow installs it.
QMenuBar* createMenuBar(QWidget* window)
{
    auto* menuBar = new QMenuBar(window);
    menuBar->setObjectName(QStringLiteral("applicationMenuBar"));
    return menuBar;
}

void addPanelsRow(QVBoxLayout* root, QMenuBar* menuBar, QWidget* editPanel, QWidget* playlistPanel,
                  QWidget* programPanel)
{
    if (!root)
        return;
    if (menuBar)
        root->setMenuBar(menuBar);
    auto* row = new QHBoxLayout;
    row->setAlignment(Qt::AlignHCenter);
    row->setContentsMargins(uiScaled(12), uiScaled(12), uiScaled(12), uiScaled(10));
    row->setSpacing(uiScaled(12));
    auto* editColumn = new QVBoxLayout;
    editColumn->setContentsMargins(0, 0, 0, 0);
    editColumn->setSpacing(uiScaled(8));
    if (editPanel)
        editColumn->addWidget(editPanel);
    row->addLayout(editColumn, 0);
    if (playlistPanel)
        row->addWidget(playlistPanel, 0);
    if (programPanel)
        row->addWidget(programPanel, 0);
    // Stretch 1 gives this row the height left over; the footer is added with stretch 0 and keeps
    // its own.
    root->addLayout(row, 1);
}

namespace {

// Shows the message row while any of its texts is shown, so an empty row takes no height.
class MessageRowWatcher : public QObject
{
public:
    explicit MessageRowWatcher(QWidget* row)
        : QObject(row)
        , row_(row)
    {
        timer_.setSingleShot(true);
        // An interval of 0 gathers a burst of events into one update() on the next pass of the
        // event loop, when the labels have settled.
        timer_.setInterval(0);
        connect(&timer_, &QTimer::timeout, this, [this] { update(); });
        watch(row);
        timer_.start();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ChildAdded:
            // The child may still be under construction at this point, so it just gets the filter;
            // its text and visibility are read later in update().
            if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
                watch(child);
            timer_.start();
            break;
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
        case QEvent::ChildRemoved:
            // update() shows and hides the row itself, so the row's own events must not schedule
            // another round.
            if (watched != row_)
                timer_.start();
            break;
        default:
            break;
        }
        // The filter merely observes, so each event goes on to its widget.
        return false;
    }

private:
    void watch(QWidget* widget)
    {
        widget->installEventFilter(this);
        // The search covers all levels, so labels inside the message bar are watched too.
        // Installing the same filter twice on a widget does not deliver events twice.
        for (QWidget* child : widget->findChildren<QWidget*>())
            child->installEventFilter(this);
    }

    void update()
    {
        // isVisibleTo(row_) asks whether a label would show if the row did. Plain isVisible() is
        // false for each label in a hidden row, so the row could not come back.
        bool shown = false;
        for (const QLabel* label : row_->findChildren<QLabel*>())
            shown = shown || (label->isVisibleTo(row_) && !label->text().isEmpty());
        // Equal values mean the row is in the wrong state: hidden (true) with a text to show
        // (true), or not hidden (false) with none (false). Otherwise nothing is touched, which
        // avoids needless layout work.
        if (row_->isHidden() == shown)
            row_->setVisible(shown);
    }

    QWidget* row_;
    QTimer timer_;
};

} // namespace

QWidget* addFooter(QVBoxLayout* root, QWidget* window, UserInfoCenter* userInfoCenter)
{
    auto* footer = new QWidget(window);
    footer->setObjectName(QStringLiteral("controllerWoodTrim"));
    footer->setAttribute(Qt::WA_StyledBackground, true);
    footer->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The skin's rule for this name holds it at a 4 px trim line, which would hide the rows; the
    // footer's own sheet lets its rows set its height.
    footer->setStyleSheet(QStringLiteral("QWidget#controllerWoodTrim { min-height: 0px; max-height: 16777215px; }"));
    auto* column = new QVBoxLayout(footer);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The messages (sync banner, sync messages, the message centre's bar) have a row of their own
    // over the whole width, shown while one of them is: in one line with the status items they
    // were cut at the narrower windows.
    auto* messageArea = new QWidget(footer);
    messageArea->setObjectName(QStringLiteral("footerMessageArea"));
    messageArea->setFixedHeight(uiScaled(24));
    auto* areaLayout = new QHBoxLayout(messageArea);
    areaLayout->setContentsMargins(uiScaled(8), 0, 0, 0);
    areaLayout->setSpacing(0);
    auto* bar = new UserInfoBar(userInfoCenter, messageArea);
    bar->setCompact(true);
    areaLayout->addWidget(bar, 1);
    column->addWidget(messageArea);
    // The message area owns the watcher as its parent, so no pointer is kept. The bar is already
    // inside and is picked up by the first watch().
    new MessageRowWatcher(messageArea);

    auto* statusRow = new QWidget(footer);
    statusRow->setObjectName(QStringLiteral("footerStatusRow"));
    statusRow->setFixedHeight(uiScaled(24));
    auto* layout = new QHBoxLayout(statusRow);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The spacing is index 0 and the stretch index 1: widgets inserted between them stay at the
    // left, those appended after the stretch go to the right.
    layout->addSpacing(uiScaled(8));
    layout->addStretch(1);
    column->addWidget(statusRow);
    if (root)
        root->addWidget(footer);
    return footer;
}

QHBoxLayout* footerRowLayout(QWidget* footer)
{
    if (!footer)
        return nullptr;
    if (auto* row = footer->findChild<QWidget*>(QStringLiteral("footerStatusRow"), Qt::FindDirectChildrenOnly))
        return qobject_cast<QHBoxLayout*>(row->layout());
    return qobject_cast<QHBoxLayout*>(footer->layout());
}

void addSyncFooterItems(QWidget* footer, plovis::sync::SyncFooterPresenter* presenter)
{
    QHBoxLayout* layout = footerRowLayout(footer);
    if (!layout || !presenter)
        return;
    int index = 1;  // after the leading spacing when there is no word clock
    // With the clock at index 1, right after the spacing, the lamps go to index 2. A clock outside
    // this layout gives -1 + 1 = 0, which puts them before the spacing.
    if (auto* clock = footer->findChild<QWidget*>(QStringLiteral("wordClockStatus")))
        index = layout->indexOf(clock) + 1;
    layout->insertWidget(index, presenter->createFooterLabel(footer));
    auto* area = footer->findChild<QWidget*>(QStringLiteral("footerMessageArea"), Qt::FindDirectChildrenOnly);
    auto* areaLayout = area ? qobject_cast<QHBoxLayout*>(area->layout()) : nullptr;
    if (!areaLayout)
        return;
    // The banner takes index 0 and the messages index 1, which moves the message bar to 2. Both
    // become children of the area, so the row's watcher picks them up through ChildAdded.
    areaLayout->insertWidget(0, presenter->createSyncBanner(area));
    areaLayout->insertWidget(1, presenter->createFooterMessageLabel(area));
}
