#pragma once

// The text forms of one playlist enumeration, taken once from its name and parse functions, for
// the document's streaming reader and writer: they compare and write the texts without making a
// QString for every clip. Immutable after construction; any thread.

#include "playlist/playlisttypes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QLatin1StringView>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

template <typename Enum>
class EnumTexts
{
public:
    using NameFunction = QString (*)(Enum);
    using ParseFunction = bool (*)(const QString&, Enum&);

    EnumTexts(NameFunction name, ParseFunction parse)
        : m_name(name)
    {
        // The enumerations are dense from 0 and far smaller than this.
        for (qint32 index = 0; index < 64; ++index) {
            const auto value = static_cast<Enum>(index);
            const QString text = name(value);
            Enum back{};
            if (!text.isEmpty() && parse(text, back) && back == value)
                m_texts.append({value, text.toLatin1()});
        }
    }

    // The text of a value of the enumeration; nothing for a value outside it.
    std::optional<QLatin1StringView> text(Enum value) const
    {
        for (const auto& [known, text] : m_texts) {
            if (known == value)
                return QLatin1StringView(text);
        }
        return std::nullopt;
    }

    // What the name function gives, also for a value outside the enumeration.
    QString name(Enum value) const { return m_name(value); }

    // Exactly one of the text forms, case and all, as UTF-8 bytes.
    bool parse(QByteArrayView utf8, Enum& out) const
    {
        for (const auto& [value, text] : m_texts) {
            if (utf8 == QByteArrayView(text)) {
                out = value;
                return true;
            }
        }
        return false;
    }

private:
    NameFunction m_name;
    QList<std::pair<Enum, QByteArray>> m_texts;
};

// One table per enumeration, built on first use.
template <typename Enum, QString (*name)(Enum), bool (*parse)(const QString&, Enum&)>
const EnumTexts<Enum>& enumTexts()
{
    static const EnumTexts<Enum> texts(name, parse);
    return texts;
}

inline const auto& startModeTexts() { return enumTexts<PlaylistStartMode, startModeName, parseStartMode>(); }
inline const auto& endModeTexts() { return enumTexts<PlaylistEndMode, endModeName, parseEndMode>(); }
inline const auto& repeatEndModeTexts()
{
    return enumTexts<PlaylistRepeatEndMode, repeatEndModeName, parseRepeatEndMode>();
}
inline const auto& itemColorTexts() { return enumTexts<PlaylistItemColor, itemColorName, parseItemColor>(); }
inline const auto& mediaTypeTexts() { return enumTexts<PlaylistMediaType, mediaTypeName, parseMediaType>(); }
inline const auto& sourceTypeTexts()
{
    return enumTexts<PlaylistSourceType, sourceTypeName, parseSourceType>();
}
inline const auto& aspectModeTexts() { return enumTexts<PlaylistAspectMode, aspectModeName, parseAspectMode>(); }
