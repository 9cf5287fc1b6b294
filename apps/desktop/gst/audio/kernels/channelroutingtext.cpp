/*
 * Converts the channel routing between its text form and the plain matrix and gain arrays. Matrix
 * text is a list of input:output:gain cells separated by semicolons with 1-based channels, while
 * the arrays are 0-based; input gains are a comma-separated list by position. Parsing does not
 * report errors: unusable fields fall back to a default or are skipped, and the formatters write
 * the same syntax with six significant digits.
 */
#include "gst/audio/kernels/channelroutingtext.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

AudioChannelMatrix stereoIdentityMatrix()
{
    AudioChannelMatrix matrix{};
    matrix[0][0] = 1.0f;
    matrix[1][1] = 1.0f;
    return matrix;
}

namespace {

// The parts are views into the text, so the caller's characters must outlive them. "1::2" split at
// ':' gives three parts, the middle one empty.
std::vector<std::string_view> splitKeepingEmpty(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t begin = 0;
    while (true) {
        const std::size_t end = text.find(separator, begin);
        if (end == std::string_view::npos) {
            parts.push_back(text.substr(begin));
            return parts;
        }
        parts.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Whole field must be a decimal integer; anything else gives 0.
int toInt(std::string_view field)
{
    field = trimmed(field);
    // from_chars does not accept a leading plus sign, so it is removed first.
    if (!field.empty() && field.front() == '+')
        field.remove_prefix(1);
    int value = 0;
    const auto result = std::from_chars(field.data(), field.data() + field.size(), value);
    if (result.ec != std::errc() || result.ptr != field.data() + field.size())
        return 0;
    return value;
}

// Whole field must be a finite decimal float (the "C" locale of from_chars).
bool toFloat(std::string_view field, float* value)
{
    field = trimmed(field);
    if (!field.empty() && field.front() == '+')
        field.remove_prefix(1);
    float parsed = 0.0f;
    const auto result = std::from_chars(field.data(), field.data() + field.size(), parsed);
    // from_chars also reads "inf" and "nan"; the finite check keeps them out, which the routing
    // kernel relies on when it skips silent inputs.
    if (field.empty() || result.ec != std::errc() || result.ptr != field.data() + field.size()
        || !std::isfinite(parsed))
        return false;
    *value = parsed;
    return true;
}

} // namespace

AudioChannelMatrix parseChannelMatrixText(std::string_view text)
{
    AudioChannelMatrix matrix{};
    for (std::string_view part : splitKeepingEmpty(text, ';')) {
        if (part.empty())
            continue;
        const std::vector<std::string_view> fields = splitKeepingEmpty(part, ':');
        if (fields.size() < 2)
            continue;
        const int input = toInt(fields[0]);
        const int output = toInt(fields[1]);
        float gain = 1.0f;
        // "1:2" sets matrix[0][1] to 1.0, while "1:2:x" sets it to 0. A later cell for the same
        // pair replaces the earlier one.
        if (fields.size() > 2 && !toFloat(fields[2], &gain))
            gain = 0.0f;
        // This range test also drops channels that are not integers, since toInt gives 0 for them.
        if (input >= 1 && input <= 16 && output >= 1 && output <= 16)
            matrix[input - 1][output - 1] = gain;
    }
    return matrix;
}

AudioChannelGains parseInputGainsText(std::string_view text)
{
    AudioChannelGains gains;
    gains.fill(1.0f);
    std::size_t position = 0;
    for (std::string_view part : splitKeepingEmpty(text, ',')) {
        // An empty field takes no position, but an unreadable or negative one does and keeps 1.0:
        // "0.5,,2" sets the first two gains, "x,2" only the second.
        if (part.empty())
            continue;
        if (position >= gains.size())
            break;
        float gain = 0.0f;
        if (toFloat(part, &gain) && gain >= 0.0f)
            gains[position] = gain;
        ++position;
    }
    return gains;
}

QString formatInputGains(const AudioChannelGains& gains)
{
    QString text;
    for (std::size_t i = 0; i < gains.size(); ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        // QString::number ignores the locale, so a decimal comma can never collide with the
        // separator.
        text += QString::number(double(gains[i]), 'g', 6);
    }
    return text;
}

QString formatChannelMatrix(const AudioChannelMatrix& matrix)
{
    QString text;
    for (int input = 0; input < 16; ++input) {
        for (int output = 0; output < 16; ++output) {
            const float gain = matrix[input][output];
            // Zero cells are left out because the parser starts from an all-zero matrix.
            if (gain == 0.0f)
                continue;
            if (!text.isEmpty())
                text += QLatin1Char(';');
            text += QStringLiteral("%1:%2:%3").arg(input + 1).arg(output + 1).arg(QString::number(double(gain), 'g', 6));
        }
    }
    return text;
}
