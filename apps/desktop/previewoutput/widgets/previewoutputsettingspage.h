#pragma once

// The "Preview Output" page of the settings dialog: which screens show the preview (each with or
// without guides), the NDI destination of the preview and whether its picture carries the
// guides, and a line on the NDI preview's state (every 500 ms). Every change is saved and applied
// at once. Made for one opening of the dialog; the screen rows are those present then. GUI thread.

#include "previewoutput/widgets/previewoutputsettings.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;
class QScreen;

namespace plovis {

class NdiDestinationCombo;
class PreviewOutputController;

class PreviewOutputSettingsPage : public QWidget
{
public:
    PreviewOutputSettingsPage(PreviewOutputController* controller, QWidget* parent = nullptr);
    ~PreviewOutputSettingsPage() override;

    void save();
    void updateNdiStatus(bool addonInstalled);

protected:
    void changeEvent(QEvent* event) override;

private:
    struct PreviewScreenRow
    {
        QString screenName;
        QCheckBox* screenBox = nullptr;
        QCheckBox* guidesBox = nullptr;
        QPointer<QScreen> screen;
        QString screenText;  // the screen's display name when the texts were last set
        bool inUse = false;
    };

    // The page's fixed texts again, in the language now installed.
    void retranslate();

    void updateNdiAvailability(bool addonInstalled);

    QPointer<PreviewOutputController> controller;
    QList<PreviewScreenRow> screenRows;
    // Stored screens that were not connected when the page was built; written back unchanged.
    QList<PreviewOutputScreen> keptTargets;
    NdiDestinationCombo* destinationCombo = nullptr;
    QCheckBox* ndiGuidesBox = nullptr;
    QLabel* ndiStatusLabel = nullptr;
    QLabel* titleLabel = nullptr;
    QLabel* descriptionLabel = nullptr;
    QLabel* destinationLabel = nullptr;
    QLabel* screenNote = nullptr;
    QLabel* managedNote = nullptr;
    bool addonInstalled = false;
};

} // namespace plovis
