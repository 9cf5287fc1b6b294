/*
 * Keeps a copy of the DSK state and derives the three buttons from it in refresh(). The setters
 * store a value and call refresh() only when something changed, so frequent polling costs little.
 * Clicks change none of the stored state: they go out as signals, and the new state comes back
 * through the setters.
 */
#include "playout/widgets/programdskrow.h"

#include "app/widgets/uimetrics.h"
#include "edit/widgets/panelstyle.h"
#include "playout/widgets/programpanel_p.h"

#include <QHBoxLayout>
#include <QPushButton>

using namespace programpanel_detail;

// The QObject base gets no parent: the widgets belong to the panel, but this object's lifetime is
// up to its creator.
ProgramDskRow::ProgramDskRow(QWidget* panel)
{
    row = new QWidget(panel);
    QHBoxLayout* layout = buildActionSubPanel(row, QStringLiteral("programEffectsActionPanel"), QSizePolicy::Expanding,
                                              scaledMargins(10, 6, 10, 6));
    layout->setSpacing(s(6));
    layout->setAlignment(Qt::AlignHCenter);
    onButton = addTextButton(layout, QStringLiteral("DSK"));
    onButton->setObjectName(QStringLiteral("dskOnButton"));
    playButton = addTextButton(layout, upperTrId("common.play"));
    playButton->setObjectName(QStringLiteral("dskPlayButton"));
    pauseButton = addTextButton(layout, upperTrId("common.pause"));
    pauseButton->setObjectName(QStringLiteral("dskPauseButton"));
    for (QPushButton* button : {onButton, playButton, pauseButton})
        button->setFixedSize(uiScaledSize(100, 24));
    onButton->setCheckable(true);
    onButton->setProperty("modeButton", true);
    // The panel has no place for the row yet: it stays hidden, its state kept.
    row->hide();

    // clicked, unlike toggled, is not emitted by setChecked(), so refresh() can set the check mark
    // without sending a new request.
    connect(onButton, &QPushButton::clicked, this, &ProgramDskRow::toggleRequested);
    connect(playButton, &QPushButton::clicked, this, &ProgramDskRow::playRequested);
    connect(pauseButton, &QPushButton::clicked, this, &ProgramDskRow::pauseRequested);
}

// The DSK poll gives its state at every ON AIR poll: the same state again leaves the buttons,
// their tooltip and accessible name as they are (the language change refreshes them itself).
void ProgramDskRow::setState(int newState, const QString& newItemName, const QString& newError)
{
    if (newState == state && newItemName == itemName && newError == error)
        return;
    state = newState;
    itemName = newItemName;
    error = newError;
    refresh();
}

void ProgramDskRow::setOn(bool newOn)
{
    // Off again is not a repeat while playing is still set: after setTransport(true, true) with
    // the DSK off, setOn(false) passes and clears it.
    if (newOn == on && (on || !playing))
        return;
    on = newOn;
    // Without this the next switch-on would show PLAY as active before setTransport() has reported
    // anything; now it starts with PAUSE active.
    if (!on)
        playing = false;
    refresh();
}

void ProgramDskRow::setQueued(bool newQueued)
{
    // Affects only the DSK button's tooltip and accessible name, and those only while the state is
    // 1 and the DSK is off.
    if (newQueued == queued)
        return;
    queued = newQueued;
    refresh();
}

void ProgramDskRow::setTransport(bool newPlaying, bool enabled)
{
    if (newPlaying == playing && enabled == transportEnabled)
        return;
    playing = newPlaying;
    // Kept while the DSK is off too; refresh() combines it with on, so the buttons come up right
    // when the DSK goes on.
    transportEnabled = enabled;
    refresh();
}

void ProgramDskRow::setSelectable(bool newSelectable)
{
    if (newSelectable == selectable)
        return;
    selectable = newSelectable;
    refresh();
}

bool ProgramDskRow::canToggle() const
{
    // An active DSK can be switched off even with nothing selectable. A failed one (state 3) that
    // is off needs a selectable item.
    return on || state == 1 || selectable;
}

QList<QWidget*> ProgramDskRow::buttons() const
{
    return {onButton, playButton, pauseButton};
}

void ProgramDskRow::refresh()
{
    onButton->setEnabled(canToggle());
    onButton->setChecked(on);
    onButton->setText(QStringLiteral("DSK"));
    for (QPushButton* button : {playButton, pauseButton}) {
        button->setVisible(on);
        button->setEnabled(on && transportEnabled);
    }
    setActiveProperty(playButton, on && playing);
    setActiveProperty(pauseButton, on && !playing);

    QString toolTip;
    QString accessible;
    // A failure without a text has nothing to report and reads as idle in the cases below.
    const bool failed = state == 3 && !error.isEmpty();
    // The order is the priority: on hides a pending or failed state, and the queued case must
    // precede the plain state 1 case, which would otherwise catch it.
    if (on) {
        toolTip = qtTrId("program.dsk.off_tooltip");
        accessible = qtTrId("program.dsk.on_accessible");
    } else if (state == 1 && queued) {
        toolTip = tr1("program.dsk.queued_tooltip", itemName);
        accessible = qtTrId("program.dsk.queued_accessible");
    } else if (state == 1) {
        toolTip = tr1("program.dsk.preparing_tooltip", itemName);
        accessible = qtTrId("program.dsk.preparing_accessible");
    } else if (failed && selectable) {
        toolTip = tr1("program.dsk.error_tooltip", error);
        accessible = tr1("program.dsk.retry_accessible", error);
    } else if (failed) {
        toolTip = tr1("program.dsk.error_tooltip", error);
        accessible = tr1("program.dsk.select_accessible", error);
    } else if (selectable) {
        toolTip = qtTrId("program.dsk.send_tooltip");
        accessible = qtTrId("program.dsk.inactive_ready_accessible");
    } else {
        toolTip = qtTrId("program.dsk.select_tooltip");
        accessible = qtTrId("program.dsk.inactive_accessible");
    }
    // Clip names and error texts come from outside: shown as plain text.
    onButton->setToolTip(plainToolTip(toolTip));
    onButton->setAccessibleName(accessible);
}

// Also gives PLAY and PAUSE their first tooltips and accessible names, which the constructor
// leaves out. The DSK button's own depend on the state and are set in refresh(), not here.
void ProgramDskRow::retranslateUi()
{
    onButton->setText(QStringLiteral("DSK"));
    playButton->setText(upperTrId("common.play"));
    pauseButton->setText(upperTrId("common.pause"));
    playButton->setAccessibleName(qtTrId("program.dsk.play.tooltip"));
    playButton->setToolTip(qtTrId("program.dsk.play.tooltip"));
    pauseButton->setAccessibleName(qtTrId("program.dsk.pause.tooltip"));
    pauseButton->setToolTip(qtTrId("program.dsk.pause.tooltip"));
}
