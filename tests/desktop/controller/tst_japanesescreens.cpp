// The controller window and every page of its settings dialog in Japanese, in the running
// composition root started in Japanese, and every page again after a switch to Japanese in the
// open dialog (the Language page is one of its pages): no text, tool tip, placeholder or
// accessible text of a widget, an entry or a list item still shows the English text of a text ID
// whose Japanese text differs, and none shows an English sentence that no translation holds (a
// text written in the code). And the texts that hang on a state (the EDIT PFL button, the MULTI
// row, the sync footer, banner and take-back question) follow a switch in the running controller.

#include "support/testmain.h"
#include "desktop/widgetsupport/modalscript.h"
#include "desktop/controller/startedcontroller.h"
#include "edit/widgets/editpanel.h"
#include "sync/runtime/syncdisplay.h"
#include "sync/widgets/syncfooterpresenter.h"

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
#include <QTextDocumentFragment>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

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

// The primary's output failed and the secondary leads: its banner offers the way back.
plovis::sync::SyncDisplayState demotedPrimary()
{
    plovis::sync::SyncDisplayState state;
    state.enabled = true;
    state.role = plovis::sync::SyncRole::Primary;
    state.mode = plovis::sync::SyncCoordinator::Recovering;
    state.demoted = true;
    state.canTakeBack = true;
    state.followerStatus.valid = true;
    state.readiness.known = true;
    state.readiness.reasons = 1;
    return state;
}

// Brings one state about in the running controller and hands back the widgets that show it.
using StateSetup = std::function<QList<QWidget*>(Controller&, QObject* owner)>;

QList<QWidget*> withPflState(Controller& c, QObject*)
{
    auto* panel = c.window->findChild<EditPanel*>();
    auto* pfl = c.window->findChild<QAbstractButton*>(QStringLiteral("editPflButton"));
    if (!panel || !pfl)
        return {};
    // The operator's PFL toggle: the session answers with its output's state.
    pfl->click();
    QTest::qWait(0);
    return {pfl};
}

QList<QWidget*> withMultiRow(Controller& c, QObject*)
{
    auto* panel = c.window->findChild<EditPanel*>();
    if (!panel)
        return {};
    panel->setMultiRowContext(MultiRowContext{35000, true, false, 50000});
    return {panel->findChild<QWidget*>(QStringLiteral("editRowTimingModule"))};
}

// The footer's sync widgets over a presenter that reads the demoted primary.
plovis::sync::SyncFooterPresenter* addSyncFooter(Controller& c, QObject* owner, QWidget** footerOut)
{
    plovis::sync::SyncFooterPresenter::Source source;
    source.state = [] { return demotedPrimary(); };
    source.requestTakeBack = [] {};
    source.applicationState = [] { return Qt::ApplicationInactive; };
    source.clock = [] { return qint64(0); };
    auto* presenter = new plovis::sync::SyncFooterPresenter(std::move(source), owner);
    auto* footer = new QWidget(c.window);
    auto* layout = new QVBoxLayout(footer);
    layout->addWidget(presenter->createFooterLabel(footer));
    layout->addWidget(presenter->createSyncBanner(footer));
    layout->addWidget(presenter->createFooterMessageLabel(footer));
    footer->show();
    *footerOut = footer;
    return presenter;
}

QList<QWidget*> withTakeBackBanner(Controller& c, QObject* owner)
{
    QWidget* footer = nullptr;
    addSyncFooter(c, owner, &footer);
    return {footer};
}

QList<QWidget*> withTakeBackQuestion(Controller& c, QObject* owner)
{
    QWidget* footer = nullptr;
    // The banner's button on a demoted machine asks at once.
    addSyncFooter(c, owner, &footer)->offerTakeBack(true);
    return {c.window->findChild<QWidget*>(QStringLiteral("syncTakeBackDialog"))};
}

} // namespace

Q_DECLARE_METATYPE(StateSetup)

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

    // Texts that hang on a state the running controller is in when the language changes: each is
    // redrawn in the new language at once, not at the state's next change.
    void stateTextsFollowASwitch_data()
    {
        QTest::addColumn<StateSetup>("setup");
        QTest::newRow("EDIT PFL button") << StateSetup(withPflState);
        QTest::newRow("EDIT MULTI row") << StateSetup(withMultiRow);
        QTest::newRow("sync banner with its take-back button") << StateSetup(withTakeBackBanner);
        QTest::newRow("sync take-back question") << StateSetup(withTakeBackQuestion);
    }

    void stateTextsFollowASwitch()
    {
        QFETCH(StateSetup, setup);
        const Texts texts;
        QVERIFY(g_languages->setLanguage(plovis::UiLanguage::English));
        Controller c;
        QObject owner;
        const QList<QWidget*> shown = setup(c, &owner);
        QVERIFY(!shown.isEmpty() && !shown.contains(nullptr));
        QVERIFY(g_languages->setLanguage(plovis::UiLanguage::Japanese));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QList<QPair<QString, QString>> after;
        for (QWidget* top : shown) {
            collectTexts(top, &after);
            for (QWidget* widget : top->findChildren<QWidget*>())
                collectTexts(widget, &after);
        }
        QVERIFY(!after.isEmpty());
        QStringList english;
        for (const auto& [text, where] : std::as_const(after)) {
            // A rich tool tip is read line by line, as it shows.
            const QStringList lines = Qt::mightBeRichText(text)
                ? QTextDocumentFragment::fromHtml(text).toPlainText().split(QLatin1Char('\n'))
                : QStringList{text};
            for (const QString& line : lines) {
                const QString problem = texts.problem(shownText(line));
                if (!problem.isEmpty())
                    english << QStringLiteral("%1: \"%2\" (%3)").arg(where, line, problem);
            }
        }
        english.removeDuplicates();
        for (const QString& line : std::as_const(english))
            qWarning().noquote() << line;
        QVERIFY2(english.isEmpty(), qPrintable(QStringLiteral("English after the switch: ") + english.value(0)));
    }
};

PLOVIS_TEST_MAIN(TestJapaneseScreens)
#include "tst_japanesescreens.moc"
