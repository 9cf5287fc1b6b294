/*
 * Checks the default shortcut table, the reading of stored bindings, their validation and the
 * lookup of key sequences for an action. Bindings travel as a JSON object that maps an action id
 * to an array of key texts. The read test writes a value to the settings, reads it through a
 * second settings object and compares the result with the defaults plus the listed differences.
 * The settings key is shared by the whole process, so it is cleared before each test run.
 * Validation and lookup work on JSON objects directly and need no stored value.
 */
#include "operations/widgets/shortcutbindings.h"

#include "app/settingsstore.h"

#include "support/testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTest>

#include <memory>

using plovis::shortcutSettings::Action;

// Lets Action be held in a QVariant, which addColumn and QFETCH in keysForAction rely on. It has
// to stay at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Action)

namespace {

// A literal that fails to parse yields an empty object without any error, so a typo in a row's
// JSON turns that row into the "no bindings" case.
QJsonObject object(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// An absent id and an id with no keys both come back as an empty array; check the raw value where
// presence matters.
QJsonArray keysOf(const QJsonObject& bindings, const QString& id)
{
    return bindings.value(id).toArray();
}

// How the settings transfer stores the bindings: a variant map, not JSON text.
QVariant storedForm(const QJsonObject& bindings)
{
    return QJsonValue(bindings).toVariant();
}

} // namespace

class TestShortcutBindings : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every data row as well, so a value written by one readStoredValue row can't
    // reach the next. The "missing" row depends on this because it writes nothing.
    void init()
    {
        std::unique_ptr<QSettings> settings = openSettingsFile();
        settings->remove(QString::fromLatin1(shortcutBindingsSettingsKey));
        settings->sync();
    }

    void defaultsCoverTheCatalog()
    {
        const QJsonObject defaults = defaultShortcutBindings();
        // Adding or removing a catalog action changes this count; readStoredValue compares against
        // the same number.
        QCOMPARE(defaults.size(), 80);
        QCOMPARE(keysOf(defaults, "TakeOnAir"), QJsonArray({"Return", "Enter"}));
        QCOMPARE(keysOf(defaults, "CopyItemState"), QJsonArray({"Ctrl+C"}));
        QCOMPARE(keysOf(defaults, "SelectPreviousItemTab"), QJsonArray({"Shift+Backtab"}));
        QCOMPARE(keysOf(defaults, "ActivatePlaylist3"), QJsonArray({"Ctrl+3"}));
        QCOMPARE(keysOf(defaults, "PlaylistDelete"), QJsonArray());
        // Looks at the raw value because keysOf would also return an array for a missing member.
        QVERIFY(defaults.value("DocumentNext").isArray());
        QCOMPARE(validateShortcutBindings(defaults), QString());
    }

    void readStoredValue_data()
    {
        QTest::addColumn<QVariant>("stored");
        // Members expected to differ from the defaults; every other member must equal its default.
        QTest::addColumn<QJsonObject>("changed");

        // An invalid variant marks the case where the key is absent; readStoredValue then skips
        // setValue.
        QTest::newRow("missing") << QVariant() << QJsonObject();
        QTest::newRow("empty map") << QVariant(QVariantMap()) << QJsonObject();
        // The text spells out a usable rebinding, yet the result is the defaults: a string is not
        // parsed, only a map counts.
        QTest::newRow("json text") << QVariant(QStringLiteral("{\"TakeOnAir\":[\"F5\"]}")) << QJsonObject();
        QTest::newRow("integer") << QVariant(7) << QJsonObject();
        QTest::newRow("rebound")
            << storedForm(object(R"({"TakeOnAir":["F5"]})")) << object(R"({"TakeOnAir":["F5"]})");
        // An empty array is a deliberate choice of no key and must survive reading, unlike a
        // missing member, which gets its default back.
        QTest::newRow("no key") << storedForm(object(R"({"TakeOnAir":[]})")) << object(R"({"TakeOnAir":[]})");
        // The retired key is dropped from the array. Here nothing is left, which equals the empty
        // default of PlaylistDelete; in the next row F9 remains.
        QTest::newRow("retired delete key, only key")
            << storedForm(object(R"({"PlaylistDelete":["Ctrl+Shift+Del"]})")) << QJsonObject();
        QTest::newRow("retired delete key among others")
            << storedForm(object(R"({"PlaylistDelete":["Ctrl+Shift+Del","F9"]})"))
            << object(R"({"PlaylistDelete":["F9"]})");
        // EditReset takes Ctrl+Shift+X, so PlaylistShuffle, absent from the stored map, is
        // expected with no key instead of its default. The stored choice wins and no duplicate
        // arises.
        QTest::newRow("late default yields to a stored key")
            << storedForm(object(R"({"EditReset":["Ctrl+Shift+X"]})"))
            << object(R"({"EditReset":["Ctrl+Shift+X"],"PlaylistShuffle":[]})");
        // TakeOnAir is absent and gets Return back from its defaults, which collides with the
        // stored EditPlay key. This default does not yield, so the result is the plain defaults
        // and EditPlay loses Return too.
        QTest::newRow("early default restored, then duplicate")
            << storedForm(object(R"({"EditPlay":["Return"]})")) << QJsonObject();
        QTest::newRow("reserved key") << storedForm(object(R"({"EditSetIn":["Ctrl+Up"]})")) << QJsonObject();
        QTest::newRow("unknown id") << storedForm(object(R"({"TakeOnAr":["F5"]})")) << QJsonObject();
    }

