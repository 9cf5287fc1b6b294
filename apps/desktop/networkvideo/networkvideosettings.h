#pragma once

// The program NDI output settings: the seven "networkVideo/" keys of the settings file as one
// record. Readers and writers open the settings file for the one call (GUI thread).

#include <QString>

#include <cstdint>

// The program senders; the value is the bit index of the sender mask (1 << kind).
enum class NdiSenderKind : std::int32_t { Composite = 0, Fill = 1, Key = 2, Alpha = 3 };

constexpr std::uint32_t ndiSenderBit(NdiSenderKind kind)
{
    return 1u << std::uint32_t(kind);
}

struct NetworkVideoSettings
{
    bool enabled = false;
    QString name;
    bool composite = true;
    bool fill = false;
    bool key = false;
    bool alpha = false;
    bool fillPremultiplied = false;

    // The senders these settings ask for (whether or not the output is enabled).
    std::uint32_t senderMask() const
    {
        return (composite ? 1u : 0u) | (fill ? 2u : 0u) | (key ? 4u : 0u) | (alpha ? 8u : 0u);
    }
    bool operator==(const NetworkVideoSettings&) const = default;
};

NetworkVideoSettings readNetworkVideoSettings();
// Writes all seven keys and syncs; applies the record to the running output only when the store
// reports no error. Returns whether the settings were stored.
bool writeNetworkVideoSettings(const NetworkVideoSettings& settings);
