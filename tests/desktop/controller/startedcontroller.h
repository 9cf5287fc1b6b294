#pragma once

// The two top-level windows as start-up makes them and the composition root over them, started
// without a project (the launcher answered with "Start Without a Project"); and the texts of the
// translation sources, for tests that hold the screens against them.

#include "app/projectfolders.h"
#include "app/uilanguagemanager.h"
#include "controller/maincontroller.h"
#include "controller/shutdowndeadline.h"
#include "desktop/widgetsupport/modalscript.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>

namespace plovis::test {

struct StartedController
{
    QPointer<QWidget> program;
    QPointer<QWidget> window;
    std::unique_ptr<MainController> main;

    explicit StartedController(plovis::UiLanguageManager* languages)
    {
        ModalScript script;
        script.expectNamed(QStringLiteral("projectLauncherDialog"), [](QWidget* dialog) {
            dialog->findChild<QPushButton*>(QStringLiteral("projectEmptyButton"))->click();
        });
        program = new QWidget(nullptr, Qt::FramelessWindowHint);
        program->setObjectName(QStringLiteral("programVideoWindow"));
        window = new QWidget;
        window->setObjectName(QStringLiteral("controllerWindow"));
        window->setAttribute(Qt::WA_DeleteOnClose, true);
        main = std::make_unique<MainController>(program, window, false, languages);
        window->show();
        QVERIFY(QTest::qWaitFor([&] { return script.done() && !QApplication::activeModalWidget(); }, 10000));
    }
    ~StartedController()
    {
        main.reset();
        delete window.data();
        delete program.data();
    }
    QMenu* menu(const char* name) const { return window->findChild<QMenu*>(QString::fromLatin1(name)); }
};

// For a test case: the language manager (owned by owner, in English) and the projects folder
// inside folder; no process deadline while controllers come and go.
inline plovis::UiLanguageManager* prepareControllerTests(QObject* owner, const QTemporaryDir& folder)
{
    setShutdownDeadlineOverrideMs(24ull * 3600 * 1000);
    auto* languages = new plovis::UiLanguageManager(qApp, owner);
    if (!languages->setLanguage(plovis::UiLanguage::English) || !folder.isValid()
        || !setProjectsFolder(folder.filePath(QStringLiteral("projects"))))
        return nullptr;
    return languages;
}

// id -> text of every "<area>_<language>.ts" file of the source tree.
inline QMap<QString, QString> translationTexts(const QString& language)
{
    QMap<QString, QString> texts;
    const QDir folder(qEnvironmentVariable("ORVANE_SOURCE_DIR") + QStringLiteral("/i18n"));
    for (const QString& name : folder.entryList({QStringLiteral("*_") + language + QStringLiteral(".ts")}, QDir::Files)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QXmlStreamReader xml(&file);
        QString id;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("message"))
                id = xml.attributes().value(QLatin1String("id")).toString();
            else if (xml.isStartElement() && xml.name() == QLatin1String("translation"))
                texts.insert(id, xml.readElementText());
        }
    }
    return texts;
}

} // namespace plovis::test
