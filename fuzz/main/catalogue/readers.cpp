// The catalogue's readers of files it did not write: JPEG and AVI headers, and the
// cache strip.
#include "main/catalogue/HeaderSizes.h"
#include "main/catalogue/ThumbStrip.h"
#include "platform/core/Paths.h"
#include "platform/core/SysUtils.h"
#include <QDir>
#include <QFile>
#include <cstdint>
#include <unistd.h>
#include <vector>
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The process id keeps parallel fuzzing processes off each other's file; within a process one
    // name is reused for each input.
    static const QString native = QDir::tempPath() + QStringLiteral("/pixvale-catalogue-fuzz-%1.bin").arg(getpid());
    static const QString path = ToDrivePath(native);
    {
        // The block ends the QFile's life, so the bytes are flushed before the readers open the
        // path.
        QFile f(native);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    int w = 0, h = 0;
    try {
        ReadJpegSize(path, w, h);
    } catch (const Exception&) {}
    try {
        ReadAviFrameSize(path, w, h);
    } catch (const Exception&) {}
    try {
        ThumbStripReader strip(path);
        // 134 * 64 is 8576, so a row buffer takes at most 25728 bytes whatever width the file
        // claims.
        if (strip.Width() <= 134 * 64) {
            std::vector<uint8_t> row(size_t(strip.Width()) * 3);
            for (int y = 0; y < ThumbCellSize; ++y)
                strip.ReadRow(y, row.data());
        }
    } catch (const Exception&) {}
    return 0;
}
