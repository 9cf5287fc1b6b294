#pragma once

// The IN / OUT / THUMBNAIL module of the EDIT panel: the In and Out points with their set
// buttons and time fields, the ShowTime Start and End points, and the thumbnail frame. The
// panel writes the fields and decides what a finished entry requests. GUI thread.

#include "edit/widgets/hardwarepanelwidget.h"

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

class EditPointsModule : public HardwarePanelWidget
{
    Q_OBJECT

public:
    explicit EditPointsModule(QWidget* parent = nullptr);
    ~EditPointsModule() override;

    void retranslateUi();
    // Set IN / Set OUT lit for custom points, with the matching descriptions.
    void showPointButtons(bool customIn, bool customOut);
    // The thumbnail frame (none: automatic) and whether its controls are usable.
    void showThumbnail(std::optional<qint64> positionMs, bool enabled);

    QLabel* title() const { return title_; }
    QPushButton* setInButton() const { return setInButton_; }
    QPushButton* setOutButton() const { return setOutButton_; }
    QLineEdit* inField() const { return inField_; }
    QLineEdit* outField() const { return outField_; }
    QPushButton* showStartButton() const { return showStartButton_; }
    QPushButton* showEndButton() const { return showEndButton_; }
    QLineEdit* showStartField() const { return showStartField_; }
    QLineEdit* showEndField() const { return showEndField_; }
    QPushButton* thumbnailCurrentButton() const { return thumbnailCurrentButton_; }
    QLineEdit* thumbnailField() const { return thumbnailField_; }
    QPushButton* thumbnailAutoButton() const { return thumbnailAutoButton_; }

private:
    QLabel* title_ = nullptr;
    QPushButton* setInButton_ = nullptr;
    QPushButton* setOutButton_ = nullptr;
    QLineEdit* inField_ = nullptr;
    QLineEdit* outField_ = nullptr;
    QPushButton* showStartButton_ = nullptr;
    QPushButton* showEndButton_ = nullptr;
    QLineEdit* showStartField_ = nullptr;
    QLineEdit* showEndField_ = nullptr;
    QPushButton* thumbnailCurrentButton_ = nullptr;
    QLineEdit* thumbnailField_ = nullptr;
    QPushButton* thumbnailAutoButton_ = nullptr;
    bool customIn_ = false;
    bool customOut_ = false;
    std::optional<qint64> thumbnailPositionMs_;
    bool thumbnailEnabled_ = false;
};
