/*
 * Holds the process-wide UI scale and text size level and applies them to pixel sizes, font sizes
 * and style sheet text. The setters replace or clamp unusable input, so the readers multiply
 * without checking. controllerScaleFromScreen and storedTextSizeLevel only return a value; it
 * takes effect when passed to setUiScale or setTextSizeLevel. Sizes and sheets computed before
 * such a change keep the old scale until the caller computes them again.
 */
#include "app/widgets/uimetrics.h"

#include "app/settingsstore.h"

#include <QRegularExpression>
#include <QScreen>
#include <QSettings>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

double g_uiScale = 1.0;
int g_textSizeLevel = 0;

bool isUsableFactor(double value)
{
    return std::isfinite(value) && value > 0.0;
}

bool isOne(double factor)
{
    // Relative tolerance of 1e-12: 1 + 1e-13 counts as one, 1.0000001 does not.
    return std::abs(factor - 1.0) * 1e12 <= std::min(std::abs(factor), 1.0);
}

// Lower and upper bounds for a scaled px value of the given sign.
int boundedPixels(double value)
{
    // A non-zero length never vanishes or changes sign: 1 px at 0.4 rounds to 0 and is raised to
    // 1, -1 px becomes -1.
    const int rounded = plovis::uimetrics::nearestInt(value);
    if (value > 0.0)
        return std::max(rounded, 1);
    if (value < 0.0)
        return std::min(rounded, -1);
    return 0;
}

} // namespace

namespace plovis::uimetrics {

int nearestInt(double value)
{
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    if (std::isnan(value))
        return std::numeric_limits<int>::min();
    // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
    const double rounded = value >= 0.0 ? std::trunc(value + 0.5) : std::trunc(value - 0.5);
    // Saturates before the cast, because converting an out-of-range double to int is undefined.
    if (rounded <= lowest)
        return std::numeric_limits<int>::min();
    if (rounded >= highest)
        return std::numeric_limits<int>::max();
    return static_cast<int>(rounded);
}

} // namespace plovis::uimetrics

using plovis::uimetrics::nearestInt;

double uiScale()
{
    return g_uiScale;
}

void setUiScale(double scale)
{
    g_uiScale = isUsableFactor(scale) ? scale : 1.0;
}

int textSizeLevel()
{
    return g_textSizeLevel;
}

void setTextSizeLevel(int level)
{
    g_textSizeLevel = std::clamp(level, 0, 2);
}

int storedTextSizeLevel()
{
    const auto store = openSettingsFile();
    bool ok = false;
    // Read as a double: "1e300" clamps instead of failing or wrapping.
    const double stored = store->value(QStringLiteral("accessibility/textSize"), 0).toDouble(&ok);
    // The text "nan" can parse successfully, and clamp would pass NaN on to lround.
    if (!ok || std::isnan(stored))
        return 0;
    return int(std::lround(std::clamp(stored, 0.0, 2.0)));
}

double textScaleFactor()
{
    // Levels 0, 1 and 2 give 1.0, 1.2 and 1.4.
    return 1.0 + 0.2 * g_textSizeLevel;
}

int uiScaled(int px)
{
    const int r = nearestInt(px * g_uiScale);
    if (px > 0)
        return std::max(r, 1);
    if (px < 0)
        return std::min(r, -1);
    return 0;
}

QSize uiScaledSize(int width, int height)
{
    return QSize(uiScaled(width), uiScaled(height));
}

int uiScaledFontPixels(int px)
{
    // Rounds once, after both factors: 11 px at scale 1.5 and level 2 is 16.5 x 1.4 = 23.1, so 23;
    // rounding 16.5 to 17 first would give 24.
    return std::max(nearestInt((px * g_uiScale) * textScaleFactor()), 1);
}

double computeUiScale(QSizeF screenSize, QSizeF availableSize, bool scaleWithResolution)
{
    // Tested apart from isEmpty(), which compares with zero and so does not notice NaN.
    const bool finite = std::isfinite(screenSize.width()) && std::isfinite(screenSize.height())
        && std::isfinite(availableSize.width()) && std::isfinite(availableSize.height());
    if (!finite || screenSize.isEmpty() || availableSize.isEmpty())
        return 1.0;
    double byResolution = 1.0;
    if (scaleWithResolution)
        byResolution = std::min(screenSize.height() / 1080.0, screenSize.width() / 1920.0);
    const double byWorkArea = std::min(availableSize.height() / 805.0, availableSize.width() / 1886.0);
    // The smaller factor wins. With scaleWithResolution off the result never exceeds 1: a 1366 x
    // 728 work area gives min(0.904, 0.724) = 0.724. With it on, a 2560 x 1440 screen with 2560 x
    // 1400 available gives min(1.333, 1.357) = 1.333.
    return std::min(byResolution, byWorkArea);
}