    void readStoredValue()
    {
        QFETCH(QVariant, stored);
        QFETCH(QJsonObject, changed);

        const QString key = QString::fromLatin1(shortcutBindingsSettingsKey);
        {
            std::unique_ptr<QSettings> settings = openSettingsFile();
            // The inner scope destroys the writing object before the reading one is opened.
            if (stored.isValid())
                settings->setValue(key, stored);
            settings->sync();
        }
        std::unique_ptr<QSettings> settings = openSettingsFile();
        const QVariant before = settings->value(key);
        const QJsonObject read = readShortcutBindings(*settings);

        // Start from the defaults and overwrite only the listed members, so an unexpected change
        // to any other action fails the comparison.
        QJsonObject expected = defaultShortcutBindings();
        for (auto it = changed.constBegin(); it != changed.constEnd(); ++it)
            expected.insert(it.key(), it.value());
        QCOMPARE(read, expected);
        QCOMPARE(read.size(), 80);
        // Reading never repairs the store.
        QCOMPARE(settings->value(key), before);
    }

    void validate_data()
    {
        QTest::addColumn<QJsonObject>("candidate");
        QTest::addColumn<QString>("problem");

        // Missing members are no problem, so a partial object is a legal candidate. An empty
        // problem text means the candidate is accepted.
        QTest::newRow("empty") << QJsonObject() << QString();
        QTest::newRow("rebound") << object(R"({"TakeOnAir":["F5","Ctrl+F5"]})") << QString();
        QTest::newRow("empty array") << object(R"({"TakeOnAir":[]})") << QString();
        QTest::newRow("late default dropped") << object(R"({"EditReset":["Ctrl+Shift+X"]})") << QString();
        // Accepted here, in line with readStoredValue, where the same key is removed without
        // discarding the F9 beside it.
        QTest::newRow("retired delete key") << object(R"({"PlaylistDelete":["Ctrl+Shift+Del"]})") << QString();
        // For a reserved key the problem text names the action, then the key. The rows below cover
        // the four arrow combinations and the settings key one by one.
        QTest::newRow("reserved Ctrl+Up")
            << object(R"({"EditSetIn":["Ctrl+Up"]})") << QStringLiteral("EditSetIn / reserved : Ctrl+Up");
        QTest::newRow("reserved Ctrl+Down")
            << object(R"({"EditSetIn":["Ctrl+Down"]})") << QStringLiteral("EditSetIn / reserved : Ctrl+Down");
        QTest::newRow("reserved Shift+Up")
            << object(R"({"EditSetIn":["Shift+Up"]})") << QStringLiteral("EditSetIn / reserved : Shift+Up");
        QTest::newRow("reserved Shift+Down")
            << object(R"({"EditSetIn":["Shift+Down"]})") << QStringLiteral("EditSetIn / reserved : Shift+Down");
        QTest::newRow("reserved settings key")
            << object(R"({"AddFile":["Ctrl+Alt+S"]})") << QStringLiteral("AddFile / reserved : Ctrl+Alt+S");
        // Two keys pass in the "rebound" row and three fail, so two is the limit for an action.
        // Malformed values are reported by the bare action id.
        QTest::newRow("three keys") << object(R"({"TakeOnAir":["F1","F2","F3"]})") << QStringLiteral("TakeOnAir");
        QTest::newRow("number") << object(R"({"TakeOnAir":5})") << QStringLiteral("TakeOnAir");
        QTest::newRow("object") << object(R"({"TakeOnAir":{}})") << QStringLiteral("TakeOnAir");
        QTest::newRow("empty text") << object(R"({"TakeOnAir":[""]})") << QStringLiteral("TakeOnAir");
        QTest::newRow("number element") << object(R"({"TakeOnAir":[5]})") << QStringLiteral("TakeOnAir");
        // Key texts must already be in the exact accepted spelling. Different case or modifier
        // order is rejected rather than normalised.
        QTest::newRow("lower-case modifier") << object(R"({"TakeOnAir":["ctrl+F5"]})") << QStringLiteral("TakeOnAir");
        QTest::newRow("reordered modifiers")
            << object(R"({"TakeOnAir":["Shift+Ctrl+F5"]})") << QStringLiteral("TakeOnAir");
        QTest::newRow("two combinations")
            << object(R"({"TakeOnAir":["Ctrl+A, Ctrl+B"]})") << QStringLiteral("TakeOnAir");
        QTest::newRow("modifier alone") << object(R"({"TakeOnAir":["Ctrl"]})") << QStringLiteral("TakeOnAir");
        QTest::newRow("unknown key name") << object(R"({"TakeOnAir":["Ctrl+Bogus"]})") << QStringLiteral("TakeOnAir");
        // AddFile is malformed as well and sorts first in the object, yet the unknown id is
        // reported: ids are checked before values.
        QTest::newRow("unknown id first")
            << object(R"({"AddFile":5,"TakeOnAr":["F5"]})") << QStringLiteral("TakeOnAr");
        // The candidate never mentions TakeOnAir; its default Return is filled in before the
        // duplicate check and so appears in the message.
        QTest::newRow("duplicate with restored default")
            << object(R"({"EditPlay":["Return"]})") << QStringLiteral("TakeOnAir / EditPlay : Return");
        // A repeat within one array counts as a duplicate too, with the same id on both sides.
        QTest::newRow("same key twice")
            << object(R"({"TakeOnAir":["F5","F5"]})") << QStringLiteral("TakeOnAir / TakeOnAir : F5");
        // QJsonObject iterates in key order, AddFile before Exit, but the message puts Exit first.
        // The reported order therefore does not follow the object's own order.
        QTest::newRow("duplicate between stored")
            << object(R"({"AddFile":["F5"],"Exit":["F5"]})") << QStringLiteral("Exit / AddFile : F5");
    }

