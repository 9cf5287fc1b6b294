#pragma once

// Test helper: plays the operator's part in modal dialogs opened by the code under test.

#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace plovis::test {

// Plays the operator's part in modal dialogs: each step waits until the active modal widget
// matches, then runs its action from a fresh event (so the action may open the next modal loop).
class ModalScript : public QObject
{
public:
    using Match = std::function<bool(QWidget*)>;
    using Action = std::function<void(QWidget*)>;

    ModalScript()
    {
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, &ModalScript::poll);
        timer_.start();
    }

    void expect(Match match, Action action) { steps_.append({std::move(match), std::move(action)}); }
    void expectNamed(const QString& objectName, Action action)
    {
        expect([objectName](QWidget* w) { return w->objectName() == objectName; }, std::move(action));
    }
    template<typename T>
    void expectType(Action action)
    {
        expect([](QWidget* w) { return qobject_cast<T*>(w) != nullptr; }, std::move(action));
    }
    // Notes the message box text (when texts is given) and presses the button.
    void expectMessageBox(QStringList* texts, QMessageBox::StandardButton press = QMessageBox::Ok)
    {
        expectType<QMessageBox>([texts, press](QWidget* w) {
            auto* box = static_cast<QMessageBox*>(w);
            if (texts)
                texts->append(box->text());
            box->button(press)->click();
        });
    }
    void expectWarning(QStringList* texts) { expectMessageBox(texts); }
    bool done() const { return steps_.isEmpty(); }

private:
    struct Step
    {
        Match match;
        Action action;
    };

    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (steps_.isEmpty() || !modal || !modal->isVisible() || !steps_.first().match(modal))
            return;
        const Step step = steps_.takeFirst();
        QPointer<QWidget> target(modal);
        QTimer::singleShot(0, this, [step, target] {
            if (target)
                step.action(target);
        });
    }

    QTimer timer_;
    QList<Step> steps_;
};

} // namespace plovis::test
