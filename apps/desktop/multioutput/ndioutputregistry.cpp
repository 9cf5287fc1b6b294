#include "multioutput/ndioutputregistry.h"

QString NdiOutputRegistry::addOutput(const QString&) { return {}; }
void NdiOutputRegistry::removeOutput(const QString&) {}
void NdiOutputRegistry::assign(int, const QString&) {}
QString NdiOutputRegistry::assignedName(int) const { return {}; }
QString NdiOutputRegistry::effectiveAssignedName(int) const { return {}; }
std::optional<NdiOutputEntry> NdiOutputRegistry::findById(const QString&) const { return std::nullopt; }
QString NdiOutputRegistry::idForName(const QString&) const { return {}; }
QString NdiOutputRegistry::nextId() const { return {}; }

NdiOutputRegistry loadNdiOutputs() { return {}; }
void saveNdiOutputs(const NdiOutputRegistry&) {}
void writeNdiOutputs(QSettings&, const NdiOutputRegistry&) {}
NdiOutputRegistry migrateNdiOutputs(QSettings&) { return {}; }
void applyLegacyNetworkVideoKeysToNdiRegistry() {}
QString uniqueNdiOutputName(const NdiOutputRegistry&, const QString&) { return {}; }
QString ndiSourceTitle(int) { return {}; }

namespace plovis {

NdiOutputsNotifier* NdiOutputsNotifier::instance()
{
    static auto* notifier = new NdiOutputsNotifier;
    return notifier;
}

} // namespace plovis
