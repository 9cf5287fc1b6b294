/*
 * Turns a finished ThreadDump into indented JSON text, building the thread and module arrays first
 * and then placing them in one root object. Nothing is captured or symbolised here: frame texts
 * arrive ready made, in a list parallel to the frames. Addresses and register values go through
 * one hexadecimal helper, while process and thread ids stay JSON numbers.
 */
#include "threadstacks.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace plovis::platform {
namespace {

// 64-bit values as "0x…" text: JSON numbers lose precision above 2^53.
QString hexText(std::uint64_t value)
{
    // Digits are lower case and not padded: 4096 gives 0x1000.
    return QStringLiteral("0x") + QString::number(value, 16);
}

QJsonObject threadObject(const ThreadDump::Thread& thread)
{
    QJsonArray registers;
    for (const StackRegister& reg : thread.registers)
        registers.append(QJsonObject{{QStringLiteral("name"), reg.name}, {QStringLiteral("value"), hexText(reg.value)}});
    QJsonArray frames;
    for (qsizetype i = 0; i < thread.frames.size(); ++i) {
        // value() yields an empty string past the end of frameTexts, so 5 frames with 3 texts
        // still give 5 entries, the last two with empty text.
        frames.append(QJsonObject{
            {QStringLiteral("address"), hexText(thread.frames.at(i).address)},
            {QStringLiteral("text"), thread.frameTexts.value(i)},
        });
    }
    return QJsonObject{
        {QStringLiteral("id"), qint64(thread.threadId)},
        {QStringLiteral("name"), thread.name},
        {QStringLiteral("gui"), thread.gui},
        {QStringLiteral("registers"), registers},
        {QStringLiteral("frames"), frames},
    };
}

} // namespace

QByteArray formatThreadDump(const ThreadDump& dump)
{
    QJsonArray threads;
    for (const ThreadDump::Thread& thread : dump.threads)
        threads.append(threadObject(thread));
    QJsonArray modules;
    for (const LoadedModuleRange& module : dump.modules) {
        modules.append(QJsonObject{
            {QStringLiteral("path"), module.path},
            {QStringLiteral("start"), hexText(module.start)},
            {QStringLiteral("end"), hexText(module.end)},
        });
    }
    // QJsonObject keeps its keys sorted, so they are written alphabetically, not in this order.
    const QJsonObject root{
        {QStringLiteral("format"), QStringLiteral("orvane-stall-dump")},
        {QStringLiteral("version"), 1},
        {QStringLiteral("pid"), dump.processId},
        {QStringLiteral("time"), dump.time.toString(Qt::ISODateWithMs)},
        {QStringLiteral("stalledMs"), dump.stalledMs},
        {QStringLiteral("guiThread"), qint64(dump.guiThreadId)},
        {QStringLiteral("threads"), threads},
        {QStringLiteral("modules"), modules},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

} // namespace plovis::platform
