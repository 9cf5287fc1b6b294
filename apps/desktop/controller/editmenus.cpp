/*
 * Builds the Edit menu, whose entries send an action with its arguments to the operations under
 * the source "Menu". An entry carries its text ID, and an end-mode entry also its mode, as dynamic
 * properties; retranslate and refreshEditMenuChecks walk the menu and read them, so entries need
 * no members of their own. Check marks are computed afresh whenever the menu is about to open, so
 * between openings they may lag behind the settings.
 */
#include "controller/editmenus.h"

#include "operations/controlleroperations.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

constexpr char kEditTextIdProperty[] = "editTextId";
constexpr char kEditEndModeProperty[] = "editEndMode";

} // namespace

EditMenus::EditMenus(Services services_)
    : services(std::move(services_))
{
}

EditMenus::~EditMenus() = default;

QAction* EditMenus::addEditMenuAction(const char* id, int action, const QVariantList& arguments)
{
    // One id yields both names: "EditReset" gives the text ID "settings.shortcuts.EditReset" and
    // the object name "editMenuEditReset".
    const QByteArray textId = QByteArray("settings.shortcuts.") + id;
    auto* entry = editMenu_->addAction(qtTrId(textId.constData()));
    entry->setObjectName(QStringLiteral("editMenu") + QLatin1String(id));
    entry->setProperty(kEditTextIdProperty, textId);
    connect(entry, &QAction::triggered, this, [this, action, arguments] {
        if (!services.operations)
            return;
        OperationSourceScope scope("Menu");
        services.operations->execute(static_cast<ControllerOperations::Action>(action), arguments);
    });
    return entry;
}

QAction* EditMenus::addEditEndModeAction(const char* id, PlaylistEndMode mode)
{
    QAction* entry = addEditMenuAction(id, int(ControllerOperations::Action::EditEndMode),
                                       QVariantList{QVariant::fromValue(mode)});
    // Qt flips the mark of a checkable entry on a click whatever the operation does; the refresh
    // at the next opening corrects it.
    entry->setCheckable(true);
    entry->setProperty(kEditEndModeProperty, int(mode));
    return entry;
}

void EditMenus::buildEditMenu()
{
    // Without a menu bar editMenu_ stays null, and the refresh and retranslation return at once.
    if (!services.menuBar)
        return;
    using Action = ControllerOperations::Action;
    editMenu_ = services.menuBar->addMenu(qtTrId("menu.edit"));
    editMenu_->setObjectName(QStringLiteral("editMenu"));
    addEditMenuAction("EditToggleStartMode", int(Action::EditToggleStartMode), {});
    editMenu_->addSeparator();
    addEditEndModeAction("EditEndStop", PlaylistEndMode::Stop);
    addEditEndModeAction("EditEndPause", PlaylistEndMode::Pause);
    addEditEndModeAction("EditEndRepeat", PlaylistEndMode::Repeat);
    addEditEndModeAction("EditEndNext", PlaylistEndMode::Next);
    addEditMenuAction("EditToggleFadeOut", int(Action::EditToggleFadeOut), {})->setCheckable(true);
    editMenu_->addSeparator();
    addEditMenuAction("EditReset", int(Action::EditReset), {});
    editMenu_->addSeparator();
    addEditMenuAction("EditSetIn", int(Action::EditSetIn), {});
    addEditMenuAction("EditSetOut", int(Action::EditSetOut), {});
    connect(editMenu_, &QMenu::aboutToShow, this, &EditMenus::refreshEditMenuChecks);
}

void EditMenus::refreshEditMenuChecks()
{
    if (!editMenu_)
        return;
    // Without the function, or when it returns no value, each checkable entry ends up unchecked.
    const std::optional<PlaylistItemSettings> settings =
        services.effectiveSettings ? services.effectiveSettings() : std::nullopt;
    for (QAction* entry : editMenu_->actions()) {
        // Matches the object name that addEditMenuAction composes, so a changed id must be changed
        // here too.
        if (entry->objectName() == QLatin1String("editMenuEditToggleFadeOut")) {
            // setChecked emits toggled, not triggered, so refreshing the marks does not run an
            // operation.
            entry->setChecked(settings && settings->fadeOut.enabled);
            continue;
        }
        const QVariant mode = entry->property(kEditEndModeProperty);
        // Separators and plain entries lack the property. Without this test their invalid variant
        // would read as 0 and could match a mode with that value.
        if (mode.isValid())
            entry->setChecked(settings && int(settings->endMode) == mode.toInt());
    }
}

void EditMenus::retranslate()
{
    if (!editMenu_)
        return;
    editMenu_->setTitle(qtTrId("menu.edit"));
    for (QAction* entry : editMenu_->actions()) {
        const QByteArray textId = entry->property(kEditTextIdProperty).toByteArray();
        // Separators have no text ID and are skipped.
        if (!textId.isEmpty())
            entry->setText(qtTrId(textId.constData()));
    }
}
