/*
 * Writes an AVI clip through FFmpeg: pictures are converted and encoded one by one, while sound is
 * copied from a WAV file as it is. Streams are created first, then Start writes the header, and
 * only then may frames and sound follow. WriteFrame fills one reused frame and Encode moves the
 * encoder's packets into the file. Finish drains the encoder, writes the trailer and closes the
 * file; the destructor attempts the same for a clip left unfinished.
 */
#include "platform/media/ffmpeg/MediaParts.h"

#include "platform/media/Compressors.h"
#include "platform/media/ffmpeg/CompressorTable.h"

#include <QFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

namespace {

// Sound is copied in packets of whole blocks of about this many bytes.
constexpr int64_t kSoundPacketBytes = 64 * 1024;

// Options owned for one call to avcodec_open2.
class Options {
public:
    ~Options() { av_dict_free(&dict_); }
    void Set(const char* key, const QByteArray& value) { av_dict_set(&dict_, key, value.constData(), 0); }
    // avcodec_open2 replaces the dictionary with one of the options it did not use, so the
    // destructor frees whatever is left.
    AVDictionary** Address() { return &dict_; }

private:
    AVDictionary* dict_ = nullptr;
};

// Widens 1- or 4-bit palette rows to one index a byte.
void WidenIndexes(const uint8_t* row, int width, int bits, uint8_t* out)
{
    const int perByte = 8 / bits;
    const int mask = (1 << bits) - 1;
    for (int x = 0; x < width; ++x) {
        // The leftmost pixel lies in the highest bits: at 4 bits a pixel, x = 0 shifts by 4 and x
        // = 1 by 0; at 1 bit, x = 0 shifts by 7.
        const int shift = 8 - bits * (x % perByte + 1);
        out[x] = uint8_t((row[x / perByte] >> shift) & mask);
    }
}

class AviMuxer final : public AviFile {
public:
    explicit AviMuxer(const QString& nativePath);
    ~AviMuxer() override;
    AviMuxer(const AviMuxer&) = delete;
    AviMuxer& operator=(const AviMuxer&) = delete;

    void CreateVideoStream(const VideoSettings& settings) override;
    void CreateSoundStream(const WavSound& sound) override;
    void Start() override;
    void WriteFrame(const uint8_t* bottomUpRows, int stride, const std::vector<uint32_t>& palette) override;
    void WriteSound(const QString& wavNativePath, const WavSound& sound) override;
    void Finish() override;

private:
    void Encode(AVFrame* frame);
    void Close();

    QString path_;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* encoder_ = nullptr;
    AVStream* videoStream_ = nullptr;
    AVStream* soundStream_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* scaler_ = nullptr;
    VideoSettings video_;
    std::vector<uint8_t> indexes_;  // 1- and 4-bit rows widened to one index a byte
    int64_t framesWritten_ = 0;
    bool started_ = false;
    bool finished_ = false;
};

}  // namespace

AviMuxer::AviMuxer(const QString& nativePath) : path_(nativePath)
{
    Checked(avformat_alloc_output_context2(&format_, nullptr, "avi", nullptr));
    const QByteArray path = QFile::encodeName(nativePath);
    const int opened = avio_open(&format_->pb, path.constData(), AVIO_FLAG_WRITE);
    // The destructor does not run when a constructor throws, so the context is freed here.
    if (opened < 0) {
        avformat_free_context(format_);
        format_ = nullptr;
        throw MediaError(opened);
    }
}

AviMuxer::~AviMuxer()
{
    // A clip that has a video stream but no header is still given one, so that it ends as a valid
    // empty clip. If Start fails, started_ stays false and the file is removed below. A MediaError
    // must not leave a destructor.
    if (!finished_) {
        try {
            if (!started_ && videoStream_)
                Start();
            if (started_)
                Finish();
        } catch (const MediaError&) {
            // The file keeps what was written; nothing more can be done here.
        }
    }
    Close();
    if (!started_)
        QFile::remove(path_);  // created here and never given a header: not a clip
}

void AviMuxer::Close()
{
    // Works at whatever stage building stopped, since these functions accept null, and pb is
    // already null once Finish has closed the file. The streams belong to the format context and
    // go with it.
    sws_freeContext(scaler_);
    scaler_ = nullptr;
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&encoder_);
    if (format_) {
        avio_closep(&format_->pb);
        avformat_free_context(format_);
        format_ = nullptr;
    }
}

