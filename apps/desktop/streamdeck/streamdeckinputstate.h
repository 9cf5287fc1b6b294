#pragma once

#include "streamdeck/streamdeckmodels.h"

#include <QByteArray>
#include <QList>

struct StreamDeckEvent;

// Which keys and dials are held, so key and dial events fire on edges only. The array lengths
// always match the family's counts.
class StreamDeckInputState
{
public:
    explicit StreamDeckInputState(const StreamDeckFamily& family);
    void reset();

    const StreamDeckFamily& family() const { return *m_family; }
    const QByteArray& keyStates() const { return m_keyStates; }
    const QByteArray& dialStates() const { return m_dialStates; }

private:
    friend QList<StreamDeckEvent> decodeStreamDeckInput(StreamDeckInputState&, const QByteArray&);
    const StreamDeckFamily* m_family;
    QByteArray m_keyStates;  // keyCount + touchKeyCount entries, 1 = pressed
    QByteArray m_dialStates; // dialCount entries
};
