/*
 * Draws the current message of a UserInfoCenter and hands link clicks back to that centre. The
 * centre's signal and redrawCurrent both end in showMessage, which fills the labels for the layout
 * chosen by setCompact. Severity and texts come in as arguments, but whether links are offered is
 * read from the centre at that moment, so the centre must hold the new message before it signals.
 * A click goes through handleLink to the centre, whose next signal redraws the bar.
 */
#include "app/widgets/userinfobar.h"

#include "app/localizedtext.h"
#include "app/widgets/footertooltipfilter.h"
#include "app/widgets/richtooltip.h"
#include "app/widgets/uimetrics.h"
#include "app/widgets/wholetextlabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVariant>

namespace {

void repolishWidget(QWidget* widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

// The values go in unescaped, so the caller must pass text that is already HTML. The
// multi-argument arg() replaces all markers in one pass, which leaves a "%1" inside a translated
// text alone.
QString linkHtml(const QString& target, const QString& colour, const QString& text)
{
    return QStringLiteral("<a href=\"%1\" style=\"color: %2; text-decoration: underline;\">%3</a>")
        .arg(target, colour, text);
}

// handleLink compares against these two targets; with a different target a link does nothing. The
// panel branch of showMessage builds the same pair itself, so both places have to agree.
QString questionLinks(const QString& colour)
{
    return linkHtml(QStringLiteral("pfl-yes"), colour, QStringLiteral("Yes")) + QStringLiteral(" / ")
        + linkHtml(QStringLiteral("pfl-no"), colour, QStringLiteral("No"));
}

QString audioSettingsLink(const QString& colour)
{
    return linkHtml(QStringLiteral("audio-settings"), colour, qtTrId("info.action.audio_settings").toHtmlEscaped());
}

// The tooltip shows rich text when a text merely looks like markup; escaped inside a paragraph,
// outside text (file names, error details) stays literal.
QString plainTextTooltip(const QString& text)
{
    // An empty tooltip must stay empty: wrapped in a paragraph it would count as text and Qt would
    // pop up a blank box.
    if (text.isEmpty())
        return QString();
    return QStringLiteral("<p>") + escapeTooltipText(text) + QStringLiteral("</p>");
}

} // namespace

UserInfoBar::UserInfoBar(UserInfoCenter* centre, QWidget* parent)
    : QWidget(parent)
    , centre_(centre)
{
    setObjectName(QStringLiteral("userInfoBar"));
    // A QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    setMinimumHeight(uiScaled(34));

    severityLabel_ = new QLabel(this);
    severityLabel_->setObjectName(QStringLiteral("userInfoSeverityLabel"));
    severityLabel_->setTextFormat(Qt::PlainText);
    severityLabel_->setAlignment(Qt::AlignCenter);
    severityLabel_->setMinimumWidth(uiScaled(58));
    severityLabel_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    sourceLabel_ = new QLabel(this);
    sourceLabel_->setObjectName(QStringLiteral("userInfoSourceLabel"));
    sourceLabel_->setTextFormat(Qt::PlainText);
    sourceLabel_->setAlignment(Qt::AlignCenter);
    sourceLabel_->setMinimumWidth(uiScaled(62));
    sourceLabel_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    messageLabel_ = new QLabel(this);
    messageLabel_->setObjectName(QStringLiteral("userInfoMessageLabel"));
    messageLabel_->setTextFormat(Qt::PlainText);
    messageLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    messageLabel_->setWordWrap(true);
    messageLabel_->setOpenExternalLinks(false);
    messageLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
                                           | Qt::LinksAccessibleByKeyboard);
    messageLabel_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);

    actionLabel_ = new QLabel(this);
    actionLabel_->setObjectName(QStringLiteral("userInfoActionLabel"));
    actionLabel_->setTextFormat(Qt::RichText);
    actionLabel_->setOpenExternalLinks(false);
    actionLabel_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    actionLabel_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    actionLabel_->hide();

    layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(uiScaled(6), uiScaled(3), uiScaled(8), uiScaled(3));
    layout_->setSpacing(uiScaled(6));
    layout_->addWidget(severityLabel_);
    layout_->addWidget(sourceLabel_);
    layout_->addWidget(messageLabel_, 1);
    layout_->addWidget(actionLabel_);

    // The centre is the context object of the link lambdas, so they end with it. They also capture
    // this, which holds because the sending labels are children of the bar and are destroyed with
    // it.
    if (centre) {
        connect(messageLabel_, &QLabel::linkActivated, centre, [this](const QString& link) { handleLink(link); });
        connect(actionLabel_, &QLabel::linkActivated, centre, [this](const QString& link) { handleLink(link); });
        connect(centre, &UserInfoCenter::messageChanged, this, &UserInfoBar::showMessage);
    }
    redrawCurrent();
}

UserInfoBar::~UserInfoBar() = default;

