#pragma once

// The question asked once per added still image: how long the picture is shown, and whether
// that answer holds for the rest of the run. Modal; the caller reads result() after Accepted.

#include <QDialog>
#include <QtGlobal>

class QCheckBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;

class ImageAddDialog : public QDialog
{
    Q_OBJECT

public:
    struct Result
    {
        qint64 displayDurationMs = 0;
        bool rememberForSession = false;
    };

    explicit ImageAddDialog(QWidget* parent = nullptr);
    ~ImageAddDialog() override;

    Result result() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QLabel* description = nullptr;
    QGroupBox* settingsGroup = nullptr;
    QLabel* durationLabel = nullptr;
    QDoubleSpinBox* durationSpin = nullptr;
    QCheckBox* rememberCheck = nullptr;
    QDialogButtonBox* buttons = nullptr;
};
