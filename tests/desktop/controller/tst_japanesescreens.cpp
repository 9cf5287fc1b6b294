// The controller window and every page of its settings dialog in Japanese, in the running
// composition root started in Japanese, and every page again after a switch to Japanese in the
// open dialog (the Language page is one of its pages): no text, tool tip, placeholder or
// accessible text of a widget, an entry or a list item still shows the English text of a text ID
// whose Japanese text differs, and none shows an English sentence that no translation holds (a
// text written in the code).

#include "support/testmain.h"
#include "desktop/widgetsupport/modalscript.h"
#include "desktop/controller/startedcontroller.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

plovis::UiLanguageManager* g_languages = nullptr;

QString shownText(QString text)
{
    text = text.section(QLatin1Char('\t'), 0, 0);
    text.remove(QLatin1Char('&'));
    return text.trimmed();
}

// Every text a widget shows or speaks, with where it is.
void collectTexts(QWidget* widget, QList<QPair<QString, QString>>* texts)
{
    const QString where = QStringLiteral("%1 (%2)").arg(widget->objectName(), QString::fromLatin1(widget->metaObject()->className()));
    const auto add = [&](const QString& text, const char* what) {
        if (!shownText(text).isEmpty())
            texts->append({shownText(text), where + QLatin1Char(' ') + QLatin1String(what)});
    };
    add(widget->toolTip(), "tool tip");
    add(widget->accessibleName(), "accessible name");
    add(widget->accessibleDescription(), "accessible description");
    if (auto* label = qobject_cast<QLabel*>(widget); label && label->textFormat() != Qt::RichText)
        add(label->text(), "text");
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        add(button->text(), "text");
    if (auto* group = qobject_cast<QGroupBox*>(widget))
        add(group->title(), "title");
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        add(edit->placeholderText(), "placeholder");
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        for (int i = 0; i < combo->count(); ++i)
            add(combo->itemText(i), "item");
    }
    if (auto* list = qobject_cast<QListWidget*>(widget)) {
        for (int i = 0; i < list->count(); ++i)
            add(list->item(i)->text(), "item");
    }
    if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
        for (int i = 0; i < tabs->count(); ++i)
            add(tabs->tabText(i), "tab");
    }
    if (auto* header = qobject_cast<QHeaderView*>(widget); header && header->model()) {
        for (int i = 0; i < header->count(); ++i)
            add(header->model()->headerData(i, header->orientation()).toString(), "header");
    }
    for (QAction* action : widget->actions()) {
        add(action->text(), "entry");
        add(action->toolTip() == action->text() ? QString() : action->toolTip(), "entry tool tip");
        if (action->menu())
            add(action->menu()->title(), "menu");
    }
}

class Texts
{
public:
    Texts()
    {
        const QMap<QString, QString> english = plovis::test::translationTexts(QStringLiteral("en"));
        const QMap<QString, QString> japanese = plovis::test::translationTexts(QStringLiteral("ja"));
        for (auto it = english.cbegin(); it != english.cend(); ++it) {
            const QString text = shownText(it.value());
            if (shownText(japanese.value(it.key())) != text)
                englishOnly.insert(text, it.key());
            else
                same.insert(text);
            // The parts a text is made of ("Display %1") are translated too.
            for (const QString& part : text.split(QRegularExpression(QStringLiteral("%\\d+")), Qt::SkipEmptyParts))
                fragments.insert(part.trimmed());
        }
    }
    // An English text of an ID whose Japanese differs, or an English sentence no text ID holds.
    QString problem(const QString& text) const
    {
        if (englishOnly.contains(text) && !same.contains(text))
            return QStringLiteral("the English text of ") + englishOnly.value(text);
        static const QRegularExpression sentence(QStringLiteral("^[^\\x{3000}-\\x{9fff}\\x{ff00}-\\x{ffef}]*\\b[A-Za-z]+ [a-z]+ [a-z]+\\b"));
        if (sentence.match(text).hasMatch() && !same.contains(text) && !fragments.contains(text))
            return QStringLiteral("English in no translation");
        return {};
    }

private:
    QHash<QString, QString> englishOnly;
    QSet<QString> same;
    QSet<QString> fragments;
};

