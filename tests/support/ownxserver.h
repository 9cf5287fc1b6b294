#pragma once

// An X server of the test's own (Xvfb): it picks a free display number itself and writes it once
// it takes connections, so parallel tests never meet on one, and it does not reset when its
// last client leaves (while it resets it refuses connections, and settings made by one client
// would be lost). Empty name() where Xvfb is missing or
// did not start: the caller skips.

#include <QProcess>
#include <QString>

class OwnXServer
{
public:
    explicit OwnXServer(const QString& screen = QStringLiteral("640x480x24"));
    ~OwnXServer();
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;

    // ":<number>", for DISPLAY.
    QString name() const { return name_; }
    // Takes the server away at once, as a crash would; the destructor does the same.
    void stop();

private:
    QProcess process_;
    QString name_;
};
