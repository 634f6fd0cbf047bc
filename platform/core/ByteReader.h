#pragma once
// A bounded reader over bytes in memory. Every read checks that its bytes are
// there; a read past the end raises the caller's error type (any exception
// class constructed from a QString) with a text that names the data, the
// offset and the size, and leaves the position where it was.

#include <QString>
#include <QtEndian>

#include <cstdint>
#include <cstring>

template <class Error>
class ByteReader {
public:
    ByteReader(const void* data, int64_t size, QString what)
        : data_(static_cast<const uint8_t*>(data)), size_(size < 0 ? 0 : size), what_(std::move(what))
    {}

    int64_t Size() const { return size_; }
    int64_t Position() const { return position_; }
    int64_t Remaining() const { return size_ - position_; }
    bool AtEnd() const { return position_ >= size_; }

    // Moves to an absolute position, at most the size.
    void Seek(int64_t position)
    {
        if (position < 0 || position > size_)
            throw Error(
                QStringLiteral("%1: position %2 lies outside its %3 bytes").arg(what_).arg(position).arg(size_));
        position_ = position;
    }
    void Skip(int64_t count) { position_ = Check(position_, count) + count; }

    // The next count bytes, in place; the position moves past them.
    const uint8_t* Bytes(int64_t count)
    {
        const uint8_t* p = data_ + Check(position_, count);
        position_ += count;
        return p;
    }
    void Read(void* out, int64_t count)
    {
        if (count > 0)
            std::memcpy(out, Bytes(count), size_t(count));
    }

    uint8_t U8() { return *Bytes(1); }
    uint16_t LE16() { return Next<uint16_t, false>(); }
    uint32_t LE32() { return Next<uint32_t, false>(); }
    uint16_t BE16() { return Next<uint16_t, true>(); }
    uint32_t BE32() { return Next<uint32_t, true>(); }

    // Reads at an absolute offset without moving.
    uint8_t U8At(int64_t offset) const { return data_[Check(offset, 1)]; }
    uint16_t LE16At(int64_t offset) const { return At<uint16_t, false>(offset); }
    uint32_t LE32At(int64_t offset) const { return At<uint32_t, false>(offset); }
    uint16_t BE16At(int64_t offset) const { return At<uint16_t, true>(offset); }
    uint32_t BE32At(int64_t offset) const { return At<uint32_t, true>(offset); }

private:
    // The offset itself when count bytes from it lie within the data.
    int64_t Check(int64_t offset, int64_t count) const
    {
        if (offset < 0 || count < 0 || count > size_ || offset > size_ - count)
            throw Error(QStringLiteral("%1: %2 bytes at offset %3 run past its end (%4 bytes)")
                            .arg(what_)
                            .arg(count)
                            .arg(offset)
                            .arg(size_));
        return offset;
    }
    template <class T, bool BigEndian>
    T At(int64_t offset) const
    {
        const uint8_t* p = data_ + Check(offset, sizeof(T));
        return BigEndian ? qFromBigEndian<T>(p) : qFromLittleEndian<T>(p);
    }
    template <class T, bool BigEndian>
    T Next()
    {
        const T value = At<T, BigEndian>(position_);
        position_ += int64_t(sizeof(T));
        return value;
    }

    const uint8_t* data_;
    int64_t size_;
    int64_t position_ = 0;
    QString what_;
};