    void validate()
    {
        QFETCH(QJsonObject, candidate);
        QFETCH(QString, problem);
        // The comparison after the call proves that filling in defaults during validation leaves
        // the caller's object alone.
        const QJsonObject copy = candidate;
        QCOMPARE(validateShortcutBindings(candidate), problem);
        QCOMPARE(candidate, copy);
    }

    void keysForAction_data()
    {
        QTest::addColumn<QJsonObject>("bindings");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QList<QKeySequence>>("keys");

        const QJsonObject defaults = defaultShortcutBindings();
        QTest::newRow("two defaults") << defaults << Action::TakeOnAir
                                      << QList<QKeySequence>{QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)};
        // Built from the platform's standard paste key, so the row holds where that matches the
        // stored default text.
        QTest::newRow("standard key") << defaults << Action::PasteItemState
                                      << QList<QKeySequence>{QKeySequence(QKeySequence::Paste)};
        QTest::newRow("none") << defaults << Action::PlaylistDelete << QList<QKeySequence>();
        // The lookup does not fall back to defaults: with no member there are no keys. Callers
        // have to pass a complete object, such as the one from readShortcutBindings.
        QTest::newRow("missing member") << QJsonObject() << Action::TakeOnAir << QList<QKeySequence>();
        // A bare string is ignored, not treated as a one-element array.
        QTest::newRow("not an array") << object(R"({"TakeOnAir":"F5"})") << Action::TakeOnAir << QList<QKeySequence>();
        // F2 stays ahead of Ctrl+F1, so the sequence order is that of the array and is not sorted.
        QTest::newRow("array order") << object(R"({"OffAir":["F2","Ctrl+F1"]})") << Action::OffAir
                                     << QList<QKeySequence>{QKeySequence(Qt::Key_F2), QKeySequence(Qt::CTRL | Qt::Key_F1)};
    }

    void keysForAction()
    {
        QFETCH(QJsonObject, bindings);
        QFETCH(Action, action);
        QFETCH(QList<QKeySequence>, keys);
        QCOMPARE(shortcutKeysForAction(bindings, action), keys);
    }
};

PLOVIS_TEST_GUI_MAIN(TestShortcutBindings)
#include "tst_shortcutbindings.moc"
