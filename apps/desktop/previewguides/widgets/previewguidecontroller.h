#pragma once

// plovis::PreviewGuideController: the View menu's Preview Guides submenu ("previewGuidesMenu"),
// the "previewGuides/" settings (read once at construction, written on every toggle), the guide
// overlays over the EDIT and ON AIR previews (and the monitors attached later), and the ON AIR
// counter rows for the ON AIR overlay. Created once by the main controller; GUI thread only.

#include "previewguides/previewcounterrow.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <utility>

class QAction;
class QMenu;
class QWidget;

namespace plovis {

class PreviewGuideOverlay;

class PreviewGuideController : public QObject
{
public:
    // Makes an overlay for each non-null widget; with a menu also builds the submenu from the
    // stored settings and applies them. Building notifies nobody.
    PreviewGuideController(QMenu* viewMenu, QWidget* editPreview, QWidget* onAirPreview, QObject* parent = nullptr);
    ~PreviewGuideController() override;

    // One more overlay, shown with the ON AIR toggle, never with counters.
    void attachOverlay(QWidget* videoWidget);

    int guideMask() const;
    int counterMask() const;
    void retranslate();
    void saveGuideSettings();

    // The handler receives the counter mask now and on every counter toggle (before the save).
    void setCounterProvider(std::function<void(int)> provider);
    // Called after every toggle, once the overlays and the settings are updated.
    void setChangeHandler(std::function<void()> handler);
    // The ON AIR overlay shows the rows while a counter is ticked.
    void setOnAirCounters(const QList<PreviewCounterRow>& rows);

    QMenu* menu() const { return menu_; }
    PreviewGuideOverlay* editOverlay() const { return editOverlay_; }
    PreviewGuideOverlay* onAirOverlay() const { return onAirOverlay_; }
    QList<PreviewGuideOverlay*> attachedOverlays() const;

private:
    void buildMenu();
    void applyToOverlays();
    void toggled();

    QPointer<QMenu> menu_;
    QAction* editAction_ = nullptr;
    QAction* onAirAction_ = nullptr;
    QAction* adaptiveAction_ = nullptr;
    QList<std::pair<QAction*, int>> guideActions_;
    QList<std::pair<QAction*, int>> counterActions_;
    std::function<void(int)> counterProvider_;
    std::function<void()> changeHandler_;
    QPointer<PreviewGuideOverlay> editOverlay_;
    QPointer<PreviewGuideOverlay> onAirOverlay_;
    QList<QPointer<PreviewGuideOverlay>> attached_;
};

} // namespace plovis
