/*
 * Shows the deck time and turns the operator's clicks on the time row into signals. Clicking the
 * mode button goes through cycleDeckTimeMode(), which stores and announces the new mode; the new
 * time text comes back from outside through showTime(). Each changed text then passes through
 * holdTimeDisplaySize(), which pins the label's size while it fits, and eventFilter() undoes that
 * when the font or style changes. The eight transport buttons are only built, labelled and lit
 * here: their clicks are not connected, and their index in transportButtons_ is what ties names,
 * texts and lamps together.
 */
#include "edit/widgets/edittransportmodule.h"

#include "edit/decktimemode.h"
#include "edit/editdecktime.h"
#include "edit/widgets/editpanelbuilders_p.h"
#include "edit/widgets/panelstyle.h"

#include "app/widgets/uimetrics.h"
#include "media/sourcetimecode.h"

#include <QDebug>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr const char* kDeck = "edit";
constexpr int kTimeDisplayMinimumWidth = 200;

// Holding the button repeats its click: the first repeat comes after 400 ms, then one every 80 ms
// (480, 560 and so on), and each click asks for one more frame step.
QPushButton* addFrameButton(QHBoxLayout* row, int glyph, const QString& objectName)
{
    QPushButton* button = addTransportButton(row, glyph, objectName);
    button->setAutoRepeat(true);
    button->setAutoRepeatDelay(400);
    button->setAutoRepeatInterval(80);
    return button;
}

} // namespace

