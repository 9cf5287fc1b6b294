// libFuzzer target: the duplicate-key scan of the manifest. On text that parses as JSON, a
// "no duplicate" answer must agree with a re-parse: the parser keeps one value per key, so the
// keys it kept must be as many as the text has (one ":" outside strings per key).

#include "libs/addon-core/addonpackage_p.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

qsizetype keptKeys(const QJsonValue& value)
{
    qsizetype count = 0;
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        count += object.size();
        for (auto it = object.begin(); it != object.end(); ++it)
            count += keptKeys(it.value());
    } else if (value.isArray()) {
        for (const QJsonValue& element : value.toArray())
            count += keptKeys(element);
    }
    return count;
}

qsizetype writtenKeys(const QByteArray& json)
{
    qsizetype count = 0;
    bool inString = false;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json.at(i);
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == ':') {
            ++count;
        }
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray json(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const bool unique = addonpackage::jsonHasNoDuplicateKeys(json);
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return 0;
    const QJsonValue root = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    const bool reparsedUnique = keptKeys(root) == writtenKeys(json);
    if (unique != reparsedUnique)
        std::abort();
    return 0;
}
