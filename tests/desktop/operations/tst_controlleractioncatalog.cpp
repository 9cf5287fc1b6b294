#include "operations/catalog/controlleractioncatalog.h"

#include "support/testmain.h"

#include <QSet>
#include <QTest>
#include <QTranslator>

using plovis::shortcutSettings::Action;

namespace {

const ControllerActionEntry& entryOf(const QString& id)
{
    for (const ControllerActionEntry& entry : controllerActionCatalog()) {
        if (entry.id == id)
            return entry;
    }
    static const ControllerActionEntry none;
    return none;
}

QStringList displayedIds()
{
    QStringList ids;
    for (Action action : orderedControllerActions())
        ids.append(controllerActionCatalog().at(static_cast<int>(action)).id);
    return ids;
}

} // namespace

class TestControllerActionCatalog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(english.load(QStringLiteral(":/i18n/plovis_en.qm")));
        QCoreApplication::installTranslator(&english);
    }

    void catalogShape()
    {
        const QList<ControllerActionEntry>& catalog = controllerActionCatalog();
        QCOMPARE(catalog.size(), 80);
        QCOMPARE(catalog.size(), static_cast<int>(Action::Count));
        QCOMPARE(catalog.first().id, QStringLiteral("AddFile"));
        QCOMPARE(catalog.last().id, QStringLiteral("EditStep5Forward"));
        QCOMPARE(catalog.at(static_cast<int>(Action::ToggleDsk)).id, QStringLiteral("ToggleDsk"));
        QCOMPARE(catalog.at(static_cast<int>(Action::SelectItem9)).id, QStringLiteral("SelectItem9"));
        QCOMPARE(catalog.at(static_cast<int>(Action::ActivatePlaylist1)).id, QStringLiteral("ActivatePlaylist1"));

        QSet<QString> ids;
        int withoutKeys = 0;
        for (const ControllerActionEntry& entry : catalog) {
            ids.insert(entry.id);
            QVERIFY(entry.defaultKeys.size() <= 2);
            for (const QKeySequence& key : entry.defaultKeys)
                QCOMPARE(key.count(), 1);
            if (entry.defaultKeys.isEmpty())
                ++withoutKeys;
        }
        QCOMPARE(ids.size(), 80);
        QCOMPARE(withoutKeys, 17);
        QCOMPARE(&controllerActionCatalog(), &controllerActionCatalog());
    }

    void defaultKeys_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("take") << "TakeOnAir" << QStringList{"Return", "Enter"};
        QTest::newRow("copy") << "CopyItemState" << QStringList{"Ctrl+C"};
        QTest::newRow("paste") << "PasteItemState" << QStringList{"Ctrl+V"};
        QTest::newRow("select 7") << "SelectItem7" << QStringList{"7"};
        QTest::newRow("playlist 3") << "ActivatePlaylist3" << QStringList{"Ctrl+3"};
        QTest::newRow("master fade in") << "MasterFadeIn" << QStringList{"Ctrl+,"};
        QTest::newRow("clip fade out") << "ItemFadeOut" << QStringList{"Ctrl+Shift+."};
        QTest::newRow("off air") << "OffAir" << QStringList{"Esc"};
        QTest::newRow("previous tab") << "SelectPreviousItemTab" << QStringList{"Shift+Backtab"};
        QTest::newRow("on air frame back") << "OnAirFrameBack" << QStringList{"Ctrl+Alt+Left"};
        QTest::newRow("fade out toggle") << "EditToggleFadeOut" << QStringList{"Alt+Shift+F"};
        QTest::newRow("delete playlist") << "PlaylistDelete" << QStringList{};
        QTest::newRow("dsk") << "ToggleDsk" << QStringList{};
    }

    void defaultKeys()
    {
        QFETCH(QString, id);
        QFETCH(QStringList, keys);
        QStringList actual;
        for (const QKeySequence& key : entryOf(id).defaultKeys)
            actual.append(key.toString(QKeySequence::PortableText));
        QCOMPARE(actual, keys);
    }

    void displayOrder()
    {
        const QStringList ids = displayedIds();
        QCOMPARE(ids.size(), 64);
        QCOMPARE(ids.mid(0, 4), (QStringList{"AddFile", "Exit", "TakeOnAir", "SelectNextItemTab"}));
        QCOMPARE(ids.mid(18, 3), (QStringList{"ItemFadeOut", "SelectItem1", "ActivatePlaylist1"}));
        QCOMPARE(ids.mid(40, 3), (QStringList{"PlaylistClear", "PlaylistDelete", "PlaylistUndo"}));
        QCOMPARE(ids.mid(51, 4), (QStringList{"EditSetOut", "EditJumpIn", "EditJumpOut", "EditJumpStart"}));
        QCOMPARE(ids.last(), QStringLiteral("NextOutputDisplay"));
        for (const char* hidden : {"ToggleDsk", "OpenNominalEq", "OpenItemEq", "OpenMasterEq", "BgmFadeIn"})
            QVERIFY(!ids.contains(QLatin1String(hidden)));
        QCOMPARE(QSet<QString>(ids.cbegin(), ids.cend()).size(), 64);
        QCOMPARE(buildControllerActionDisplayOrder(), orderedControllerActions());
    }

    void bindableAndRetiredIds()
    {
        const QStringList bindable = midiBindableActionIds();
        QCOMPARE(bindable.size(), 76);
        QCOMPARE(bindable.mid(0, 64), displayedIds());
        QCOMPARE(bindable.at(64), QStringLiteral("SelectPreviousItem"));
        QCOMPARE(bindable.at(72), QStringLiteral("ToggleItemMute"));
        QCOMPARE(bindable.mid(73), (QStringList{"SetMasterVolume", "SetItemVolume", "SetEditVolume"}));

        QCOMPARE(controllerActionTextTable().size(), 9);
        QCOMPARE(controllerActionTextTable().at(3).key.toString(QKeySequence::PortableText), QStringLiteral("Ctrl+Alt+S"));
        QVERIFY(controllerActionTextTable().at(2).key.isEmpty());

        const QStringList& retired = retiredActionIds();
        QCOMPARE(retired.size(), 12);
        QCOMPARE(retired.first(), QStringLiteral("BgmFadeIn"));
        QCOMPARE(retired.mid(10), (QStringList{"SetBgmVolume", "BgmVolume"}));
        QVERIFY(entryOf(QStringLiteral("SetBgmVolume")).id.isEmpty());

        QVERIFY(isVolumeActionId(QStringLiteral("SetItemVolume")));
        QVERIFY(!isVolumeActionId(QStringLiteral("setitemvolume")));
        QVERIFY(!isVolumeActionId(QStringLiteral("SetBgmVolume")));
    }

    void labels_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("label");
        QTest::newRow("fixed") << "OpenSettings" << "Open Settings";
        QTest::newRow("volume") << "SetItemVolume" << "ON AIR clip volume";
        QTest::newRow("catalog") << "TakeOnAir" << "ON AIR selected clip";
        QTest::newRow("select item") << "SelectItem7" << "Select clip 7";
        QTest::newRow("activate playlist") << "ActivatePlaylist3" << "Activate playlist 3";
        QTest::newRow("hidden with label") << "OpenMasterEq" << "ON AIR: Open Master EQ";
        QTest::newRow("hidden without label") << "DocumentNext" << "settings.shortcuts.DocumentNext";
        QTest::newRow("fixed in other case") << "opensettings" << "settings.shortcuts.opensettings";
        QTest::newRow("volume in other case") << "SETITEMVOLUME" << "settings.shortcuts.SETITEMVOLUME";
        QTest::newRow("select item in other case") << "selectItem7" << "settings.shortcuts.selectItem7";
    }

    void labels()
    {
        QFETCH(QString, id);
        QFETCH(QString, label);
        QCOMPARE(controllerActionTextKey(id), label);
    }

    void everyShownActionHasALabel()
    {
        for (const QString& id : midiBindableActionIds()) {
            const QString label = controllerActionTextKey(id);
            QVERIFY2(!label.startsWith(QLatin1String("settings.")) && !label.startsWith(QLatin1String("midi.")),
                     qPrintable(id));
        }
    }

private:
    QTranslator english;
};

PLOVIS_TEST_GUI_MAIN(TestControllerActionCatalog)
#include "tst_controlleractioncatalog.moc"
