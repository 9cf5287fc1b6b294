#include "playout/widgets/programpanel.h"

#include "operations/controlleroperations.h"

#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>

ProgramPanel::ProgramPanel(QWidget* parent, ControllerOperations* operations)
    : QWidget(parent)
    , operations(operations ? operations : new ControllerOperations(this))
{
    auto* layout = new QHBoxLayout(this);
    playButton = new QPushButton(this);
    playButton->setObjectName(QStringLiteral("programPlayButton"));
    pauseButton = new QPushButton(this);
    pauseButton->setObjectName(QStringLiteral("programPauseButton"));
    layout->addWidget(playButton);
    layout->addWidget(pauseButton);

    setPlaybackState(false, false);
}

ProgramPanel::~ProgramPanel() = default;

void ProgramPanel::setTransportShortcutText(const QString& keys)
{
    transportShortcutText_ = keys;
    pauseButton->setToolTip(qtTrId("program.pause.shortcut_tooltip").arg(keys));
    playButton->setToolTip(qtTrId("program.play.shortcut_tooltip").arg(keys));
}

void ProgramPanel::setPlaybackState(bool hasMedia, bool playing)
{
    const bool playActive = hasMedia && playing;
    if (hasMedia != hasMedia_ || playButton->property("active").toBool() != playActive)
        qInfo() << "STATE PROGRAM playback hasMedia=" << hasMedia << "playing=" << playing;
    hasMedia_ = hasMedia;
    playButton->setEnabled(hasMedia);
    pauseButton->setEnabled(hasMedia);
    setActiveProperty(pauseButton, hasMedia && !playing);
    setActiveProperty(playButton, playActive);
}

void ProgramPanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange && !transportShortcutText_.isEmpty())
        setTransportShortcutText(transportShortcutText_);
    QWidget::changeEvent(event);
}

// The skin paints lit buttons by this property; repolish only on a change.
void ProgramPanel::setActiveProperty(QPushButton* button, bool active)
{
    const QVariant current = button->property("active");
    if (current.isValid() && current.toBool() == active)
        return;
    button->setProperty("active", active);
    button->style()->unpolish(button);
    button->style()->polish(button);
    button->update();
}
