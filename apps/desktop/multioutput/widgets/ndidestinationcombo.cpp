#include "multioutput/widgets/ndidestinationcombo.h"

#include "multioutput/ndioutputregistry.h"

#include <QEvent>
#include <QWheelEvent>

namespace plovis {

NdiDestinationCombo::NdiDestinationCombo(int sourceIndex, QWidget* parent)
    : QComboBox(parent)
    , sourceIndex_(sourceIndex)
{
    setObjectName(QStringLiteral("ndiDestination%1").arg(sourceIndex));
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Tab and click only: a wheel passing over a scrolling page must not change the choice.
    setFocusPolicy(Qt::StrongFocus);
    refreshItems();
    connect(this, &QComboBox::currentIndexChanged, this, [this] { chooseCurrent(); });
    connect(NdiOutputsNotifier::instance(), &NdiOutputsNotifier::changed, this, &NdiDestinationCombo::refreshItems);
}

NdiDestinationCombo::~NdiDestinationCombo() = default;

void NdiDestinationCombo::refreshItems()
{
    updating_ = true;
    const bool wasBlocked = blockSignals(true);
    const NdiOutputRegistry registry = loadNdiOutputs();
    const bool ownSource = sourceIndex_ >= 0 && sourceIndex_ < NdiOutputRegistry::kSourceCount;
    const QString ownId = ownSource ? registry.assigned[std::size_t(sourceIndex_)] : QString();
    clear();
    addItem(qtTrId("ndi_outputs.none"), QString());
    for (const NdiOutputEntry& entry : registry.entries) {
        int holder = -1;
        for (int source = 0; source < NdiOutputRegistry::kSourceCount; ++source) {
            if (source != sourceIndex_ && registry.assigned[std::size_t(source)] == entry.id)
                holder = source;
        }
        // Multi-argument arg(): a name holding "%2" stays as it is.
        const QString text =
            holder < 0 ? entry.name : qtTrId("ndi_outputs.used_by").arg(entry.name, ndiSourceTitle(holder));
        addItem(text, entry.id);
    }
    int selected = 0;
    for (int i = 1; i < count() && !ownId.isEmpty(); ++i) {
        if (itemData(i).toString() == ownId)
            selected = i;
    }
    setCurrentIndex(selected);
    setEnabled(registry.enabled);
    setToolTip(registry.enabled ? QString() : qtTrId("network_video.output_disabled"));
    updating_ = false;
    blockSignals(wasBlocked);
}

// "None" and "… (used by …)" follow a language switch; whether the box may be used is its
// owner's to say and stays.
void NdiDestinationCombo::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        const bool wasEnabled = isEnabled();
        refreshItems();
        setEnabled(wasEnabled);
    }
    QComboBox::changeEvent(event);
}

void NdiDestinationCombo::chooseCurrent()
{
    if (updating_)
        return;
    NdiOutputRegistry registry = loadNdiOutputs();
    registry.assign(sourceIndex_, currentData().toString());
    // Notifies every combo, this one included: all rebuild their items. A store that failed
    // notifies nobody, so this one goes back to what is stored.
    if (saveNdiOutputs(registry))
        return;
    refreshItems();
    if (onStoreFailed)
        onStoreFailed();
}

void NdiDestinationCombo::wheelEvent(QWheelEvent* event)
{
    if (hasFocus())
        QComboBox::wheelEvent(event);
    else
        event->ignore();
}

} // namespace plovis
