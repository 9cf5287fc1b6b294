#include "multioutput/multioutputconfig.h"

MultiOutputConfig loadMultiOutputConfig()
{
    return {};
}

void saveMultiOutputConfig(const MultiOutputConfig&) {}

MultiOutputConfig multiOutputConfigFromJson(const QByteArray&)
{
    return {};
}

QByteArray multiOutputConfigToJson(const MultiOutputConfig&)
{
    return {};
}

QString legacyMultiOutputFilePath(const QString&)
{
    return {};
}

std::array<QMap<quint64, QString>, 2> readLegacyMultiOutputDecks(const QString&)
{
    return {};
}
