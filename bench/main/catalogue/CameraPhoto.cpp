/*
 * Supplies a synthetic camera photo and a plain libjpeg decode that can shrink a picture while
 * reading it. The photo is drawn and saved once under the benchmark's /tmp folder, and later calls
 * return the existing file. The decode reads a JPEG row by row into a buffer the caller owns.
 */
#include "CameraPhoto.h"

#include "bench/Smoke.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <jpeglib.h>
#include <random>

namespace {

const QString Root = QStringLiteral("/tmp/pixvale-bench-catalogue");

}  // namespace

// A 6000 x 4000 baseline JPEG (600 x 400 in the smoke run) with the detail of
// a photograph: smooth shapes, edges and sensor-like noise, about 8 MB at
// quality 92.
QString CameraJpeg()
{
    QString path = Root + SmokeOr(QStringLiteral("/camera/photo.jpg"), QStringLiteral("/camera/smoke.jpg"));
    if (QFile::exists(path))
        return path;
    QDir().mkpath(Root + QStringLiteral("/camera"));
    QImage image(SmokeOr(6000, 600), SmokeOr(4000, 400), QImage::Format_RGB888);
    std::mt19937 random(42);
    std::normal_distribution<float> noise(0.0f, 9.0f);
    for (int y = 0; y < image.height(); ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            const float u = x / float(image.width()), v = y / float(image.height());
            const float sky = 120 + 80 * std::sin(u * 7.1f + v * 3.3f) * std::cos(v * 5.7f);
            // The skyline wavers with the sine: the darker ground starts between v = 0.535 and v =
            // 0.565, rows 2140 to 2260 of 4000.
            const float ridge = (std::sin(u * 40.0f) * 30 + 2000 * v > 1100) ? 60.0f : 0.0f;
            const float texture = 25 * std::sin(u * 310.0f + std::sin(v * 170.0f) * 3);
            for (int c = 0; c < 3; ++c) {
                // The sky is weighted 0.7, 0.85 and 1.0 for red, green and blue, and each channel
                // draws its own noise. Clamping comes before the cast because noise can push the
                // value outside a byte.
                const float value = sky * (0.7f + 0.15f * c) - ridge + texture + noise(random);
                row[3 * x + c] = uchar(std::clamp(value, 0.0f, 255.0f));
            }
        }
    }
    image.save(path, "JPEG", 92);
    return path;
}

void LibjpegDecodeScaled(const QByteArray& native, int denominator, std::vector<unsigned char>& row)
{
    FILE* file = std::fopen(native.constData(), "rb");
    if (!file)
        return;
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    // The scale must be set after the header is read and before decompression starts, which fixes
    // the output size. A denominator of 8 turns 6000 x 4000 into 750 x 500.
    info.scale_num = 1;
    info.scale_denom = unsigned(denominator);
    jpeg_start_decompress(&info);
    // Holds a single row that each scanline overwrites, so only the last row remains at the end.
    row.resize(size_t(info.output_width) * info.output_components);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
}
