// invokeControllerAction and the clip removal question.

#include "controller/actions/controlleractions.h"

#include "support/testmain.h"
#include "desktop/widgetsupport/modalscript.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

using Action = ControllerOperations::Action;
using Status = ControllerOperations::Status;
using plovis::test::ModalScript;

class TestControllerActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(translator.load(QStringLiteral(":/i18n/plovis_en.qm")));
        QCoreApplication::installTranslator(&translator);
    }

    void invokePassesTheIdAsQulonglong()
    {
        ControllerOperations operations;
        QObject owner;
        QMetaType seen;
        operations.bind<qulonglong>(Action::RemoveItem, &owner, [](qulonglong id) { return id == 7; });
        connect(&operations, &ControllerOperations::operationAboutToExecute, this,
                [&seen](ControllerOperations::Action, const QVariantList& arguments, const QString&) {
                    seen = arguments.value(0).metaType();
                });
        QCOMPARE(invokeControllerAction(&operations, Action::RemoveItem, 7).status, Status::Invoked);
        QCOMPARE(seen, QMetaType::fromType<qulonglong>());
        QCOMPARE(invokeControllerAction(&operations, Action::RemoveItem, 8).status, Status::Rejected);
        QCOMPARE(invokeControllerAction(&operations, Action::DuplicateItem, 7).status, Status::Unavailable);
        QCOMPARE(invokeControllerAction(nullptr, Action::RemoveItem, 7).status, Status::Unavailable);
    }

    void removalQuestion_data()
    {
        QTest::addColumn<QString>("button");  // "remove", "cancel" or "escape"
        QTest::addColumn<bool>("filler");
        QTest::addColumn<bool>("expected");
        QTest::newRow("remove") << "remove" << false << true;
        QTest::newRow("remove filler") << "remove" << true << true;
        QTest::newRow("cancel") << "cancel" << false << false;
        QTest::newRow("escape") << "escape" << true << false;
    }

    void removalQuestion()
    {
        QFETCH(QString, button);
        QFETCH(bool, filler);
        QFETCH(bool, expected);
        QString text;
        QString informative;
        QString title;
        bool cancelIsDefault = false;
        bool plain = false;
        ModalScript script;
        script.expectNamed(QStringLiteral("clipRemoveConfirmDialog"), [&](QWidget* widget) {
            auto* box = static_cast<QMessageBox*>(widget);
            text = box->text();
            informative = box->informativeText();
            title = box->windowTitle();
            plain = box->textFormat() == Qt::PlainText;
            auto* remove = box->findChild<QPushButton*>(QStringLiteral("clipRemoveConfirmButton"));
            QPushButton* cancel = nullptr;
            for (QAbstractButton* b : box->buttons()) {
                if (box->buttonRole(b) == QMessageBox::RejectRole)
                    cancel = static_cast<QPushButton*>(b);
            }
            cancelIsDefault = cancel && box->defaultButton() == cancel && box->escapeButton() == cancel
                && remove && box->buttonRole(remove) == QMessageBox::DestructiveRole;
            if (button == QLatin1String("remove"))
                remove->click();
            else if (button == QLatin1String("cancel"))
                cancel->click();
            else
                QTest::keyClick(box, Qt::Key_Escape);
        });
        QCOMPARE(confirmClipRemoval(nullptr, QStringLiteral("<b>x</b> %2"), filler), expected);
        QVERIFY(script.done());
        QVERIFY(cancelIsDefault);
        QVERIFY(plain);
        QCOMPARE(title, QStringLiteral("Remove clip"));
        QCOMPARE(text, filler ? QStringLiteral("Remove \"<b>x</b> %2\" from Filler Content?")
                              : QStringLiteral("Remove \"<b>x</b> %2\" from the playlist?"));
        QCOMPARE(informative, QStringLiteral("The media file itself is not deleted."));
    }

    // The label shows the markup literally.
    void nameIsPlainText()
    {
        ModalScript script;
        QString shown;
        script.expectNamed(QStringLiteral("clipRemoveConfirmDialog"), [&](QWidget* widget) {
            for (QLabel* label : widget->findChildren<QLabel*>()) {
                if (label->text().contains(QLatin1String("<b>")))
                    shown = label->textFormat() == Qt::PlainText ? label->text() : QString();
            }
            static_cast<QMessageBox*>(widget)->reject();
        });
        QVERIFY(!confirmClipRemoval(nullptr, QStringLiteral("<b>x</b>"), false));
        QVERIFY(shown.contains(QLatin1String("<b>x</b>")));
    }

private:
    QTranslator translator;
};

PLOVIS_TEST_MAIN(TestControllerActions)
#include "tst_controlleractions.moc"
