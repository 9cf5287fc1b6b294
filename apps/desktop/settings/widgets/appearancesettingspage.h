#pragma once

// The appearance page of the settings dialog: the controller skin (applied by its Apply button),
// the controller window's full screen, the UI text size (committed once the slider has rested
// for 150 ms, never while it is held) and the controller's scaling on large monitors (used at the
// next start). A write that fails is reported on the page. GUI thread only.

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QTimer;

class AppearanceSettingsPage : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kTextSizeDelayMs = 150;

    explicit AppearanceSettingsPage(QWidget* parent = nullptr);

    // Scales the application font and style sheet from the current text size to level, makes
    // the level current and repaints every widget; textSizeApplied follows.
    void applyTextSizeLevel(int level);
    // The stored values again (the caller blocks the signals); the text size is applied even
    // when it did not change.
    void reloadFromSettings();
    void retranslateUi();

    QTimer* textSizeTimer() const { return textSizeTimer_; }

signals:
    // The text size was applied: the dialog restyles itself.
    void textSizeApplied();

private:
    void applySelectedSkin();
    void applyControllerFullscreenChoice(bool checked);
    void commitTextSize();
    void saveScaleChoice(int index);
    void setSkinStatus(const QString& text, bool error);
    void setTextSizeStatus(const char* textId);

    QLabel* skinLabel_ = nullptr;
    QComboBox* skinBox_ = nullptr;
    QPushButton* applySkin_ = nullptr;
    QLabel* skinStatus_ = nullptr;
    QCheckBox* fullscreen_ = nullptr;
    QLabel* accessibilityDescription_ = nullptr;
    QLabel* textSizeLabel_ = nullptr;
    QLabel* preview_ = nullptr;
    QSlider* textSize_ = nullptr;
    QLabel* small_ = nullptr;
    QLabel* medium_ = nullptr;
    QLabel* large_ = nullptr;
    QLabel* textSizeStatus_ = nullptr;
    QLabel* scaleLabel_ = nullptr;
    QComboBox* scaleBox_ = nullptr;
    QLabel* scaleNote_ = nullptr;
    QTimer* textSizeTimer_ = nullptr;
};
