// libFuzzer target: any bytes as the text the operator typed into an EDIT time field. A parse
// that succeeds gives a time the field's own form can hold (whole hundredths, at most
// 999999:59:59.99); whatever the bytes, the parser ends without touching memory it does not own.

#include "edit/edittime.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<qint64> ms = parseEditTime(text);
    if (ms && (*ms < 0 || *ms > 3599999999990 || *ms % 10 != 0)) {
        std::fprintf(stderr, "edit time fuzz: %s parsed as %lld\n", text.toUtf8().constData(), static_cast<long long>(*ms));
        std::abort();
    }
    return 0;
}
