#include "maincontroller.h"

#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace {
Q_LOGGING_CATEGORY(lcController, "plovis.controller")
}

// For now the root owns no component: the playout, panels and menus are created here as their
// subsystems arrive. It must not pretend a backend exists, so isProgramBackendStarted is false.
class MainController::Impl : public QObject
{
public:
    Impl(QWidget* programVideoWindow, QWidget* controllerWindow, bool programOutput4k,
         plovis::UiLanguageManager* languageManager)
        : programVideoWindow_(programVideoWindow)
        , controllerWindow_(controllerWindow)
        , programOutput4k_(programOutput4k)
        , languageManager_(languageManager)
    {
        qCInfo(lcController, "CONTROLLER created programOutput4k=%s; playout backend not available yet",
               programOutput4k_ ? "true" : "false");
    }

    bool programBackendStarted() const { return false; }

private:
    QPointer<QWidget> programVideoWindow_;
    QPointer<QWidget> controllerWindow_;
    bool programOutput4k_ = false;
    plovis::UiLanguageManager* languageManager_ = nullptr;
};

MainController::MainController(QWidget* programVideoWindow, QWidget* controllerWindow, bool programOutput4k,
                               plovis::UiLanguageManager* languageManager)
    : impl_(std::make_unique<Impl>(programVideoWindow, controllerWindow, programOutput4k, languageManager))
{
}

MainController::~MainController() = default;

bool MainController::isProgramBackendStarted() const
{
    return impl_->programBackendStarted();
}
