/*
 * Reads the layout of a RIFF WAVE sound: its format fields, where its sample data lies and how
 * many sample frames it holds and plays. ParseWav walks the chunks and hands the "fmt " body to
 * ParseFormat, which also picks the codec. The frames are counted last, since that needs both the
 * format and the data size. ParseWavFile does this for a path and turns to FFmpeg's demuxer only
 * for compressed sound that brought no count of its own. What cannot be read ends in a WavError
 * that names the step and an FFmpeg error code.
 */
#include "platform/media/ffmpeg/MediaParts.h"

#include "platform/media/ffmpeg/FfmpegHandles.h"

#include <QFile>
#include <QtEndian>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <memory>

namespace {

// WAVEFORMATEX and its largest extra block (cbSize is 16 bits).
constexpr int64_t kMaxFormatBytes = 18 + 65535;
// A real WAV file has a handful of chunks; a walk past this many is garbage.
constexpr int kMaxChunks = 4096;
constexpr uint16_t kTagPcm = 1;
constexpr uint16_t kTagFloat = 3;
constexpr uint16_t kTagExtensible = 0xFFFE;

// Does not check the length: the caller makes sure that two bytes from offset on are there.
uint16_t Le16(const QByteArray& bytes, int offset) { return qFromLittleEndian<uint16_t>(bytes.constData() + offset); }

uint32_t Le32(const QByteArray& bytes, int offset) { return qFromLittleEndian<uint32_t>(bytes.constData() + offset); }

// Plain PCM and float tags leave the sample width to the bits. Any other tag goes through FFmpeg's
// RIFF table. An unknown tag or width gives AV_CODEC_ID_NONE rather than an error, so the format
// fields still reach the caller.
AVCodecID CodecOf(uint16_t tag, uint16_t bits)
{
    if (tag == kTagPcm) {
        switch (bits) {
        case 8: return AV_CODEC_ID_PCM_U8;
        case 16: return AV_CODEC_ID_PCM_S16LE;
        case 24: return AV_CODEC_ID_PCM_S24LE;
        case 32: return AV_CODEC_ID_PCM_S32LE;
        default: return AV_CODEC_ID_NONE;
        }
    }
    if (tag == kTagFloat)
        return bits == 64 ? AV_CODEC_ID_PCM_F64LE : bits == 32 ? AV_CODEC_ID_PCM_F32LE : AV_CODEC_ID_NONE;
    const AVCodecTag* const tables[] = {avformat_get_riff_audio_tags(), nullptr};
    return av_codec_get_id(tables, tag);
}

// Sample frames in the whole blocks of the data, as the codec counts them per block.
int64_t SampleFramesOf(const WavSound& sound)
{
    std::unique_ptr<AVCodecParameters, void (*)(AVCodecParameters*)> par(
        avcodec_parameters_alloc(), [](AVCodecParameters* p) { avcodec_parameters_free(&p); });
    if (!par || sound.codecId == AV_CODEC_ID_NONE)
        return 0;
    par->codec_type = AVMEDIA_TYPE_AUDIO;
    par->codec_id = AVCodecID(sound.codecId);
    av_channel_layout_default(&par->ch_layout, sound.channels);
    par->sample_rate = int(sound.sampleRate);
    par->block_align = sound.blockAlign;
    par->bits_per_coded_sample = sound.bitsPerSample;
    const int perBlock = av_get_audio_frame_duration2(par.get(), sound.blockAlign);
    // The division comes first, so a cut-off last block is dropped: 4003 bytes of 16-bit stereo
    // (blockAlign 4, one frame a block) give 1000 frames. ParseFormat has already refused a
    // blockAlign of 0.
    return perBlock > 0 ? sound.dataSize / sound.blockAlign * perBlock : 0;
}

void ParseFormat(QByteArray block, WavSound& sound)
{
    if (block.size() < 16)
        throw WavError(WavError::ReadFormat, AVERROR_INVALIDDATA);
    // The two bytes at 16 count the extra bytes after the first 18. A block of 50 bytes that names
    // 22 is cut to 40; one that names more than was read stays as it is. Below 18 bytes there is
    // no such count, and only the 16 basic bytes are kept.
    if (block.size() >= 18)
        block.truncate(std::min<qsizetype>(block.size(), 18 + Le16(block, 16)));
    else
        block.truncate(16);
    sound.format = block;
    sound.formatTag = Le16(block, 0);
    sound.channels = Le16(block, 2);
    sound.sampleRate = Le32(block, 4);
    sound.bytesPerSecond = Le32(block, 8);
    sound.blockAlign = Le16(block, 12);
    sound.bitsPerSample = Le16(block, 14);
    // An extensible block keeps its real tag in the first two bytes of the SubFormat GUID, after
    // the 18 basic bytes, 2 of valid bits and 4 of channel mask: offset 24.
    if (sound.formatTag == kTagExtensible && block.size() >= 18 + 22)
        sound.formatTag = Le16(block, 24);
    if (sound.channels == 0 || sound.sampleRate == 0 || sound.blockAlign == 0)
        throw WavError(WavError::ReadFormat, AVERROR_INVALIDDATA);
    sound.codecId = CodecOf(sound.formatTag, sound.bitsPerSample);
}

}  // namespace