// Texts whose English stays on purpose on Japanese screens: names the system or the user gives,
// and the fixed legal sentence.
bool keptInEnglish(const QString& text)
{
    static const QRegularExpression kept(QStringLiteral("^(NDI® is a registered trademark of Vizrt NDI AB\\.|CPU compositor)"));
    return kept.match(text).hasMatch();
}

struct Controller : plovis::test::StartedController
{
    Controller()
        : StartedController(g_languages)
    {
        window->resize(1920, 1080);
    }
};

} // namespace

class TestJapaneseScreens : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;

private slots:
    void initTestCase()
    {
        g_languages = plovis::test::prepareControllerTests(this, folder);
        QVERIFY(g_languages);
    }

    void cleanup() { QVERIFY(g_languages->setLanguage(plovis::UiLanguage::English)); }

    void noEnglishLeft_data()
    {
        QTest::addColumn<bool>("switchInDialog");
        QTest::newRow("started in Japanese") << false;
        QTest::newRow("switched in the settings dialog") << true;
    }

    void noEnglishLeft()
    {
        QFETCH(bool, switchInDialog);
        const Texts texts;
        QVERIFY(g_languages->setLanguage(switchInDialog ? plovis::UiLanguage::English : plovis::UiLanguage::Japanese));
        Controller c;
        QList<QPair<QString, QString>> shown;
        plovis::test::ModalScript script;
        script.expectNamed(QStringLiteral("controllerSettingsDialog"), [&](QWidget* dialog) {
            if (switchInDialog) {
                QVERIFY(g_languages->setLanguage(plovis::UiLanguage::Japanese));
                QCoreApplication::sendPostedEvents();
                QCoreApplication::processEvents();
            }
            auto* list = dialog->findChild<QListWidget*>(QStringLiteral("settingsNavigationList"));
            QVERIFY(list);
            // Each page as the operator opens it: what it shows then (rows a page has rebuilt
            // are hidden, waiting for their deletion).
            for (int row = 0; row < list->count(); ++row) {
                list->setCurrentRow(row);
                QCoreApplication::processEvents();
                for (QWidget* widget : dialog->findChildren<QWidget*>()) {
                    if (widget->isVisible())
                        collectTexts(widget, &shown);
                }
            }
            collectTexts(dialog, &shown);
            static_cast<QDialog*>(dialog)->reject();
        });
        c.window->findChild<QAction*>(QStringLiteral("settingsAction"))->trigger();
        QVERIFY(QTest::qWaitFor([&] { return script.done() && !QApplication::activeModalWidget(); }, 20000));
        QVERIFY(shown.size() > 300);
        // The panels of the controller window, when it was built in Japanese.
        if (!switchInDialog) {
            for (QWidget* widget : c.window->findChildren<QWidget*>()) {
                if (widget->isVisible() || qobject_cast<QMenu*>(widget))
                    collectTexts(widget, &shown);
            }
        }
        QStringList english;
        for (const auto& [text, where] : std::as_const(shown)) {
            const QString problem = texts.problem(text);
            if (!problem.isEmpty() && !keptInEnglish(text))
                english << QStringLiteral("%1: \"%2\" (%3)").arg(where, text, problem);
        }
        english.removeDuplicates();
        // The whole list; a failure message is cut short.
        for (const QString& line : std::as_const(english))
            qWarning().noquote() << line;
        QVERIFY2(english.isEmpty(), qPrintable(QStringLiteral("English on Japanese screens: ") + english.value(0)));
    }
};

PLOVIS_TEST_MAIN(TestJapaneseScreens)
#include "tst_japanesescreens.moc"
