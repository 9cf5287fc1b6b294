/*
 * Sizes and zeroes the held-key and held-dial arrays from the family's counts, at construction and
 * on every reset.
 */
#include "streamdeck/streamdeckinputstate.h"

#include <algorithm>

StreamDeckInputState::StreamDeckInputState(const StreamDeckFamily& family)
    : m_family(&family)
{
    reset();
}

void StreamDeckInputState::reset()
{
    m_keyStates = QByteArray(std::max(0, m_family->keyCount + m_family->touchKeyCount), '\0');
    m_dialStates = QByteArray(std::max(0, m_family->dialCount), '\0');
}
