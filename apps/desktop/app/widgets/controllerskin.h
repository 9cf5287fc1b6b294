#pragma once

// The controller skin: the application palette and the application-wide style sheet that style
// the controller window, its panels and most dialogs by object name and dynamic property. Skins
// are compiled in as resources. GUI thread only.

#include <QList>
#include <QPalette>
#include <QString>
#include <QStringList>
#include <QStringView>

class QApplication;

enum class ControllerPaletteKind : int {
    Dialog = 1, // neutral grey palette with light buttons, set by dialogs and pages on themselves
    Flat = 2,   // the dark flat palette of the skin
};

struct ControllerSkinInfo
{
    QString key;         // stable identifier stored in the settings
    QString displayName; // shown as it is, not translated
    QStringList styleSheets; // resource paths, read and joined in list order
    ControllerPaletteKind paletteKind = ControllerPaletteKind::Flat;
};

// The skin table; the first row is the default skin.
const QList<ControllerSkinInfo>& controllerSkins();
// The row whose key equals the key exactly (case-sensitive), or null.
const ControllerSkinInfo* findControllerSkin(QStringView key);
QString defaultControllerSkinKey();
// "orvane-flat" until a skin has been applied, then the key applied last.
QString currentControllerSkinKey();

// Sets the skin's palette and its style sheet (font sizes scaled by scaleStyleSheetFonts) on the
// application and publishes the application properties "controllerSkinKey" and
// "controllerUnscaledStyleSheet". On failure nothing changes and errorText gets the reason.
bool applyControllerSkin(QApplication* app, QStringView key, QString* errorText = nullptr);
// Stores the key under "appearance/controllerSkin"; does not apply it.
bool saveControllerSkin(QStringView key, QString* errorText = nullptr);

// The palette of a kind, built on the application palette captured at the first call (never
// refreshed, so the skin's own palette never feeds back). Other values: that base unchanged.
QPalette controllerPalette(ControllerPaletteKind kind);