double controllerScaleFromScreen(QScreen* screen)
{
    if (!screen)
        return 1.0;
    bool scaleWithResolution = false;
    if (const auto settings = openSettingsFile())
        scaleWithResolution = settings->value("appearance/controllerScaleWithResolution", false).toBool();
    return computeUiScale(QSizeF(screen->geometry().size()), QSizeF(screen->availableGeometry().size()),
                          scaleWithResolution);
}

QString scaleStyleSheetPixels(const QString& styleSheet, double factor)
{
    // Returned untouched, so fractional px values survive at factor 1, while any other factor
    // rounds them to whole pixels.
    if (!isUsableFactor(factor) || isOne(factor))
        return styleSheet;
    static const QRegularExpression number(QStringLiteral("(-?\\d+(?:\\.\\d+)?)(px|pt)\\b"));

    QString out;
    out.reserve(styleSheet.size() + styleSheet.size() / 16);
    qsizetype copied = 0;
    for (auto it = number.globalMatch(styleSheet); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(styleSheet).mid(copied, m.capturedStart() - copied);
        const double v = m.captured(1).toDouble() * factor;
        const QString unit = m.captured(2);
        // Points keep four decimals, so 10pt at 1.25 becomes 12.5000pt; pixels become whole
        // numbers.
        if (unit == QLatin1String("pt"))
            out += QString::number(std::isfinite(v) ? v : 0.0, 'f', 4);
        else
            out += QString::number(boundedPixels(v));
        out += unit;
        copied = m.capturedEnd();
    }
    out += QStringView(styleSheet).mid(copied);
    return out;
}

namespace {

QString scaleRuleFontSizes(QString body, double textFactor)
{
    static const QRegularExpression fontSize(QStringLiteral("(font-size\\s*:\\s*)([0-9.]+)(px|pt)"));
    QList<QRegularExpressionMatch> matches;
    for (auto it = fontSize.globalMatch(body); it.hasNext();)
        matches.append(it.next());
    // Last to first, so earlier offsets stay valid while later numbers change length.
    for (auto m = matches.crbegin(); m != matches.crend(); ++m) {
        bool ok = false;
        double value = m->captured(2).toDouble(&ok);
        // The pattern also accepts text such as "1.2.3", which does not parse and ends up as 0.
        if (!ok)
            value = 0.0;
        const double scaled = value * textFactor;
        const QString replacement = m->captured(3) == QLatin1String("px")
            ? QString::number(nearestInt(scaled))
            : QString::number(scaled, 'f', 3);
        body.replace(m->capturedStart(2), m->capturedLength(2), replacement);
    }
    return body;
}

} // namespace

QString scaleStyleSheetFonts(const QString& styleSheet)
{
    if (g_textSizeLevel == 0)
        return scaleStyleSheetPixels(styleSheet, g_uiScale);
    // Matches only blocks without nested braces; text between matches is copied through unchanged.
    static const QRegularExpression rule(QStringLiteral("([^{}]+)\\{([^{}]*)\\}"));
    const double textFactor = textScaleFactor();

    QString out;
    out.reserve(styleSheet.size() + styleSheet.size() / 16);
    qsizetype copied = 0;
    for (auto it = rule.globalMatch(styleSheet); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(styleSheet).mid(copied, m.capturedStart() - copied);
        const QString selector = m.captured(1);
        QString body = m.captured(2);
        // A rule whose selector list mentions either name keeps its font sizes at every text
        // level, including for the other selectors in that list. The UI scale below still applies
        // to it.
        if (!selector.contains(QLatin1String("audioDelayControl"))
            && !selector.contains(QLatin1String("programRemainingTime")))
            body = scaleRuleFontSizes(body, textFactor);
        out += selector;
        out += QLatin1Char('{');
        out += body;
        out += QLatin1Char('}');
        copied = m.capturedEnd();
    }
    out += QStringView(styleSheet).mid(copied);
    // The text factor is already in the sheet, so px fonts are rounded at both steps: 13px at
    // level 1 and scale 1.5 goes 15.6 to 16, then to 24px.
    return scaleStyleSheetPixels(out, g_uiScale);
}
