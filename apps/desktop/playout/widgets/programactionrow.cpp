/*
 * Builds the OFF AIR, PLAY, PAUSE and FTB buttons and owns the DSK row that goes with them. A
 * click changes nothing here: it only emits a signal, and a button's look changes when
 * setPlaybackState or setFtbActive is called with the new state. That state is kept partly in the
 * buttons' own "active" property, which isPlayActive and isFtbActive read back. Texts and
 * accessible names are set by retranslateUi, which also replays the stored shortcut text.
 */
#include "playout/widgets/programactionrow.h"

#include "edit/widgets/panelstyle.h"
#include "playout/widgets/programdskrow.h"
#include "playout/widgets/programpanel_p.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QPushButton>

using namespace programpanel_detail;

// The row gives QObject no parent, so the panel does not delete it together with the widgets.
// Whoever creates the row has to manage its lifetime.
ProgramActionRow::ProgramActionRow(QWidget* panel)
{
    actionPanel = new QWidget(panel);
    actionPanel->setObjectName(QStringLiteral("programActionPanel"));
    actionPanel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* actionLayout = new QHBoxLayout(actionPanel);
    actionLayout->setContentsMargins(0, 0, 0, 0);
    actionLayout->setSpacing(s(6));

    // A child of the panel, not of this row: it has its own place once the panel shows it.
    dskRow = std::make_unique<ProgramDskRow>(panel);

    auto* transportActionPanel = new QWidget(actionPanel);
    QHBoxLayout* transportLayout =
        buildActionSubPanel(transportActionPanel, QStringLiteral("programTransportActionPanel"),
                            QSizePolicy::Expanding, scaledMargins(10, 12, 10, 12));
    transportLayout->setSpacing(s(6));
    offAirButton = addTextButton(transportLayout, qtTrId("program.off_air"));
    offAirButton->setObjectName(QStringLiteral("offAirButton"));
    playButton = addTextButton(transportLayout, upperTrId("common.play"));
    playButton->setObjectName(QStringLiteral("programPlayButton"));
    pauseButton = addTextButton(transportLayout, upperTrId("common.pause"));
    pauseButton->setObjectName(QStringLiteral("programPauseButton"));

    ftbActionPanel = new QWidget(actionPanel);
    QHBoxLayout* ftbLayout = buildActionSubPanel(ftbActionPanel, QStringLiteral("programFtbActionPanel"),
                                                 QSizePolicy::Fixed, scaledMargins(10, 12, 10, 12));
    ftbButton = addTextButton(ftbLayout, QStringLiteral("FTB"));
    ftbButton->setObjectName(QStringLiteral("ftbButton"));
    // Starts at the audio strip's full width, s(224), until setFtbPanelWidth gives another one.
    ftbActionPanel->setFixedWidth(s(224));

    for (QPushButton* button : {offAirButton, playButton, pauseButton, ftbButton}) {
        button->setMinimumWidth(s(60));
        button->setFixedHeight(s(24));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // Stretch 1 against 0: the transport buttons take all the width that the fixed FTB panel
    // leaves.
    actionLayout->addWidget(transportActionPanel, 1);
    actionLayout->addWidget(ftbActionPanel, 0);

    connect(offAirButton, &QPushButton::clicked, this, &ProgramActionRow::offAirRequested);
    connect(playButton, &QPushButton::clicked, this, &ProgramActionRow::playRequested);
    connect(pauseButton, &QPushButton::clicked, this, &ProgramActionRow::pauseRequested);
    connect(ftbButton, &QPushButton::clicked, this, &ProgramActionRow::ftbRequested);
}

// Defined here because the header only forward-declares ProgramDskRow, and std::unique_ptr needs
// the complete type to delete it.
ProgramActionRow::~ProgramActionRow() = default;

void ProgramActionRow::setTransportShortcutText(const QString& keys)
{
    // Kept so that retranslateUi can build the tooltips again in a new language.
    shortcutText = keys;
    pauseButton->setToolTip(tr1("program.pause.shortcut_tooltip", keys));
    playButton->setToolTip(tr1("program.play.shortcut_tooltip", keys));
}

void ProgramActionRow::setPlaybackState(bool hasMedia, bool playing)
{
    const bool playActive = hasMedia && playing;
    // Compares with the previous state, so it has to run before media and the "active" properties
    // are overwritten below. A call with hasMedia=false and playing=true on a fresh row logs
    // nothing, because playActive is still false.
    if (hasMedia != media || playButton->property("active").toBool() != playActive)
        qInfo() << "STATE PROGRAM playback hasMedia=" << hasMedia << "playing=" << playing;
    media = hasMedia;
    for (QPushButton* button : {offAirButton, pauseButton, playButton})
        button->setEnabled(hasMedia);
    setActiveProperty(offAirButton, false);
    // With media exactly one of PLAY and PAUSE is active; without media neither is, whatever
    // playing says.
    setActiveProperty(pauseButton, hasMedia && !playing);
    setActiveProperty(playButton, playActive);
}

bool ProgramActionRow::isPlayActive() const
{
    return media && playButton->property("active").toBool();
}

void ProgramActionRow::setOffAirButtonVisible(bool visible)
{
    offAirButton->setVisible(visible);
}

void ProgramActionRow::setFtbActive(bool active)
{
    if (ftbButton->property("active").toBool() != active)
        qInfo() << "STATE FTB active=" << active;
    setActiveProperty(ftbButton, active);
}

bool ProgramActionRow::isFtbActive() const
{
    return ftbButton->property("active").toBool();
}

void ProgramActionRow::setFtbPanelVisible(bool visible)
{
    // Stored separately because QWidget::isVisible() would also be false while a parent is hidden.
    ftbVisible = visible;
    ftbActionPanel->setVisible(visible);
}

void ProgramActionRow::setFtbPanelWidth(int width)
{
    ftbActionPanel->setFixedWidth(width);
}

QList<QWidget*> ProgramActionRow::buttons() const
{
    return dskRow->buttons() + QList<QWidget*>{offAirButton, playButton, pauseButton, ftbButton};
}

void ProgramActionRow::retranslateUi()
{
    // The transport panel has no member of its own and is reached as the parent of offAirButton,
    // so that button has to stay a direct child of it.
    const std::pair<QWidget*, const char*> panels[] = {
        {actionPanel, QT_TRID_NOOP("program.actions.accessible")},
        {dskRow->widget(), QT_TRID_NOOP("program.effects.accessible")},
        {offAirButton->parentWidget(), QT_TRID_NOOP("program.transport.accessible")},
        {ftbActionPanel, QT_TRID_NOOP("program.ftb.accessible")}};
    for (const auto& [widget, id] : panels)
        widget->setAccessibleName(qtTrId(id));
    offAirButton->setText(qtTrId("program.off_air"));
    ftbButton->setText(QStringLiteral("FTB"));
    dskRow->retranslateUi();
    pauseButton->setText(upperTrId("common.pause"));
    playButton->setText(upperTrId("common.play"));
    offAirButton->setAccessibleName(qtTrId("program.off_air.accessible"));
    ftbButton->setAccessibleName(qtTrId("program.ftb.accessible"));
    pauseButton->setAccessibleName(qtTrId("program.pause.accessible"));
    playButton->setAccessibleName(qtTrId("program.play.accessible"));
    if (shortcutText.isEmpty())
        playButton->setToolTip(qtTrId("program.play.tooltip"));
    else
        setTransportShortcutText(shortcutText);
    dskRow->refresh();
}
