#include "settings/widgets/testpatternsettingspage.h"

#include "app/settingsstore.h"
#include "app/widgets/settingsstylesheet.h"
#include "app/widgets/uimetrics.h"
#include "platform/files/fileidentity.h"
#include "settings/testpatterns.h"
#include "settings/widgets/settingscardparts.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

using plovis::platform::FileIdentity;
using plovis::platform::regularFileIdentity;

namespace {

constexpr char kTextIdProperty[] = "textId";

TestPatternSettingsPage::FileChooser& fileChooserOverride()
{
    static TestPatternSettingsPage::FileChooser chooser;
    return chooser;
}

// What the page shows for an entry: the resolved path in native separators, or the stored text
// of an entry that resolves to nothing.
QString displayPath(const QString& entry)
{
    const QString path = resolveTestPatternPath(entry);
    return path.isEmpty() ? entry : QDir::toNativeSeparators(path);
}

// A tool tip that never renders as markup, whatever the file is called.
QString plainToolTip(const QString& text)
{
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap) : text;
}

} // namespace

TestPatternSettingsPage::TestPatternSettingsPage(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("testPatternSettingsPage"));
    setSettingsRole(this, "page");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(uiScaled(8));
    title_ = settingsRoleLabel(this, "pageTitle", false);
    title_->setObjectName(QStringLiteral("testPatternPageTitle"));
    layout->addWidget(title_);
    description_ = settingsRoleLabel(this, "description", true);
    description_->setObjectName(QStringLiteral("testPatternDescription"));
    layout->addWidget(description_);
    layout->addSpacing(uiScaled(12));

    QGroupBox* card = applySettingsTitle(this, "menu.tools.test_pattern");
    card->setObjectName(QStringLiteral("testPatternSettingsCard"));
    QVBoxLayout* cardLayout = settingsCardLayout(card, 12);
    layout->addWidget(card, 1);

    list_ = new QListWidget(card);
    list_->setObjectName(QStringLiteral("testPatternList"));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setUniformItemSizes(true);
    cardLayout->addWidget(list_, 1);
    pathLabel_ = settingsRoleLabel(card, "description", true);
    pathLabel_->setObjectName(QStringLiteral("testPatternPathLabel"));
    pathLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    cardLayout->addWidget(pathLabel_);

    // Two rows: five buttons side by side would be wider than the dialog's default width.
    auto* editRow = new QHBoxLayout;
    auto* restoreRow = new QHBoxLayout;
    for (QHBoxLayout* row : {editRow, restoreRow}) {
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(uiScaled(8));
    }
    const auto addButton = [card](QHBoxLayout* row, const char* textId) {
        auto* button = new QPushButton(card);
        button->setObjectName(QLatin1String(textId));
        button->setProperty(kTextIdProperty, QByteArray(textId));
        row->addWidget(button);
        return button;
    };
    add_ = addButton(editRow, QT_TRID_NOOP("test_patterns.add"));
    remove_ = addButton(editRow, QT_TRID_NOOP("test_patterns.remove"));
    up_ = addButton(editRow, QT_TRID_NOOP("test_patterns.up"));
    down_ = addButton(editRow, QT_TRID_NOOP("test_patterns.down"));
    restore_ = addButton(restoreRow, QT_TRID_NOOP("test_patterns.restore"));
    editRow->addStretch(1);
    restoreRow->addStretch(1);
    cardLayout->addLayout(editRow);
    cardLayout->addLayout(restoreRow);
    status_ = settingsRoleLabel(card, "status", true);
    status_->setObjectName(QStringLiteral("testPatternStatusLabel"));
    cardLayout->addWidget(status_);

    connect(add_, &QPushButton::clicked, this, [this] { addFiles(); });
    connect(remove_, &QPushButton::clicked, this, [this] { removeSelected(); });
    connect(up_, &QPushButton::clicked, this, [this] { moveSelected(-1); });
    connect(down_, &QPushButton::clicked, this, [this] { moveSelected(+1); });
    connect(restore_, &QPushButton::clicked, this, [this] { restoreBundled(); });
    connect(list_, &QListWidget::currentRowChanged, this, [this] { updateSelectionState(); });
    reload();
    retranslate();
}

TestPatternSettingsPage::~TestPatternSettingsPage() = default;

void TestPatternSettingsPage::setChangeCallback(std::function<void()> callback)
{
    changed_ = std::move(callback);
}

void TestPatternSettingsPage::setFileChooserForTests(FileChooser chooser)
{
    fileChooserOverride() = std::move(chooser);
}

