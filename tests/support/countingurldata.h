#pragma once

// Drag data that counts how often a drop target asks for its URLs: for another program's drag
// each question is a round trip to that program.

#include <QMetaType>
#include <QMimeData>
#include <QString>
#include <QVariant>

namespace plovis::test {

class CountingUrlData : public QMimeData
{
public:
    mutable int urlAsks = 0;

protected:
    QVariant retrieveData(const QString& format, QMetaType type) const override
    {
        if (format == QLatin1String("text/uri-list"))
            ++urlAsks;
        return QMimeData::retrieveData(format, type);
    }
};

} // namespace plovis::test
