#pragma once

// The shortcut keys card of the settings dialog: one row per keyboard-bindable catalog action
// (the catalog's display order, fixed for the dialog's life) with its label and two editors of
// one key combination each. Edits stay in the table until Save and Apply, which checks the
// bindings and stores them through the whole-settings apply path; Restore Defaults only fills
// the editors. A load (construction, reset, import) overwrites the editors and clears the
// status line. GUI thread only.

#include "operations/catalog/controlleractioncatalog.h"

#include <QJsonObject>
#include <QList>
#include <QWidget>

class QKeySequenceEdit;
class QLabel;
class QPushButton;
class QTableWidget;

class ShortcutSettingsPage : public QWidget
{
    Q_OBJECT

public:
    explicit ShortcutSettingsPage(QWidget* parent = nullptr);

    // The stored bindings (merged over the defaults; the defaults for an unusable value) into
    // the editors; the status line cleared. Never writes.
    void reloadShortcutTable();
    // The catalogue defaults into the editors; nothing stored.
    void loadDefaultShortcuts();
    // The table checked and stored with every other transferable key; shortcutsChanged on
    // success. A conflict names the rows by their labels and stores nothing.
    void saveShortcutBindings();
    void retranslateUi();

    // The table as a bindings object: action id to the portable texts of its non-empty editors.
    QJsonObject tableBindings() const;
    int rowCount() const { return int(rows_.size()); }

signals:
    void shortcutsChanged();

private:
    struct Row
    {
        QString id;
        QKeySequenceEdit* keys[2] = {nullptr, nullptr};
    };

    void fillEditors(const QJsonObject& bindings);
    QString rowLabel(int row) const;

    QTableWidget* table_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* defaultsButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QList<Row> rows_;
};
