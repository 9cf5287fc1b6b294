#pragma once

// Key bytes of the sync link. The buffer is owned by one object (a copy is a deep copy, never an
// implicitly shared one) and overwritten with zeros when it is replaced, cleared or destroyed.
// There is deliberately no conversion to text and no debug output.

#include <QByteArrayView>
#include <QtGlobal>

#include <memory>

namespace plovis::sync {

class SyncSecret
{
public:
    SyncSecret() = default;
    // Copies the bytes; the caller wipes its own copy.
    SyncSecret(const void* data, qsizetype size);
    // size zero bytes to be filled through data().
    static SyncSecret zeroed(qsizetype size);

    SyncSecret(const SyncSecret& other);
    SyncSecret& operator=(const SyncSecret& other);
    SyncSecret(SyncSecret&& other) noexcept;
    SyncSecret& operator=(SyncSecret&& other) noexcept;
    ~SyncSecret();

    bool isEmpty() const { return length == 0; }
    qsizetype size() const { return length; }
    const unsigned char* data() const { return bytes.get(); }
    unsigned char* data() { return bytes.get(); }
    // A view for the crypto calls only; it must not outlive this object.
    QByteArrayView view() const { return QByteArrayView(bytes.get(), length); }

    // Zeros the bytes and releases them.
    void clear();

    // Constant-time comparison of the bytes.
    bool operator==(const SyncSecret& other) const;

private:
    std::unique_ptr<unsigned char[]> bytes;
    qsizetype length = 0;
};

} // namespace plovis::sync