// The device must be open, seekable and at its start: the first read goes from where it stands,
// the later seeks count from 0. Chunks may come in any order, and the first of each kind counts.
WavSound ParseWav(QIODevice& device)
{
    const int64_t fileSize = device.size();
    const QByteArray riff = device.read(12);
    if (riff.size() < 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE")
        throw WavError(WavError::Open, AVERROR_INVALIDDATA);

    WavSound sound;
    bool haveFormat = false;
    bool haveData = false;
    bool haveFact = false;
    int64_t factFrames = 0;
    int64_t position = 12;
    for (int chunk = 0; chunk < kMaxChunks && !(haveFormat && haveData && haveFact); ++chunk) {
        if (!device.seek(position))
            break;
        const QByteArray header = device.read(8);
        if (header.size() < 8)
            break;
        const QByteArray id = header.left(4);
        const int64_t declared = Le32(header, 4);
        const int64_t body = position + 8;
        // A chunk may declare more than the file holds. With the body at 44 in a file of 1044
        // bytes, a declared 5000 becomes 1000.
        const int64_t present = std::min(declared, std::max<int64_t>(fileSize - body, 0));
        if (id == "fmt " && !haveFormat) {
            ParseFormat(device.read(std::min(present, kMaxFormatBytes)), sound);
            haveFormat = true;
        } else if (id == "fact" && !haveFact && present >= 4) {
            const QByteArray count = device.read(4);
            factFrames = count.size() == 4 ? Le32(count, 0) : 0;
            haveFact = true;
        } else if (id == "data" && !haveData) {
            sound.dataOffset = body;
            sound.dataSize = present;
            haveData = true;
        }
        // Chunks start at even offsets, so an odd size has a pad byte: body 44 and size 5 lead to
        // 50. The declared size is used, not the clipped one, so a cut-off chunk leads past the
        // end and the walk stops there.
        position = body + declared + (declared & 1);
    }
    if (!haveFormat || !haveData)
        throw WavError(WavError::FindStream, AVERROR_STREAM_NOT_FOUND);
    sound.sampleFrames = SampleFramesOf(sound);
    // Compressed sound (MP3 and the like) plays the "fact" chunk's count:
    // its blocks say nothing of it.
    const bool pcm = av_get_bits_per_sample(AVCodecID(sound.codecId)) > 0;
    // The test above asks for a fixed number of bits per sample, which FFmpeg also gives for some
    // ADPCM codecs; these too go by their blocks.
    sound.playedFrames = pcm || !haveFact ? sound.sampleFrames : factFrames;
    sound.factCounted = !pcm && haveFact;
    return sound;
}

WavSound ParseWavFile(const QString& nativePath)
{
    QFile file(nativePath);
    if (!file.open(QIODevice::ReadOnly)) {
        const int code = file.error() == QFileDevice::OpenError && !file.exists() ? AVERROR(ENOENT) : AVERROR(EACCES);
        throw WavError(WavError::Open, code);
    }
    WavSound sound = ParseWav(file);
    if (sound.dataSize > 0 && av_get_bits_per_sample(AVCodecID(sound.codecId)) == 0 && !sound.factCounted) {
        // Compressed sound without a "fact" chunk: FFmpeg reads how long it plays.
        AVFormatContext* opened = nullptr;
        if (avformat_open_input(&opened, QFile::encodeName(nativePath).constData(), nullptr, nullptr) == 0) {
            const InputHandle input(opened);
            // The duration is in microseconds (AV_TIME_BASE): 2500000 at 44100 Hz is 110250
            // frames. When FFmpeg cannot tell, the count from ParseWav stays.
            if (avformat_find_stream_info(opened, nullptr) >= 0 && opened->duration > 0)
                sound.playedFrames = av_rescale(opened->duration, sound.sampleRate, AV_TIME_BASE);
        }
    }
    return sound;
}