void AviMuxer::CreateVideoStream(const VideoSettings& settings)
{
    const Compressor* row = FindCompressor(settings.compressor);
    const AVCodec* codec = row ? avcodec_find_encoder_by_name(row->encoder) : nullptr;
    if (!codec)
        throw MediaError(AVERROR_ENCODER_NOT_FOUND);
    const AVPixelFormat pixelFormat = EncoderPixelFormat(*row, *codec, settings.bitsPerPixel);
    if (pixelFormat == AV_PIX_FMT_NONE)
        throw MediaError(AVERROR(EINVAL));
    video_ = settings;
    encoder_ = avcodec_alloc_context3(codec);
    frame_ = av_frame_alloc();
    // WriteSound fills this packet too, so the video stream has to be created before sound is
    // written.
    packet_ = av_packet_alloc();
    if (!encoder_ || !frame_ || !packet_)
        throw MediaError(AVERROR(ENOMEM));

    // An interval of 0 or less counts as 1, which makes every frame a key frame.
    const int interval = std::max(settings.keyInterval, 1);
    encoder_->width = settings.width;
    encoder_->height = settings.height;
    encoder_->pix_fmt = pixelFormat;
    // frameTime is in milliseconds, so one tick is one frame and timestamps can simply count
    // frames: 40 gives a tick of 40/1000 s and a rate of 25.
    encoder_->time_base = AVRational{settings.frameTime, 1000};
    encoder_->framerate = AVRational{1000, settings.frameTime};
    encoder_->gop_size = interval;
    encoder_->keyint_min = interval;
    // Without B-frames the packets leave the encoder in the order the pictures are shown.
    encoder_->max_b_frames = 0;
    encoder_->thread_count = 1;
    encoder_->codec_tag = FourCC(row->code);
    Options options;
    switch (row->scale) {
    case Compressor::Quantiser:
        encoder_->flags |= AV_CODEC_FLAG_QSCALE;
        // The encoder takes this quality in lambda units, 118 to a quantiser step: a quantiser of
        // 2 becomes 236.
        encoder_->global_quality = FF_QP2LAMBDA * QuantiserFor(settings.quality);
        options.Set("sc_threshold", "1000000000");  // key frames only where the interval puts them
        break;
    case Compressor::RateFactor:
        options.Set("crf", QByteArray::number(RateFactorFor(settings.quality)));
        options.Set("x264-params", "scenecut=0");
        break;
    case Compressor::Lossless: break;
    }
    Checked(avcodec_open2(encoder_, codec, options.Address()));

    videoStream_ = avformat_new_stream(format_, nullptr);
    if (!videoStream_)
        throw MediaError(AVERROR(ENOMEM));
    Checked(avcodec_parameters_from_context(videoStream_->codecpar, encoder_));
    videoStream_->codecpar->codec_tag = encoder_->codec_tag;
    videoStream_->time_base = encoder_->time_base;

    frame_->format = pixelFormat;
    frame_->width = settings.width;
    frame_->height = settings.height;
    // The buffer is sized from the format, width and height, so these are set first.
    Checked(av_frame_get_buffer(frame_, 0));
    const AVPixelFormat source = SourcePixelFormat(settings.bitsPerPixel);
    // When the formats match, scaler_ stays null, which tells WriteFrame to copy the rows
    // unconverted.
    if (source != pixelFormat) {
        scaler_ = sws_getContext(settings.width, settings.height, source, settings.width, settings.height, pixelFormat,
                                 SWS_BICUBIC, nullptr, nullptr, nullptr);
        if (!scaler_)
            throw MediaError(AVERROR(EINVAL));
    }
    if (settings.bitsPerPixel < 8)
        indexes_.resize(size_t(settings.width) * settings.height);
}

