/*
 * Turns a stored message into display text at the moment it is asked for. A text ID is looked up
 * and its markers are filled from the collected arguments; without an ID the literal goes through
 * the runtime message translation. Substitution first finds all markers, then ranks their numbers,
 * then copies the text once.
 */
#include "app/localizedtext.h"

#include "app/runtimemessagetranslation.h"

#include <map>

namespace {

struct Marker
{
    qsizetype position;
    qsizetype length;
    int number;
};

// Place markers as the toolkit reads them: "%", an optional "L", one or two digits.
QList<Marker> findMarkers(const QString& text)
{
    QList<Marker> markers;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (text.at(i) != QLatin1Char('%'))
            continue;
        qsizetype j = i + 1;
        if (j < size && text.at(j) == QLatin1Char('L'))
            ++j;
        // isDigit also accepts digits of other scripts, so the upper bound limits markers to ASCII
        // digits.
        if (j >= size || !text.at(j).isDigit() || text.at(j).unicode() > '9')
            continue;
        int number = text.at(j).unicode() - '0';
        ++j;
        // Two digits at most: "%123" is marker 12 followed by a plain "3".
        if (j < size && text.at(j).isDigit() && text.at(j).unicode() <= '9') {
            number = number * 10 + (text.at(j).unicode() - '0');
            ++j;
        }
        // "%0" and "%00" are ordinary text.
        if (number == 0)
            continue;
        markers.append({i, j - i, number});
        i = j - 1;
    }
    return markers;
}

} // namespace

QString substitutePlaceMarkers(const QString& text, const QStringList& arguments)
{
    if (arguments.isEmpty())
        return text;
    const QList<Marker> markers = findMarkers(text);
    if (markers.isEmpty())
        return text;

    // Rank the distinct marker numbers: the k-th smallest takes argument k.
    std::map<int, qsizetype> argumentOfNumber;
    // Repeated numbers share one entry, and the map keeps them ascending. In "%3 of %1" marker 1
    // gets rank 0 and marker 3 rank 1, so the arguments a, b give "b of a".
    for (const Marker& marker : markers)
        argumentOfNumber.emplace(marker.number, 0);
    qsizetype rank = 0;
    for (auto& entry : argumentOfNumber)
        entry.second = rank++;

    QString result;
    result.reserve(text.size());
    qsizetype copied = 0;
    for (const Marker& marker : markers) {
        const qsizetype argumentIndex = argumentOfNumber.at(marker.number);
        // Leaving copied where it is lets the unfilled marker go out with the next stretch of
        // plain text.
        if (argumentIndex >= arguments.size())
            continue;
        result += QStringView(text).mid(copied, marker.position - copied);
        result += arguments.at(argumentIndex);
        copied = marker.position + marker.length;
    }
    result += QStringView(text).mid(copied);
    return result;
}

LocalizedText::LocalizedText(const char* textId)
    : textId_(textId)
{
}

LocalizedText LocalizedText::fromLiteral(const QString& literal)
{
    LocalizedText text;
    text.literal_ = literal;
    return text;
}

LocalizedText LocalizedText::arg(const QString& value) const
{
    // The original stays unchanged, so one message can serve as the base for several with
    // different arguments.
    LocalizedText copy(*this);
    copy.arguments_.append(value);
    return copy;
}

LocalizedText LocalizedText::arg(qint32 value) const
{
    return arg(QString::number(value));
}

LocalizedText LocalizedText::arg(qint64 value) const
{
    return arg(QString::number(value));
}

QString LocalizedText::text() const
{
    // Collected arguments have no effect on a literal.
    if (textId_.isEmpty())
        return translateRuntimeMessage(literal_);
    return substitutePlaceMarkers(qtTrId(textId_.constData()), arguments_);
}
