/*
 * Looks a skin up by key in a fixed table, builds its palette, joins its style sheet files and
 * installs both on the application. Applying reads all the sheets before it changes the current
 * key, palette or properties, so a failed read leaves the running look alone. Saving is a separate
 * path that checks the key against the same table and writes only the setting. The current key and
 * the base palette are file-wide variables without a lock.
 */
#include "app/widgets/controllerskin.h"

#include "app/settingsstore.h"
#include "app/widgets/applicationstylesheet.h"
#include "app/widgets/uimetrics.h"

#include <QApplication>
#include <QColor>
#include <QFile>
#include <QSettings>
#include <QWidget>

#include <optional>

// The resource initialiser lives in an object library; calling it also keeps it linked when
// the skins end up inside a static archive.
static void initSkinResources()
{
    // The static local runs the initialiser on the first call only. Q_INIT_RESOURCE must be
    // expanded outside any namespace, so this helper cannot move into the anonymous namespace
    // below.
    static const bool done = [] {
        Q_INIT_RESOURCE(orvane_skins);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {

// Written separately from the first table row that defaultControllerSkinKey reads, so a change of
// default has to be made in both places.
QString g_currentSkinKey = QStringLiteral("orvane-flat");
std::optional<QPalette> g_basePalette;

// One palette role with its colour for each palette kind, kept as text so the tables can be
// constexpr; QColor parses it when a palette is built.
struct RoleColour
{
    QPalette::ColorRole role;
    const char* flat;
    const char* dialog;
};

constexpr RoleColour kAllGroups[] = {
    {QPalette::Window, "#121417", "#292828"},
    {QPalette::WindowText, "#E3E2E8", "#FFFFFF"},
    {QPalette::Base, "#1C1F24", "#2E2E2E"},
    {QPalette::AlternateBase, "#252930", "#383838"},
    {QPalette::ToolTipBase, "#2C3038", "#444444"},
    {QPalette::ToolTipText, "#E3E2E8", "#FFFFFF"},
    {QPalette::Text, "#E3E2E8", "#FFFFFF"},
    {QPalette::Button, "#2C3038", "#D9D9D9"},
    {QPalette::ButtonText, "#E3E2E8", "#141414"},
    {QPalette::BrightText, "#FFFFFF", "#FFFFFF"},
    {QPalette::Light, "#2C3038", "#A6A6A6"},
    {QPalette::Midlight, "#2C3038", "#4F4F4F"},
    {QPalette::Mid, "#1C1F24", "#555555"},
    {QPalette::Dark, "#121417", "#181818"},
    {QPalette::Shadow, "#121417", "#000000"},
    {QPalette::Highlight, "#14857A", "#2964A3"},
    {QPalette::HighlightedText, "#FFFFFF", "#FFFFFF"},
    {QPalette::Link, "#2BD1BE", "#66CD66"},
    {QPalette::LinkVisited, "#7FE3D6", "#D2724B"},
    {QPalette::PlaceholderText, "#8E9099", "#BBBBBB"},
};

// Overrides for disabled widgets. A role missing here, such as Window, keeps its kAllGroups colour
// when disabled.
constexpr RoleColour kDisabledGroup[] = {
    {QPalette::WindowText, "#73757E", "#8A8A8A"},
    {QPalette::Text, "#73757E", "#8A8A8A"},
    {QPalette::ButtonText, "#73757E", "#B0B0B0"},
    {QPalette::Button, "#202328", "#555555"},
    {QPalette::Base, "#16191D", "#2E2E2E"},
    {QPalette::Highlight, "#30343C", "#444444"},
};

void setError(QString* errorText, const QString& text)
{
    if (errorText)
        *errorText = text;
}

} // namespace

const QList<ControllerSkinInfo>& controllerSkins()
{
    // Built once and never modified, so the row pointers handed out by findControllerSkin stay
    // valid while the program runs.
    static const QList<ControllerSkinInfo> skins{
        {QStringLiteral("orvane-flat"),
         QStringLiteral("Orvane Flat"),
         {QStringLiteral(":/plovis/apps/desktop/skins/orvane-flat/controller.qss")},
         ControllerPaletteKind::Flat},
    };
    return skins;
}

const ControllerSkinInfo* findControllerSkin(QStringView key)
{
    for (const ControllerSkinInfo& skin : controllerSkins()) {
        if (QStringView(skin.key) == key)
            return &skin;
    }
    return nullptr;
}

QString defaultControllerSkinKey()
{
    return controllerSkins().constFirst().key;
}

QString currentControllerSkinKey()
{
    return g_currentSkinKey;
}

bool applyControllerSkin(QApplication* app, QStringView key, QString* errorText)
{
    const ControllerSkinInfo* skin = findControllerSkin(key);
    if (!skin) {
        setError(errorText, QStringLiteral("Unknown Controller skin: %1").arg(key));
        return false;
    }
    if (!app) {
        setError(errorText, QStringLiteral("Could not load Controller skin: %1 (no application)").arg(skin->key));
        return false;
    }
    // Has to run before the loop below, which opens the sheets by their resource paths.
    initSkinResources();

    QString joined;
    for (const QString& path : skin->styleSheets) {
        QFile file(path);
        const bool opened = file.open(QIODevice::ReadOnly | QIODevice::Text);
        qInfo().noquote() << "READ_SOURCE skin" << path << "opened=" << opened;
        if (!opened) {
            setError(errorText, QStringLiteral("Could not load Controller skin: %1 (%2)").arg(skin->key, path));
            return false;
        }
        // Keeps the last line of one sheet from running into the first line of the next when a
        // file has no final newline.
        if (!joined.isEmpty())
            joined += QLatin1Char('\n');
        joined += QString::fromUtf8(file.readAll());
    }

    // No step from here on reports a failure.
    g_currentSkinKey = skin->key;
    app->setProperty("controllerSkinKey", skin->key);
    const QPalette palette = controllerPalette(skin->paletteKind);
    // Compared before setPalette, since afterwards the two would no longer differ.
    const bool paletteChanged = QApplication::palette() != palette;
    QApplication::setPalette(palette);
    // Kept at design sizes because the window scaling computes its sheet from this property at
    // each new scale; storing the scaled text would scale the fonts twice.
    app->setProperty("controllerUnscaledStyleSheet", joined);
    // The same skin again (a settings import, the appearance page's Apply) restyles nothing.
    const bool restyled = plovis::setApplicationStyleSheet(scaleStyleSheetFonts(joined));
    if (paletteChanged || restyled) {
        for (QWidget* widget : QApplication::allWidgets())
            widget->update();
    }
    setError(errorText, QString());
    return true;
}

bool saveControllerSkin(QStringView key, QString* errorText)
{
    if (!findControllerSkin(key)) {
        setError(errorText, QStringLiteral("Unknown Controller skin: %1").arg(key));
        return false;
    }
    if (!writeSettingChecked(QStringLiteral("appearance/controllerSkin"), key.toString())) {
        setError(errorText, QStringLiteral("Could not save the Controller skin setting."));
        return false;
    }
    setError(errorText, QString());
    return true;
}

QPalette controllerPalette(ControllerPaletteKind kind)
{
    if (!g_basePalette)
        g_basePalette = QGuiApplication::palette();
    QPalette palette = *g_basePalette;
    if (kind != ControllerPaletteKind::Flat && kind != ControllerPaletteKind::Dialog)
        return palette;
    const bool flat = kind == ControllerPaletteKind::Flat;
    // QPalette::All writes the disabled group too, so this loop must come before the next one. For
    // the flat kind, disabled Text first becomes #E3E2E8 here and then #73757E below.
    for (const RoleColour& entry : kAllGroups)
        palette.setBrush(QPalette::All, entry.role, QBrush(QColor(QLatin1String(flat ? entry.flat : entry.dialog))));
    for (const RoleColour& entry : kDisabledGroup)
        palette.setBrush(QPalette::Disabled, entry.role,
                         QBrush(QColor(QLatin1String(flat ? entry.flat : entry.dialog))));
    return palette;
}