EditTransportModule::EditTransportModule(QWidget* parent)
    : HardwarePanelWidget(0, parent)
{
    setObjectName(QStringLiteral("editTransportModule"));
    setAccessibleName(qtTrId("edit.transport.accessible"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(uiScaled(10), uiScaled(8), uiScaled(10), uiScaled(8));

    auto* timeRow = new QHBoxLayout;
    timeRow->setContentsMargins(0, 0, 0, 0);
    timeRow->setSpacing(uiScaled(6));
    timeModeButton_ = new QPushButton(this);
    timeModeButton_->setObjectName(QStringLiteral("editTimeModeButton"));
    timeModeButton_->setProperty("remainingModeButton", true);
    timeModeButton_->setFixedSize(uiScaledSize(64, 22));
    timeModeButton_->setFocusPolicy(Qt::NoFocus);
    timeRow->addWidget(timeModeButton_);
    timeRow->addStretch(1);
    frameBackButton_ = addFrameButton(timeRow, 8, QStringLiteral("editFrameBackButton"));
    timeDisplay_ = new QLabel(this);
    timeDisplay_->setObjectName(QStringLiteral("editTimeDisplay"));
    timeDisplay_->setAlignment(Qt::AlignCenter);
    timeDisplay_->setMinimumWidth(uiScaled(kTimeDisplayMinimumWidth));
    // Lets eventFilter() see font and style changes of the label, after which a held size may no
    // longer fit.
    timeDisplay_->installEventFilter(this);
    timeRow->addWidget(timeDisplay_);
    frameForwardButton_ = addFrameButton(timeRow, 9, QStringLiteral("editFrameForwardButton"));
    timeRow->addStretch(1);
    // Balances the mode button, so that the time sits in the middle of the module.
    timeRow->addSpacing(uiScaled(64));
    layout->addLayout(timeRow);
    layout->addSpacing(uiScaled(4));

    auto* transportRow = new QHBoxLayout;
    transportRow->setContentsMargins(0, 0, 0, 0);
    transportRow->setSpacing(uiScaled(6));
    transportRow->setAlignment(Qt::AlignCenter);
    // The position is both the glyph number and the index in transportButtons_. The text table in
    // retranslateButtons() follows the same order, and setTransportEnabled() and setPlaying()
    // address entries 2 to 5 by number, so a reordering has to change all of them.
    static const char* const names[8] = {"editJumpToStartButton", "editJumpToInButton", "editRewindButton",
                                         "editPauseButton",       "editPlayButton",     "editForwardButton",
                                         "editJumpToOutButton",   "editJumpToEndButton"};
    for (int glyph = 0; glyph < 8; ++glyph)
        transportButtons_[glyph] = addTransportButton(transportRow, glyph, QString::fromLatin1(names[glyph]));
    layout->addLayout(transportRow);

    // Only the mode is loaded here. The mode button stays without text until
    // retranslateTimeControls() is called.
    deckTimeMode_ = loadDeckTimeMode(kDeck, DeckTimeElapsed);
    connect(timeModeButton_, &QPushButton::clicked, this, &EditTransportModule::cycleDeckTimeMode);
    connect(frameBackButton_, &QPushButton::clicked, this, [this] { emit frameStepRequested(-1); });
    connect(frameForwardButton_, &QPushButton::clicked, this, [this] { emit frameStepRequested(1); });
}

EditTransportModule::~EditTransportModule() = default;

void EditTransportModule::cycleDeckTimeMode()
{
    // The mode is stored and the button relabelled before the signal goes out, so a slot that
    // calls showTime() builds the accessible name with the new mode's text.
    deckTimeMode_ = nextTimecodeDisplayMode(deckTimeMode_);
    saveDeckTimeMode(kDeck, deckTimeMode_);
    retranslateTimeControls();
    emit deckTimeModeChanged(deckTimeMode_);
}

void EditTransportModule::retranslateTimeControls()
{
    // Any value other than remaining or elapsed is labelled as source timecode.
    const char* modeText = deckTimeMode_ == DeckTimeRemaining ? "deck.time.mode.remaining"
                           : deckTimeMode_ == DeckTimeElapsed ? "deck.time.mode.elapsed"
                                                              : "deck.time.mode.source_tc";
    timeModeButton_->setText(qtTrId(modeText));
    timeModeButton_->setToolTip(qtTrId("deck.time.mode.tooltip"));
    frameBackButton_->setToolTip(qtTrId("deck.frame_back.tooltip"));
    frameBackButton_->setAccessibleName(qtTrId("deck.frame_back.tooltip"));
    frameForwardButton_->setToolTip(qtTrId("deck.frame_forward.tooltip"));
    frameForwardButton_->setAccessibleName(qtTrId("deck.frame_forward.tooltip"));
}

void EditTransportModule::retranslateButtons()
{
    setAccessibleName(qtTrId("edit.transport.accessible"));
    struct Texts
    {
        const char* accessible;
        const char* tooltip;
    };
    static constexpr Texts texts[8] = {
        {"edit.jump_start.accessible", "edit.jump_start.tooltip"}, {"edit.jump_in.accessible", "edit.jump_in.tooltip"},
        {"edit.rewind.accessible", "edit.rewind.tooltip"},         {"edit.pause.accessible", "common.pause"},
        {"edit.play.accessible", "common.play"},                   {"edit.forward.accessible", "edit.forward.tooltip"},
        {"edit.jump_out.accessible", "edit.jump_out.tooltip"},     {"edit.jump_end.accessible", "edit.jump_end.tooltip"}};
    for (int i = 0; i < 8; ++i) {
        transportButtons_[i]->setAccessibleName(qtTrId(texts[i].accessible));
        transportButtons_[i]->setToolTip(qtTrId(texts[i].tooltip));
    }
}

void EditTransportModule::showTime(const EditDeckTimeText& time)
{
    // A style sheet does not follow a changed property by itself, hence the repolish; comparing
    // first keeps that cost to the ticks where the flag flips.
    if (timeDisplay_->property("showTimePastEnd").toBool() != time.pastEnd) {
        timeDisplay_->setProperty("showTimePastEnd", time.pastEnd);
        repolishWidget(timeDisplay_);
    }
    if (timeDisplay_->text() == time.text)
        return;
    timeDisplay_->setText(time.text);
    // Has to come after setText(), since it measures the text the label now holds.
    holdTimeDisplaySize();
    timeDisplay_->setAccessibleName(qtTrId("deck.time.accessible").arg(timeModeButton_->text(), time.text));
}

namespace {

// The text with every digit as 0: in a font whose digits share one advance, texts of one shape
// take one size.
QString digitShape(const QString& text)
{
    // For example "01:23:45" becomes "00:00:00" and "-01:23" becomes "-00:00", so a new sign or an
    // extra digit changes the shape while a running clock does not.
    QString shape = text;
    for (QChar& c : shape) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            c = QLatin1Char('0');
    }
    return shape;
}

// One digit of a different width is enough to return false; the shape shortcut is then off and
// each new text is measured through its size hint.
bool hasTabularDigits(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int advance = metrics.horizontalAdvance(QLatin1Char('0'));
    for (char digit = '1'; digit <= '9'; ++digit) {
        if (metrics.horizontalAdvance(QLatin1Char(digit)) != advance)
            return false;
    }
    return true;
}

} // namespace

// A label whose size may follow its text has the whole panel laid out again at every new text,
// so on every tick. While the layout gives the display just the size its text needs, it is held
// there, and a new text of that size lays out nothing; a text needing another size (a sign, an
// hour digit) frees it for the layout again, as does another font or style sheet.
void EditTransportModule::holdTimeDisplaySize()
{
    // Most ticks change digits alone: a held display then needs no new size hint, whose text
    // layout costs as much as the paint.
    const bool held = timeDisplay_->minimumSize() == timeDisplay_->maximumSize();
    QString shape;
    if (heldShapeTabular_) {
        shape = digitShape(timeDisplay_->text());
        if (held && shape == heldShape_)
            return;
    }
    // The minimum width counts as needed too: with a scaled minimum of 200, a hint of 180 x 30
    // gives 200 x 30. Without this, a short text would never match the label's size and never be
    // held.
    const QSize needed = timeDisplay_->sizeHint().expandedTo(QSize(uiScaled(kTimeDisplayMinimumWidth), 0));
    if (timeDisplay_->size() == needed) {
        if (!held) {
            // A fixed size makes minimum and maximum equal, which is the very state that held
            // tests for on the next text.
            timeDisplay_->setFixedSize(needed);
            heldShapeTabular_ = hasTabularDigits(timeDisplay_->font());
            heldShape_ = heldShapeTabular_ ? digitShape(timeDisplay_->text()) : QString();
        } else if (heldShapeTabular_) {
            // The shape changed but the size did not, as when both texts fit in the minimum width.
            // Remembering the new shape lets the following ticks return early again.
            heldShape_ = shape;
        }
    } else if (held) {
        releaseTimeDisplaySize();
    }
}

// Restores the limits set in the constructor, a minimum width and no maximum, and forgets the
// shape, since it was recorded for the size given up here. The display can be held again at a
// later text, once the layout has given it the size it needs.
void EditTransportModule::releaseTimeDisplaySize()
{
    heldShapeTabular_ = false;
    heldShape_.clear();
    timeDisplay_->setMinimumSize(uiScaled(kTimeDisplayMinimumWidth), 0);
    timeDisplay_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

bool EditTransportModule::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed: it still goes on to the base class and the label.
    if (watched == timeDisplay_ && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
        releaseTimeDisplaySize();
    return HardwarePanelWidget::eventFilter(watched, event);
}

void EditTransportModule::setTransportEnabled(bool enabled)
{
    for (QPushButton* button : transportButtons_)
        button->setEnabled(enabled);
    frameBackButton_->setEnabled(enabled);
    frameForwardButton_->setEnabled(enabled);
    if (!enabled) {
        setActiveProperty(transportButtons_[2], false);
        setActiveProperty(transportButtons_[5], false);
    }
    // Runs after the buttons are enabled or disabled, because setPlaying() reads Pause's enabled
    // state: enabling lights Pause, disabling leaves both lamps dark. Enabling also resets Play,
    // so a running deck needs setPlaying(true) after this call.
    setPlaying(false);
}

void EditTransportModule::setPlaying(bool playing)
{
    QPushButton* play = transportButtons_[4];
    QPushButton* pause = transportButtons_[3];
    // Compared before the lamp is written, so that only real changes are logged. A property never
    // set reads as false, so a first call with false logs nothing.
    if (play->property("active").toBool() != playing)
        qInfo().noquote() << "STATE EDIT playing=" << (playing ? "true" : "false");
    setActiveProperty(play, playing);
    setActiveProperty(pause, !playing && pause->isEnabled());
}
