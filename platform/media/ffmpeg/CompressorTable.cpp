/*
 * Ties four-character codes to FFmpeg encoders and finds out by trial which of them work for given
 * frames. CompressorUsable runs the whole path: the encoder by name, the AVI muxer's view of codec
 * and code, the pixel format from EncoderPixelFormat, then a real open of the encoder.
 * FindCompressor hands out pointers into the table, which stay valid because it is a constant
 * static.
 */
#include "platform/media/ffmpeg/CompressorTable.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <memory>

uint32_t FourCC(const char* code)
{
    // The uint8_t casts keep a negative char from spreading its sign into the higher bytes. "MJPG"
    // gives 0x47504A4D.
    return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 | uint32_t(uint8_t(code[2])) << 16
        | uint32_t(uint8_t(code[3])) << 24;
}

namespace {

// The AVI muxer writes the codec under this code and reads it back as the same codec.
bool MuxerTakes(const Compressor& row, AVCodecID id)
{
    const AVOutputFormat* avi = av_guess_format("avi", nullptr, nullptr);
    if (!avi || avformat_query_codec(avi, id, FF_COMPLIANCE_NORMAL) != 1)
        return false;
    return av_codec_get_id(avi->codec_tag, FourCC(row.code)) == id;
}

}  // namespace

const std::vector<Compressor>& CompressorTable()
{
    static const std::vector<Compressor> table = {
        {"MJPG", "mjpeg", "Motion JPEG", Compressor::Quantiser, AV_PIX_FMT_YUVJ420P},
        {"XVID", "mpeg4", "MPEG-4 Part 2", Compressor::Quantiser, AV_PIX_FMT_YUV420P},
        {"MP42", "msmpeg4v2", "MS MPEG-4 V2", Compressor::Quantiser, AV_PIX_FMT_YUV420P},
        {"MP43", "msmpeg4", "MS MPEG-4 V3", Compressor::Quantiser, AV_PIX_FMT_YUV420P},
        {"H264", "libx264", "H.264 (x264)", Compressor::RateFactor, AV_PIX_FMT_YUV420P},
        {"HFYU", "huffyuv", "HuffYUV lossless", Compressor::Lossless, AV_PIX_FMT_NONE},
        {"FFV1", "ffv1", "FFV1 lossless", Compressor::Lossless, AV_PIX_FMT_NONE},
        {"ZMBV", "zmbv", "Zip Motion Block", Compressor::Lossless, AV_PIX_FMT_NONE},
    };
    return table;
}

const Compressor* FindCompressor(const QString& code)
{
    for (const Compressor& row : CompressorTable())
        if (code == QLatin1String(row.code))
            return &row;
    return nullptr;
}

AVPixelFormat SourcePixelFormat(int bitsPerPixel)
{
    switch (bitsPerPixel) {
    case 1:
    case 4:
    case 8: return AV_PIX_FMT_PAL8;
    case 24: return AV_PIX_FMT_BGR24;
    case 32: return AV_PIX_FMT_BGR0;
    default: return AV_PIX_FMT_NONE;
    }
}

AVPixelFormat EncoderPixelFormat(const Compressor& row, const AVCodec& codec, int bitsPerPixel)
{
    const AVPixelFormat source = SourcePixelFormat(bitsPerPixel);
    if (source == AV_PIX_FMT_NONE || !codec.pix_fmts)
        return AV_PIX_FMT_NONE;
    bool takesSource = false;
    bool takesPreferred = false;
    for (const AVPixelFormat* f = codec.pix_fmts; *f != AV_PIX_FMT_NONE; ++f) {
        takesSource = takesSource || *f == source;
        takesPreferred = takesPreferred || *f == row.preferred;
    }
    // Palette frames are passed on as they are or not at all: an encoder without PAL8 in its list
    // cannot be used at 1, 4 or 8 bits.
    if (source == AV_PIX_FMT_PAL8)
        return takesSource ? source : AV_PIX_FMT_NONE;
    if (takesPreferred)
        return row.preferred;
    // Lossless rows prefer NONE, which ends the list and so never matches in the loop; they come
    // here and get the listed format nearest to the source.
    return avcodec_find_best_pix_fmt_of_list(codec.pix_fmts, source, 0, nullptr);
}

bool CompressorUsable(const Compressor& row, int width, int height, int bitsPerPixel)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(row.encoder);
    if (!codec || width <= 0 || height <= 0 || !MuxerTakes(row, codec->id))
        return false;
    const AVPixelFormat format = EncoderPixelFormat(row, *codec, bitsPerPixel);
    if (format == AV_PIX_FMT_NONE)
        return false;
    std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> context(
        avcodec_alloc_context3(codec), [](AVCodecContext* c) { avcodec_free_context(&c); });
    if (!context)
        return false;
    context->width = width;
    context->height = height;
    context->pix_fmt = format;
    // An encoder needs a time base to open; this one serves the trial only, as the context is
    // freed on return without encoding a frame.
    context->time_base = AVRational{1, 25};
    context->thread_count = 1;
    return avcodec_open2(context.get(), codec, nullptr) == 0;
}
