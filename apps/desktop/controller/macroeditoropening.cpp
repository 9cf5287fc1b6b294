#include "controller/macroeditoropening.h"

#include "macros/widgets/macroeditorwindow.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace {

const char* const kTextId = QT_TRID_NOOP("menu.on_air.macro_editor");
// The On Air menu sets the text of every entry that names its text ID here again on a language
// change.
constexpr char kOnAirTextIdProperty[] = "onAirTextId";

} // namespace

MacroEditorOpening::MacroEditorOpening(Services services_, QObject* parent)
    : QObject(parent)
    , services(std::move(services_))
{
}

MacroEditorOpening::~MacroEditorOpening() = default;

void MacroEditorOpening::addMenuEntry()
{
    if (!services.onAirMenu)
        return;
    entry = services.onAirMenu->addAction(qtTrId(kTextId));
    entry->setObjectName(QStringLiteral("macroEditorAction"));
    entry->setProperty(kOnAirTextIdProperty, QByteArray(kTextId));
    connect(entry, &QAction::triggered, this, &MacroEditorOpening::openEditor);
}

void MacroEditorOpening::openEditor()
{
    if (!services.model || !services.runner)
        return;
    if (!editor_) {
        editor_ = new MacroEditorWindow(services.model, services.runner, services.controllerWindow);
        editor_->setLanguageManager(services.languageManager);
        editor_->setNetworkClock(services.networkClock ? services.networkClock() : nullptr);
        connect(editor_, &MacroEditorWindow::saveRequested, this, [this] {
            if (services.saveProject)
                services.saveProject();
        });
        connect(editor_, &MacroEditorWindow::addFilesRequested, this, [this](int playlistNumber) {
            if (services.addFiles)
                services.addFiles(playlistNumber);
        });
    }
    editor_->show();
    editor_->raise();
    editor_->activateWindow();
}

void MacroEditorOpening::deleteEditor()
{
    delete editor_.data();
}

MacroEditorWindow* MacroEditorOpening::editor() const
{
    return editor_;
}
