/*
 * Runs Xvfb as a child process and takes the display number from the line it prints on its
 * standard output.
 */
#include "ownxserver.h"

#include <QElapsedTimer>
#include <QStandardPaths>

OwnXServer::OwnXServer(const QString& screen)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        return;
    process_.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                          QStringLiteral("-screen"), QStringLiteral("0"), screen, QStringLiteral("-nolisten"),
                          QStringLiteral("tcp")});
    if (!process_.waitForStarted(5000))
        return;
    QByteArray written;
    QElapsedTimer timer;
    timer.start();
    // The number may arrive in pieces, so reading goes on until the newline, 10 s or the server's
    // end.
    while (!written.contains('\n') && timer.elapsed() < 10000 && process_.state() == QProcess::Running) {
        process_.waitForReadyRead(100);
        written += process_.readAllStandardOutput();
    }
    bool ok = false;
    // Empty output fails the conversion and leaves name_ empty; "99\n" gives ":99".
    const int number = written.trimmed().toInt(&ok);
    if (ok && number >= 0)
        name_ = QStringLiteral(":%1").arg(number);
}

OwnXServer::~OwnXServer()
{
    stop();
}

void OwnXServer::stop()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}
