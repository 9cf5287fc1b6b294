#pragma once

// A second UI language for retranslation tests: every text ID reads "T[<id>] %1 %2", so a test
// sees which ID a text came from and which arguments filled it. IDs listed as untouched fall
// through to the other translators.

#include <QStringList>
#include <QTranslator>

namespace plovis::test {

class TaggingTranslator : public QTranslator
{
public:
    explicit TaggingTranslator(QStringList untouchedIds = {})
        : untouchedIds_(std::move(untouchedIds))
    {
    }

    QString translate(const char*, const char* sourceText, const char*, int) const override
    {
        const QString id = QString::fromLatin1(sourceText);
        if (untouchedIds_.contains(id))
            return QString();
        return QStringLiteral("T[") + id + QStringLiteral("] %1 %2");
    }
    bool isEmpty() const override { return false; }

private:
    QStringList untouchedIds_;
};

} // namespace plovis::test
