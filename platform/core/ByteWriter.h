#pragma once
// Numbers written in a byte order, the counterpart of ByteReader: stored at a
// place the caller's buffer already holds, or appended to a growing QByteArray
// or byte vector, or written to a stream (anything with WriteBuffer).

#include <QByteArray>
#include <QtEndian>

#include <cstddef>
#include <cstdint>
#include <vector>

inline void PutLE16(uint8_t* p, uint16_t v) { qToLittleEndian(v, p); }
inline void PutLE32(uint8_t* p, uint32_t v) { qToLittleEndian(v, p); }
inline void PutBE16(uint8_t* p, uint16_t v) { qToBigEndian(v, p); }
inline void PutBE32(uint8_t* p, uint32_t v) { qToBigEndian(v, p); }

namespace ByteWriterDetail {
inline void Append(QByteArray& out, const uint8_t* bytes, size_t count)
{
    out.append(reinterpret_cast<const char*>(bytes), qsizetype(count));
}
inline void Append(std::vector<uint8_t>& out, const uint8_t* bytes, size_t count)
{
    out.insert(out.end(), bytes, bytes + count);
}
template <class Stream>
auto Append(Stream& out, const uint8_t* bytes, size_t count) -> decltype(out.WriteBuffer(bytes, int64_t(count)))
{
    out.WriteBuffer(bytes, int64_t(count));
}
template <class Buffer, class T, void (*Put)(uint8_t*, T)>
void AppendWith(Buffer& out, T value)
{
    uint8_t bytes[sizeof(T)];
    Put(bytes, value);
    Append(out, bytes, sizeof(T));
}
}  // namespace ByteWriterDetail

template <class Buffer>
void AppendLE16(Buffer& out, uint16_t v)
{
    ByteWriterDetail::AppendWith<Buffer, uint16_t, PutLE16>(out, v);
}
template <class Buffer>
void AppendLE32(Buffer& out, uint32_t v)
{
    ByteWriterDetail::AppendWith<Buffer, uint32_t, PutLE32>(out, v);
}
template <class Buffer>
void AppendBE16(Buffer& out, uint16_t v)
{
    ByteWriterDetail::AppendWith<Buffer, uint16_t, PutBE16>(out, v);
}
template <class Buffer>
void AppendBE32(Buffer& out, uint32_t v)
{
    ByteWriterDetail::AppendWith<Buffer, uint32_t, PutBE32>(out, v);
}
