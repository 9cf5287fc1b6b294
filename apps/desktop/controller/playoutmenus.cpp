#include "controller/playoutmenus.h"

#include "controller/controllerlog.h"
#include "operations/controlleroperations.h"
#include "settings/testpatterns.h"

#include "app/settingsstore.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>

namespace {

constexpr char kOnAirTextIdProperty[] = "onAirTextId";

} // namespace

PlayoutMenus::PlayoutMenus(Services services_)
    : services(std::move(services_))
{
}

PlayoutMenus::~PlayoutMenus() = default;

QAction* PlayoutMenus::addOnAirMenuAction(const char* id, int action)
{
    const QByteArray textId = QByteArray("menu.on_air.") + id;
    auto* entry = onAirMenu_->addAction(qtTrId(textId.constData()));
    entry->setObjectName(QStringLiteral("onAirMenu") + QLatin1String(id));
    entry->setProperty(kOnAirTextIdProperty, textId);
    connect(entry, &QAction::triggered, this, [this, action] {
        if (!services.operations)
            return;
        OperationSourceScope scope("Menu");
        services.operations->execute(static_cast<ControllerOperations::Action>(action), {});
    });
    return entry;
}

void PlayoutMenus::buildOnAirMenu()
{
    if (!services.menuBar)
        return;
    using Action = ControllerOperations::Action;
    onAirMenu_ = services.menuBar->addMenu(qtTrId("menu.on_air"));
    onAirMenu_->setObjectName(QStringLiteral("onAirMenu"));
    addOnAirMenuAction("TakeOnAir", int(Action::TakeSelectedOnAir));
    addOnAirMenuAction("OffAir", int(Action::OffAir));
    addOnAirMenuAction("ToggleFtb", int(Action::ToggleFtb));
    addOnAirMenuAction("ToggleOnAirPlayback", int(Action::ProgramTogglePlayback));
    onAirMenu_->addSeparator();
    addOnAirMenuAction("MasterFadeIn", int(Action::MasterFadeIn));
    addOnAirMenuAction("MasterFadeOut", int(Action::MasterFadeOut));
    addOnAirMenuAction("ItemFadeIn", int(Action::ItemFadeIn));
    addOnAirMenuAction("ItemFadeOut", int(Action::ItemFadeOut));
}

void PlayoutMenus::addTestPatternMenu()
{
    if (!services.menuBar)
        return;
    testPatternMenu_ = services.menuBar->addMenu(qtTrId("menu.tools.test_pattern"));
    testPatternMenu_->setObjectName(QStringLiteral("testPatternMenu"));
    buildTestPatternMenu();
}

void PlayoutMenus::buildTestPatternMenu()
{
    if (!testPatternMenu_)
        return;
    // Entries die with the menu's clear; a triggered entry is never the one being removed, as
    // rebuilds come from the language change and the settings, not from an entry.
    testPatternMenu_->clear();
    QStringList entries;
    {
        const auto settings = openSettingsFile();
        entries = readTestPatternEntries(*settings);
    }
    for (const QString& entry : entries) {
        const QString path = resolveTestPatternPath(entry);
        if (path.isEmpty()) {
            qCWarning(lcController).noquote() << "TEST_PATTERN entry skipped: no file inside the patterns folder:"
                                              << entry;
            continue;
        }
        QString text = QFileInfo(path).fileName();
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        auto* action = testPatternMenu_->addAction(text);
        action->setToolTip(QDir::toNativeSeparators(path));
        connect(action, &QAction::triggered, this, [this, path] {
            if (services.addMediaFile)
                services.addMediaFile(path);
        });
    }
    if (testPatternMenu_->isEmpty()) {
        QAction* empty = testPatternMenu_->addAction(qtTrId("test_patterns.empty"));
        empty->setEnabled(false);
    }
}

void PlayoutMenus::retranslate()
{
    if (testPatternMenu_) {
        testPatternMenu_->setTitle(qtTrId("menu.tools.test_pattern"));
        buildTestPatternMenu();
    }
    if (onAirMenu_) {
        onAirMenu_->setTitle(qtTrId("menu.on_air"));
        for (QAction* entry : onAirMenu_->actions()) {
            const QByteArray textId = entry->property(kOnAirTextIdProperty).toByteArray();
            if (!textId.isEmpty())
                entry->setText(qtTrId(textId.constData()));
        }
    }
}
