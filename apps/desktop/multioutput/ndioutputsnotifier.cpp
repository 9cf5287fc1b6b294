#include "multioutput/ndioutputsnotifier.h"

namespace plovis {

NdiOutputsNotifier* NdiOutputsNotifier::instance()
{
    // Created once, thread-safely, and never destroyed: connections may outlive any owner.
    static auto* notifier = new NdiOutputsNotifier;
    return notifier;
}

} // namespace plovis
