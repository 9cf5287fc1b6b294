#pragma once

#include <QObject>

namespace plovis {

// Process-wide; changed() follows every saveNdiOutputs.
class NdiOutputsNotifier : public QObject
{
    Q_OBJECT

public:
    static NdiOutputsNotifier* instance();

signals:
    void changed();

private:
    NdiOutputsNotifier() = default;
};

} // namespace plovis