void AviMuxer::CreateSoundStream(const WavSound& sound)
{
    // A codec that FFmpeg knows may still have no tag in AVI's tables; such sound is refused as
    // well.
    if (sound.codecId == AV_CODEC_ID_NONE
        || av_codec_get_tag(format_->oformat->codec_tag, AVCodecID(sound.codecId)) == 0)
        throw MediaError(AVERROR_INVALIDDATA);
    soundStream_ = avformat_new_stream(format_, nullptr);
    if (!soundStream_)
        throw MediaError(AVERROR(ENOMEM));
    AVCodecParameters* par = soundStream_->codecpar;
    par->codec_type = AVMEDIA_TYPE_AUDIO;
    par->codec_id = AVCodecID(sound.codecId);
    par->codec_tag = sound.formatTag;
    par->sample_rate = int(sound.sampleRate);
    av_channel_layout_default(&par->ch_layout, sound.channels);
    par->block_align = sound.blockAlign;
    par->bits_per_coded_sample = sound.bitsPerSample;
    // PCM's rate follows from its blocks, whatever the file's bytes a second
    // say: the stream header counts the sound by it.
    const bool pcm = av_get_bits_per_sample(AVCodecID(sound.codecId)) > 0;
    // For example, 44100 Hz with blocks of 4 bytes gives 176400 bytes, or 1411200 bits, a second.
    par->bit_rate = (pcm ? int64_t(sound.sampleRate) * sound.blockAlign : int64_t(sound.bytesPerSecond)) * 8;
    // WAVEFORMATEX takes 18 bytes and the codec's own data follows: a block of 40 bytes leaves 22,
    // one of 16 leaves none.
    const int extra = int(sound.format.size()) - 18;
    if (extra > 0 && sound.format.size() >= 18) {
        // FFmpeg requires zeroed padding behind extradata. The stream's parameters own the memory
        // and free it.
        par->extradata = static_cast<uint8_t*>(av_mallocz(size_t(extra) + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!par->extradata)
            throw MediaError(AVERROR(ENOMEM));
        std::memcpy(par->extradata, sound.format.constData() + 18, size_t(extra));
        par->extradata_size = extra;
    }
    soundStream_->time_base = AVRational{1, int(sound.sampleRate)};
}

void AviMuxer::Start()
{
    Checked(avformat_write_header(format_, nullptr));
    // Set only once the header is written, because the destructor deletes a file for which this is
    // false.
    started_ = true;
}

void AviMuxer::Encode(AVFrame* frame)
{
    // A null frame tells the encoder to give up all it still holds. A frame may yield no packet or
    // several, so packets are taken until the encoder wants more input (EAGAIN) or has ended
    // (EOF).
    Checked(avcodec_send_frame(encoder_, frame));
    for (;;) {
        const int received = avcodec_receive_packet(encoder_, packet_);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return;
        Checked(received);
        // Writing the header may change the stream's time base, so the times are converted here.
        av_packet_rescale_ts(packet_, encoder_->time_base, videoStream_->time_base);
        packet_->stream_index = videoStream_->index;
        const int written = av_write_frame(format_, packet_);
        // av_write_frame leaves the packet with its caller, so it is released before a failure can
        // throw.
        av_packet_unref(packet_);
        Checked(written);
    }
}

void AviMuxer::WriteFrame(const uint8_t* bottomUpRows, int stride, const std::vector<uint32_t>& palette)
{
    // The encoder may still hold the previous picture's buffer; this gives the frame one that can
    // be overwritten.
    Checked(av_frame_make_writable(frame_));
    const int height = video_.height;
    // The top row lies last in memory, and a negative stride walks back from it: with 3 rows of 8
    // bytes, the rows start at 16, 8 and 0.
    const uint8_t* top = bottomUpRows + int64_t(stride) * (height - 1);
    const uint8_t* sourcePlanes[4] = {top, nullptr, nullptr, nullptr};
    int sourceStrides[4] = {-stride, 0, 0, 0};
    uint32_t colours[256] = {};
    if (video_.bitsPerPixel <= 8) {
        // Entries the palette lacks stay 0, those past 256 are ignored, and the alpha byte is made
        // opaque.
        for (size_t i = 0; i < palette.size() && i < 256; ++i)
            colours[i] = palette[i] | 0xFF000000u;
        if (video_.bitsPerPixel < 8) {
            // Widened rows are stored top-down, so the stride turns positive and becomes the
            // width.
            for (int y = 0; y < height; ++y)
                WidenIndexes(top - int64_t(stride) * y, video_.width, video_.bitsPerPixel,
                             indexes_.data() + size_t(y) * video_.width);
            sourcePlanes[0] = indexes_.data();
            sourceStrides[0] = video_.width;
        }
        sourcePlanes[1] = reinterpret_cast<const uint8_t*>(colours);
        sourceStrides[1] = 4;
    }
    if (scaler_) {
        sws_scale(scaler_, sourcePlanes, sourceStrides, 0, height, frame_->data, frame_->linesize);
    } else {
        // The strides may differ in their padding, so rows are copied singly, by the shorter of
        // the two.
        for (int y = 0; y < height; ++y)
            std::memcpy(frame_->data[0] + int64_t(frame_->linesize[0]) * y,
                        sourcePlanes[0] + int64_t(sourceStrides[0]) * y,
                        size_t(std::min(frame_->linesize[0], std::abs(sourceStrides[0]))));
        if (video_.bitsPerPixel <= 8)
            std::memcpy(frame_->data[1], colours, sizeof colours);
    }
    // With an interval of 10, frames 0, 10 and 20 are forced to be key frames. Testing for 1 or
    // less first also keeps the remainder from dividing by zero.
    const bool key = video_.keyInterval <= 1 || framesWritten_ % video_.keyInterval == 0;
    frame_->pict_type = key ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    frame_->key_frame = frame_->pict_type == AV_PICTURE_TYPE_I;
    frame_->quality = encoder_->global_quality;  // quantiser encoders take it from each frame
    frame_->pts = framesWritten_++;
    Encode(frame_);
}

void AviMuxer::WriteSound(const QString& wavNativePath, const WavSound& sound)
{
    QFile file(wavNativePath);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(sound.dataOffset))
        throw SoundReadError(AVERROR(EIO));
    // Packets hold whole blocks: with 6-byte blocks, 10922 fit, making 65532 bytes. blockAlign
    // must not be 0.
    const int64_t blocks = std::max<int64_t>(1, kSoundPacketBytes / sound.blockAlign);
    const int64_t chunk = blocks * sound.blockAlign;
    // For 5050 sample frames in 10 blocks this is 505. When the count is unknown it is 0, and so
    // are the packets' times.
    const int64_t framesPerBlock = sound.dataSize >= sound.blockAlign && sound.sampleFrames > 0
        ? sound.sampleFrames / (sound.dataSize / sound.blockAlign)
        : 0;
    int64_t copied = 0;
    int64_t pts = 0;
    while (copied < sound.dataSize) {
        const int64_t size = std::min(chunk, sound.dataSize - copied);
        const QByteArray bytes = file.read(size);
        // dataSize counts only bytes the file holds, so a short read is a failure. SoundReadError
        // tells the caller that the source failed, not the clip.
        if (bytes.size() != size)
            throw SoundReadError(AVERROR(EIO));
        Checked(av_new_packet(packet_, int(size)));
        std::memcpy(packet_->data, bytes.constData(), size_t(size));
        const int64_t duration = size / sound.blockAlign * framesPerBlock;
        packet_->pts = packet_->dts = pts;
        packet_->duration = duration;
        packet_->flags = AV_PKT_FLAG_KEY;
        packet_->stream_index = soundStream_->index;
        av_packet_rescale_ts(packet_, AVRational{1, int(sound.sampleRate)}, soundStream_->time_base);
        const int written = av_write_frame(format_, packet_);
        av_packet_unref(packet_);
        Checked(written);
        pts += duration;
        copied += size;
    }
}

void AviMuxer::Finish()
{
    // Set before anything can fail, so that the destructor does not finish the clip a second time.
    finished_ = true;
    int result = 0;
    try {
        if (encoder_ && started_)
            Encode(nullptr);
    } catch (const MediaError& error) {
        // The failure is kept until the end, so that the trailer is still written and the file
        // closed.
        result = error.Code();
    }
    const int trailer = started_ ? av_write_trailer(format_) : 0;
    const int closed = avio_closep(&format_->pb);
    // The earliest failure is the one reported: the encoder's, then the trailer's, then that of
    // closing.
    Checked(result < 0 ? result : trailer < 0 ? trailer : closed);
}

std::unique_ptr<AviFile> NewAviMuxer(const QString& nativePath) { return std::make_unique<AviMuxer>(nativePath); }
