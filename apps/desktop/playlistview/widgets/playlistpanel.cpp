#include "playlistview/widgets/playlistpanel.h"

#include "operations/controlleroperations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>

PlaylistPanel::PlaylistPanel(PlaylistModel* model, QWidget* parent, bool createThumbnailer,
                             UserInfoCenter* infoCenter, bool createClock, ControllerOperations* operations)
    : QWidget(parent)
    , model(model)
    , infoCenter(infoCenter)
    , operations(operations ? operations : new ControllerOperations(this))
{
    // The thumbnail store and the clock are not part of this shell yet.
    Q_UNUSED(createThumbnailer)
    Q_UNUSED(createClock)

    auto* layout = new QHBoxLayout(this);
    editButton = new QPushButton(this);
    editButton->setObjectName(QStringLiteral("playlistEditButton"));
    onAirButton = new QPushButton(this);
    onAirButton->setObjectName(QStringLiteral("playlistOnAirButton"));
    layout->addWidget(editButton);
    layout->addWidget(onAirButton);
    updateActionButtons();
}

PlaylistPanel::~PlaylistPanel() = default;

void PlaylistPanel::setShortcutTooltips(const QString& editKeys, const QString& onAirKeys)
{
    editShortcutText = editKeys;
    onAirShortcutText = onAirKeys;
    editButton->setToolTip(qtTrId("playlist.edit.shortcut_tooltip").arg(editKeys));
    onAirButton->setToolTip(qtTrId("playlist.on_air.shortcut_tooltip").arg(onAirKeys));
    updateActionButtons();
}

void PlaylistPanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange && (!editShortcutText.isEmpty() || !onAirShortcutText.isEmpty()))
        setShortcutTooltips(editShortcutText, onAirShortcutText);
    QWidget::changeEvent(event);
}

// The ON AIR tooltip follows the key text from now on; the selection-dependent states arrive
// with the list.
void PlaylistPanel::updateActionButtons()
{
    if (!onAirShortcutText.isEmpty())
        onAirButton->setToolTip(qtTrId("playlist.on_air.shortcut_tooltip").arg(onAirShortcutText));
}
