#include "playlist/uuidtext.h"

namespace {

constexpr qsizetype kUuidTextLength = 36;

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

bool isHyphenPosition(qsizetype index)
{
    return index == 8 || index == 13 || index == 18 || index == 23;
}

} // namespace

bool isValidUuidText(QStringView text)
{
    if (text.size() == kUuidTextLength + 2) {
        if (text.front() != u'{' || text.back() != u'}')
            return false;
        text = text.mid(1, kUuidTextLength);
    }
    if (text.size() != kUuidTextLength)
        return false;
    bool allZero = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isHyphenPosition(i)) {
            if (c != u'-')
                return false;
        } else {
            if (!isHexDigit(c))
                return false;
            allZero = allZero && c == u'0';
        }
    }
    return !allZero;
}