void UserInfoBar::handleLink(const QString& link)
{
    if (!centre_)
        return;
    if (link == QLatin1String("audio-settings"))
        centre_->requestAudioSettings();
    else if (link == QLatin1String("pfl-yes"))
        centre_->answerQuestion(true);
    else if (link == QLatin1String("pfl-no"))
        centre_->answerQuestion(false);
}

void UserInfoBar::redrawCurrent()
{
    if (centre_)
        showMessage(centre_->severity(), centre_->source(), centre_->text(), centre_->detail());
    else
        showMessage(UserInfoSeverity::None, QString(), QString(), QString());
}

void UserInfoBar::setCompact(bool compact)
{
    compact_ = compact;
    if (compact) {
        setMinimumHeight(0);
        // Sets minimum and maximum height together, which is why the panel branch has to lift the
        // maximum before its larger minimum can work.
        setFixedHeight(uiScaled(22));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        layout_->setContentsMargins(uiScaled(4), 0, uiScaled(4), 0);
        messageLabel_->setWordWrap(false);
        messageLabel_->setMinimumWidth(uiScaled(40));
        messageLabel_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        severityLabel_->setMinimumWidth(0);
        sourceLabel_->setMinimumWidth(0);
        installFooterTooltipFilter(this);
    } else {
        setMaximumHeight(QWIDGETSIZE_MAX);
        setMinimumHeight(uiScaled(34));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
        layout_->setContentsMargins(uiScaled(6), uiScaled(3), uiScaled(8), uiScaled(3));
        messageLabel_->setWordWrap(true);
        messageLabel_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
        // In the panel the links are part of the message text and showMessage does not touch this
        // label there, so it is hidden here.
        actionLabel_->hide();
    }
    if (centre_)
        redrawCurrent();
}

void UserInfoBar::showMessage(UserInfoSeverity severity, const QString& source, const QString& text,
                              const QString& detail)
{
    const bool offersAudio = centre_ && centre_->offersAudioSettings();
    const bool question = centre_ && centre_->isQuestion();
    const bool visible = severity != UserInfoSeverity::None;
    const QString severityText = userInfoSeverityText(severity);
    const QString sourceText = userInfoSourceText(source);

    severityLabel_->setVisible(visible);
    sourceLabel_->setVisible(visible);
    messageLabel_->setVisible(visible);
    severityLabel_->setText(severityText);
    sourceLabel_->setText(sourceText);

    // The links get the message's own text colour written in, as #rrggbb, because rich text would
    // otherwise draw them in the palette's link colour.
    const QString colour = messageLabel_->palette().color(QPalette::WindowText).name();
    if (compact_) {
        messageLabel_->setTextFormat(Qt::PlainText);
        // Line breaks become blanks to keep the footer to one line. The text has to be set before
        // the call below, which measures what the label holds.
        messageLabel_->setText(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        // In the footer the message is whole: the window's scale gives way, not the text.
        plovis::keepLabelTextWhole(messageLabel_);
        QString actions;
        if (offersAudio) {
            if (question)
                actions = questionLinks(colour) + QStringLiteral(" &nbsp; ");
            actions += audioSettingsLink(colour);
        }
        actionLabel_->setText(actions);
        actionLabel_->setVisible(visible && !actions.isEmpty());
    } else if (offersAudio) {
        // Escaping comes first, or the inserted line breaks would be escaped too and show up as
        // literal text. A file name with a less-than sign thus stays plain text next to real
        // links.
        QString html = text.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"));
        if (question) {
            html += QStringLiteral(" &nbsp; ") + linkHtml(QStringLiteral("pfl-yes"), colour, QStringLiteral("Yes"));
            html += QStringLiteral(" / ") + linkHtml(QStringLiteral("pfl-no"), colour, QStringLiteral("No"));
        }
        html += QStringLiteral(" &nbsp; ") + audioSettingsLink(colour);
        messageLabel_->setTextFormat(Qt::RichText);
        messageLabel_->setText(html);
    } else {
        messageLabel_->setTextFormat(Qt::PlainText);
        messageLabel_->setText(text);
    }

    if (visible) {
        // The footer tooltip repeats severity, source and text along with the detail; the panel
        // tooltip holds the detail alone, so without a detail there is none.
        setToolTip(compact_ ? richTooltipHtml(severityText + QStringLiteral("  ") + sourceText, {text}, detail)
                            : plainTextTooltip(detail));
        setAccessibleName(
            substitutePlaceMarkers(qtTrId("info.accessible.summary"), {severityText, sourceText, text}));
        setAccessibleDescription(detail);
    } else {
        setToolTip(QString());
        setAccessibleName(QString());
        setAccessibleDescription(QString());
    }

    // Qt does not match property selectors again when a dynamic property changes, hence the
    // repolish, done only when the key differs. Two errors in a row leave the style untouched;
    // styleKey_ starts empty while the key is at least "none", so the constructor's first call
    // always sets the property.
    const QString key = userInfoSeverityStyleKey(severity);
    if (key != styleKey_) {
        styleKey_ = key;
        setProperty("severity", key);
        repolishWidget(this);
        repolishWidget(severityLabel_);
    }
}
