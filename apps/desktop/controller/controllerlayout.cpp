#include "controller/controllerlayout.h"

#include "app/widgets/uimetrics.h"
#include "app/widgets/userinfobar.h"
#include "sync/widgets/syncfooterpresenter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QVBoxLayout>
#include <QWidget>

QVBoxLayout* createRootLayout(QWidget* window)
{
    auto* root = new QVBoxLayout(window);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    return root;
}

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
    root->addLayout(row, 1);
}

QWidget* addFooter(QVBoxLayout* root, QWidget* window, UserInfoCenter* userInfoCenter)
{
    auto* footer = new QWidget(window);
    footer->setObjectName(QStringLiteral("controllerWoodTrim"));
    footer->setAttribute(Qt::WA_StyledBackground, true);
    footer->setFixedHeight(uiScaled(24));
    // The skin's rule for this name holds it at a 4 px trim line, which would hide the message
    // bar; the footer's own sheet keeps the bar's height.
    footer->setStyleSheet(QStringLiteral("QWidget#controllerWoodTrim { min-height: %1px; max-height: %1px; }")
                              .arg(uiScaled(24)));
    auto* layout = new QHBoxLayout(footer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(uiScaled(8));

    auto* messageArea = new QWidget(footer);
    messageArea->setObjectName(QStringLiteral("footerMessageArea"));
    auto* areaLayout = new QHBoxLayout(messageArea);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    areaLayout->setSpacing(0);
    auto* bar = new UserInfoBar(userInfoCenter, messageArea);
    bar->setCompact(true);
    areaLayout->addWidget(bar);
    layout->addWidget(messageArea, 1);
    if (root)
        root->addWidget(footer);
    return footer;
}

void addSyncFooterItems(QWidget* footer, plovis::sync::SyncFooterPresenter* presenter)
{
    auto* layout = footer ? qobject_cast<QHBoxLayout*>(footer->layout()) : nullptr;
    if (!layout || !presenter)
        return;
    int index = 1;  // after the leading spacing when there is no word clock
    if (auto* clock = footer->findChild<QWidget*>(QStringLiteral("wordClockStatus"), Qt::FindDirectChildrenOnly))
        index = layout->indexOf(clock) + 1;
    layout->insertWidget(index, presenter->createFooterLabel(footer));
    auto* area = footer->findChild<QWidget*>(QStringLiteral("footerMessageArea"), Qt::FindDirectChildrenOnly);
    auto* areaLayout = area ? qobject_cast<QHBoxLayout*>(area->layout()) : nullptr;
    if (!areaLayout)
        return;
    areaLayout->insertWidget(0, presenter->createSyncBanner(area));
    areaLayout->insertWidget(1, presenter->createFooterMessageLabel(area));
}
