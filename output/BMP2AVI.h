#pragma once
// TAVICreator: writes an uncompressed AVI file (RIFF form "AVI ") frame by
// frame straight to disk, keeping its own index and patching the header sizes
// and counts when the file is closed. It never raises: every operation reports
// success as a Boolean, and a failure after the file was created leaves no
// file behind. Frames are the bitmaps' DIB exports: bottom-up rows padded to
// 4 bytes, under a 40-byte bitmap info header and the colour table.
//
// Positions in the file are 32-bit: a frame that would take the file and its
// index past MaxFileBytes is refused (false, nothing written, Full() true) and
// the clip written so far stays complete for Close. A frame unlike the first
// in size or pixel format is refused the same way.

#include "platform/graphics/Bitmap.h"

#include <QString>

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

class TAVICreator {
public:
    static constexpr int64_t MaxFileBytes = 0x7FFFFFFF;
    static constexpr int MaxIndexEntries = 1000000;

    // maxFileBytes lowers the size limit (tests reach it with small clips).
    explicit TAVICreator(int64_t maxFileBytes = MaxFileBytes);
    // The size limit of the next clips; as the constructor's.
    void SetMaxFileBytes(int64_t value) { maxFileBytes_ = value; }
    int64_t MaxBytes() const { return maxFileBytes_; }
    // The bytes of a clip of frames of frameBytes pixel bytes each under a
    // format block of formatBytes, index included.
    static int64_t ClipBytes(int64_t frames, int64_t frameBytes, int64_t formatBytes);
    ~TAVICreator();
    TAVICreator(const TAVICreator&) = delete;
    TAVICreator& operator=(const TAVICreator&) = delete;

    // Starts a clip at the drive path fileName with frames of frameTime
    // milliseconds (at least 1) and quality percent; the first frame defines
    // the stream and must have an even width and height. A clip still open is
    // first closed normally.
    bool Open(const QString& fileName, int frameTime, int quality, const TBitmap& firstFrame);
    // Appends one frame.
    bool AddFrame(const TBitmap& bitmap);
    // A normal close writes the index and patches the headers; with abort the file is removed.
    bool Close(bool abort);
    // Closes the file, deletes it and frees the index.
    void Abort();
    // True once a frame of the open (or last) clip was refused for the size limit.
    bool Full() const { return full_; }

private:
    bool WriteJunk(const QByteArray& text, uint32_t minimumSize);
    bool AddIndexEntry(uint32_t position, uint32_t size, const char* chunkId);
    bool AllocIndex(int count);
    void FreeIndex();
    bool Write(const void* data, size_t size);
    bool WriteChunkHeader(const char* id, uint32_t size);
    bool Seek(int64_t position);
    // The current file position; -1 when it cannot be read.
    int64_t Position();
    // The DIB export's rows and header of a bitmap like the first frame, or
    // false for one that differs in size or format.
    bool MatchesFirst(const TBitmap& bitmap) const;
    bool FinishClip();

    struct IndexEntry {
        uint32_t position;
        uint32_t size;
        char id[4];
    };
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    int64_t maxFileBytes_;
    QString outputName_;  // native path of the file being written
    std::unique_ptr<std::FILE, FileCloser> file_;
    bool created_ = false;  // the file exists and is not complete yet
    bool isOpen_ = false;
    bool full_ = false;
    uint32_t frameTime_ = 0;
    uint32_t frameCount_ = 0;
    uint32_t totalChunkBytes_ = 0;
    int64_t lastJunkEnd_ = 0;
    int64_t moviPosition_ = 0;
    std::vector<IndexEntry> index_;
    std::array<uint8_t, 88> mainHeader_{};
    std::array<uint8_t, 92> streamHeader_{};
    int firstWidth_ = 0;
    int firstHeight_ = 0;
    TPixelFormat firstFormat_ = pf24bit;
};