void TestPatternSettingsPage::reload()
{
    {
        const auto settings = openSettingsFile();
        entries_ = readTestPatternEntries(*settings);
    }
    // One insertion for the whole list: a long stored list fills the widget in one model reset.
    QStringList names;
    names.reserve(entries_.size());
    for (const QString& entry : std::as_const(entries_)) {
        const QString path = resolveTestPatternPath(entry);
        const QString name = path.isEmpty() ? QString() : QFileInfo(path).fileName();
        names << (name.isEmpty() ? entry : name);
    }
    list_->clear();
    list_->addItems(names);
    for (int row = 0; row < entries_.size(); ++row)
        list_->item(row)->setToolTip(plainToolTip(displayPath(entries_.at(row))));
    updateSelectionState();
}

void TestPatternSettingsPage::retranslate()
{
    retranslateSettingsTitles(this);
    title_->setText(qtTrId("menu.tools.test_pattern"));
    description_->setText(qtTrId("test_patterns.description"));
    list_->setAccessibleName(qtTrId("menu.tools.test_pattern"));
    for (QPushButton* button : {add_, remove_, up_, down_, restore_})
        button->setText(qtTrId(button->property(kTextIdProperty).toByteArray().constData()));
    if (statusTextId_)
        showStatus(status_->property("error").toBool(), statusTextId_, statusArgument_);
}

void TestPatternSettingsPage::updateSelectionState()
{
    const int row = list_->currentRow();
    const bool selected = row >= 0 && row < entries_.size();
    pathLabel_->setText(selected ? displayPath(entries_.at(row)) : QString());
    remove_->setEnabled(selected);
    up_->setEnabled(selected && row > 0);
    down_->setEnabled(selected && row + 1 < list_->count());
}

void TestPatternSettingsPage::showStatus(bool error, const char* textId, const QString& argument)
{
    statusTextId_ = textId;
    statusArgument_ = argument;
    QString text;
    if (textId)
        text = argument.isNull() ? qtTrId(textId) : qtTrId(textId).arg(argument);
    status_->setProperty("error", error);
    status_->setText(text);
    repolishSettingsWidget(status_);
}

bool TestPatternSettingsPage::saveEntries(const QStringList& entries, int row)
{
    bool stored = false;
    {
        const auto settings = openSettingsFile();
        stored = writeTestPatternEntries(*settings, entries);
    }
    if (!stored) {
        showStatus(true, QT_TRID_NOOP("test_patterns.save_failed"));
        return false;
    }
    reload();
    list_->setCurrentRow(row);
    showStatus(false, nullptr);
    if (changed_)
        changed_();
    return true;
}

void TestPatternSettingsPage::addFiles()
{
    const QString caption = qtTrId("test_patterns.add");
    const QString filter = qtTrId("test_patterns.filter");
    const FileChooser& chooser = fileChooserOverride();
    const QStringList chosen =
        chooser ? chooser(this, caption, filter) : QFileDialog::getOpenFileNames(this, caption, QString(), filter);
    if (chosen.isEmpty())
        return;

    QStringList copy = entries_;
    // The files the list already holds, by what they are on disk; entries the resolver refuses
    // and files that are gone hold none.
    QSet<FileIdentity> known;
    for (const QString& entry : std::as_const(copy)) {
        if (const auto identity = regularFileIdentity(resolveTestPatternPath(entry)))
            known.insert(*identity);
    }
    QStringList rejected;
    for (const QString& file : chosen) {
        const QFileInfo info(file);
        const auto identity = regularFileIdentity(file);
        const QString canonical = info.canonicalFilePath();
        if (!identity || canonical.isEmpty() || !info.isReadable() || !isSupportedMediaFile(file)) {
            rejected << (info.fileName().isEmpty() ? file : info.fileName());
            continue;
        }
        if (known.contains(*identity))
            continue;
        known.insert(*identity);
        copy << canonical;
    }
    saveEntries(copy, int(copy.size()) - 1);
    if (!rejected.isEmpty())
        showStatus(true, QT_TRID_NOOP("test_patterns.rejected"), rejected.join(QStringLiteral(", ")));
}

void TestPatternSettingsPage::removeSelected()
{
    const int row = list_->currentRow();
    if (row < 0 || row >= entries_.size())
        return;
    QStringList copy = entries_;
    copy.removeAt(row);
    saveEntries(copy, std::min(row, int(copy.size()) - 1));
}

void TestPatternSettingsPage::moveSelected(int delta)
{
    const int row = list_->currentRow();
    const int target = row + delta;
    if (row < 0 || row >= entries_.size() || target < 0 || target >= entries_.size())
        return;
    QStringList copy = entries_;
    copy.swapItemsAt(row, target);
    saveEntries(copy, target);
}

void TestPatternSettingsPage::restoreBundled()
{
    QStringList copy = entries_;
    QSet<QString> present(copy.cbegin(), copy.cend());
    for (const QString& entry : loadTestPatternCatalog()) {
        if (!present.contains(entry)) {
            present.insert(entry);
            copy << entry;
        }
    }
    saveEntries(copy, list_->currentRow());
}
