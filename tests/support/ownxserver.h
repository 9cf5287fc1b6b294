#pragma once

// An X server of the test's own (Xvfb): it picks a free display number itself and writes it once
// it takes connections, so parallel tests never meet on one, and it does not reset when its
// last client leaves (settings made by one client stay). Empty name() where Xvfb is missing or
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

private:
    QProcess process_;
    QString name_;
};
