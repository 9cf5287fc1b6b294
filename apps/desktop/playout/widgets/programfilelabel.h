#pragma once

// The ON AIR file line of the panel ("onAirFileLabel"): the file name with its path as tooltip,
// or the playout's error for it, or "no file". Names, paths and error texts come from outside
// and are shown as plain text. GUI thread only.

#include <QLabel>
#include <QString>

class ProgramFileLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ProgramFileLabel(QWidget* parent);

    void setFile(const QString& name, const QString& path);
    void clearFile();
    void setError(const QString& text);
    void clearError();
    bool hasFile() const { return !fileName.isEmpty(); }
    const QString& shownFileName() const { return fileName; }
    void refresh();

private:
    QString fileName;
    QString filePath;
    QString errorText;
    bool hasError = false;
};
