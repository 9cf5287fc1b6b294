#include "settings/widgets/shortcutsettingspage.h"

#include "app/settingsstore.h"
#include "app/widgets/settingsstylesheet.h"
#include "app/widgets/uimetrics.h"
#include "operations/widgets/shortcutbindings.h"
#include "settings/transfer/settingstransfer.h"
#include "settings/widgets/settingscardparts.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

void setPlaceholder(QKeySequenceEdit* edit)
{
    if (auto* line = edit->findChild<QLineEdit*>())
        line->setPlaceholderText(qtTrId("settings.shortcuts.placeholder"));
}

// Qt 6.4 has no maximum sequence length: the first combination is kept and the recording ends
// with it, so a second key press starts a new combination instead of extending this one.
class SingleCombinationEdit : public QKeySequenceEdit
{
public:
    using QKeySequenceEdit::QKeySequenceEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        QKeySequenceEdit::keyPressEvent(event);
        const QKeySequence recorded = keySequence();
        if (recorded.isEmpty()) { // a modifier alone, or nothing recorded
            setPlaceholder(this);
            return;
        }
        {
            // A different sequence first: setting the same one would not end the recording.
            const QSignalBlocker blocker(this);
            setKeySequence(QKeySequence());
        }
        setKeySequence(QKeySequence(recorded[0]));
        setPlaceholder(this);
        emit editingFinished();
    }
};

} // namespace

ShortcutSettingsPage::ShortcutSettingsPage(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QGroupBox* card = applySettingsTitle(this, QT_TRID_NOOP("settings.category.shortcuts"));
    QVBoxLayout* cardLayout = settingsCardLayout(card, 12);
    layout->addWidget(card, 1);

    table_ = new QTableWidget(card);
    table_->setObjectName(QStringLiteral("shortcutBindingsTable"));
    table_->setColumnCount(3);
    table_->verticalHeader()->hide();
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    table_->verticalHeader()->setDefaultSectionSize(uiScaled(36));
    const QList<ControllerActionEntry>& catalog = controllerActionCatalog();
    const QList<plovis::shortcutSettings::Action>& order = orderedControllerActions();
    table_->setRowCount(int(order.size()));
    rows_.reserve(order.size());
    for (int i = 0; i < order.size(); ++i) {
        Row row;
        row.id = catalog.at(static_cast<int>(order.at(i))).id;
        auto* label = new QTableWidgetItem;
        label->setFlags(Qt::ItemIsEnabled);
        table_->setItem(i, 0, label);
        for (int k = 0; k < 2; ++k) {
            auto* edit = new SingleCombinationEdit(table_);
            edit->setObjectName(QStringLiteral("shortcut_%1_%2").arg(row.id).arg(k + 1));
            edit->setClearButtonEnabled(true);
            edit->setMinimumWidth(uiScaled(130));
            // Clearing and finishing put Qt's own placeholder back.
            connect(edit, &QKeySequenceEdit::keySequenceChanged, edit, [edit] { setPlaceholder(edit); });
            table_->setCellWidget(i, k + 1, edit);
            row.keys[k] = edit;
        }
        rows_.append(row);
    }
    cardLayout->addWidget(table_, 1);

    status_ = settingsRoleLabel(card, "status", true);
    status_->setObjectName(QStringLiteral("languageStatusLabel"));
    cardLayout->addWidget(status_);

    auto* buttons = new QHBoxLayout;
    defaultsButton_ = new QPushButton(card);
    defaultsButton_->setObjectName(QStringLiteral("resetShortcutsButton"));
    saveButton_ = new QPushButton(card);
    saveButton_->setObjectName(QStringLiteral("saveShortcutsButton"));
    setSettingsRole(saveButton_, "primaryButton");
    buttons->addWidget(defaultsButton_);
    buttons->addStretch(1);
    buttons->addWidget(saveButton_);
    cardLayout->addLayout(buttons);

    connect(defaultsButton_, &QPushButton::clicked, this, &ShortcutSettingsPage::loadDefaultShortcuts);
    connect(saveButton_, &QPushButton::clicked, this, &ShortcutSettingsPage::saveShortcutBindings);
    reloadShortcutTable();
    retranslateUi();
}

QString ShortcutSettingsPage::rowLabel(int row) const
{
    return controllerActionTextKey(rows_.at(row).id);
}

void ShortcutSettingsPage::fillEditors(const QJsonObject& bindings)
{
    const QList<plovis::shortcutSettings::Action>& order = orderedControllerActions();
    for (int i = 0; i < rows_.size(); ++i) {
        const QList<QKeySequence> keys = shortcutKeysForAction(bindings, order.at(i));
        for (int k = 0; k < 2; ++k) {
            QKeySequenceEdit* edit = rows_[i].keys[k];
            const QKeySequence wanted = k < keys.size() ? keys.at(k) : QKeySequence();
            // An editor that already shows it is left alone (setting it resets the line edit).
            if (edit->keySequence() == wanted)
                continue;
            const QSignalBlocker blocker(edit);
            edit->setKeySequence(wanted);
            setPlaceholder(edit);
        }
    }
}

void ShortcutSettingsPage::reloadShortcutTable()
{
    QJsonObject bindings;
    {
        const auto store = openSettingsFile();
        bindings = readShortcutBindings(*store);
    }
    fillEditors(bindings);
    status_->clear();
}

void ShortcutSettingsPage::loadDefaultShortcuts()
{
    fillEditors(defaultShortcutBindings());
    status_->setText(qtTrId("settings.shortcuts.pending"));
}

QJsonObject ShortcutSettingsPage::tableBindings() const
{
    QJsonObject bindings;
    for (const Row& row : rows_) {
        QJsonArray keys;
        for (const QKeySequenceEdit* edit : row.keys) {
            const QKeySequence sequence = edit->keySequence();
            if (!sequence.isEmpty())
                keys.append(QKeySequence(sequence[0]).toString(QKeySequence::PortableText));
        }
        bindings.insert(row.id, keys);
    }
    return bindings;
}

void ShortcutSettingsPage::saveShortcutBindings()
{
    const QJsonObject bindings = tableBindings();
    QString problem = validateShortcutBindings(bindings);
    if (!problem.isEmpty()) {
        for (int i = 0; i < rows_.size(); ++i)
            problem.replace(rows_.at(i).id, rowLabel(i));
        status_->setText(qtTrId("settings.shortcuts.conflict").arg(problem));
        return;
    }
    bool stored = false;
    {
        const auto store = openSettingsFile();
        QJsonObject snapshot = settingsSnapshot(*store);
        snapshot.insert(QLatin1String(shortcutBindingsSettingsKey), bindings);
        stored = applySettingsSnapshot(*store, snapshot);
    }
    status_->setText(qtTrId(stored ? "settings.shortcuts.saved" : "settings.manage.failed"));
    if (stored)
        emit shortcutsChanged();
}

void ShortcutSettingsPage::retranslateUi()
{
    table_->setHorizontalHeaderLabels({qtTrId("settings.shortcuts.action"), qtTrId("settings.shortcuts.key1"),
                                       qtTrId("settings.shortcuts.key2")});
    for (int i = 0; i < rows_.size(); ++i) {
        const QString label = rowLabel(i);
        table_->item(i, 0)->setText(label);
        for (int k = 0; k < 2; ++k) {
            rows_[i].keys[k]->setAccessibleName(label + QStringLiteral(" %1").arg(k + 1));
            setPlaceholder(rows_[i].keys[k]);
        }
    }
    defaultsButton_->setText(qtTrId("settings.shortcuts.defaults"));
    saveButton_->setText(qtTrId("settings.shortcuts.save"));
}
