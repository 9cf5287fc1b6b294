#pragma once

// The "test_pattern" page of the settings dialog: the operator's list of test pattern files
// ("testPatterns/entries"), in the order of the Test Pattern menu. Add Files…, Remove from List,
// Move Up, Move Down and Restore Bundled Items each edit a copy of the list as last read and
// store the whole copy at once (also when it equals the stored list); a stored list is read
// again and the change callback runs, a failed store leaves the page as it was and says so.
//
// Entries are shown by the file name of what they resolve to, with the path as tool tip and in
// the path label, always as plain text. An entry the resolver refuses (a "builtin:" name that
// leaves the patterns folder, a NUL) stays listed under its stored text and is stored back as it
// is, but its file is never looked at. A chosen file is taken once: one that is the same file on
// disk (device and inode) as an entry's is skipped, whatever the letter case of either name.
// GUI thread only.

#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;

class TestPatternSettingsPage : public QWidget
{
    Q_OBJECT

public:
    explicit TestPatternSettingsPage(QWidget* parent = nullptr);
    ~TestPatternSettingsPage() override;

    // Runs after every stored change (the dialog emits testPatternsChanged from it).
    void setChangeCallback(std::function<void()> callback);
    // The list and its widget from the settings file (the catalogue while the key is absent).
    void reload();
    void retranslate();
    // The entries as last read.
    const QStringList& entries() const { return entries_; }

    // What Add Files… asks with: the parent, the caption and the filter; the chosen files.
    using FileChooser = std::function<QStringList(QWidget* parent, const QString& caption, const QString& filter)>;
    // Tests answer the file question themselves; an empty chooser restores the file dialog.
    static void setFileChooserForTests(FileChooser chooser);

private:
    void addFiles();
    void removeSelected();
    void moveSelected(int delta);
    void restoreBundled();
    // True when stored; then the list is read again and `row` made current (-1: none).
    bool saveEntries(const QStringList& entries, int row);
    void updateSelectionState();
    void showStatus(bool error, const char* textId, const QString& argument = QString());

    std::function<void()> changed_;
    QStringList entries_;
    QLabel* title_ = nullptr;
    QLabel* description_ = nullptr;
    QListWidget* list_ = nullptr;
    QLabel* pathLabel_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* up_ = nullptr;
    QPushButton* down_ = nullptr;
    QPushButton* restore_ = nullptr;
    QLabel* status_ = nullptr;
    // The status line's text id and its %1, so a language change says it again.
    const char* statusTextId_ = nullptr;
    QString statusArgument_;
};
