// A recording of capture devices into an AVI file, as
// platform/media/CaptureRecorder.h tells.
#include "platform/media/MediaError.h"
#include "platform/media/ffmpeg/CaptureInput.h"
#include "platform/media/ffmpeg/MediaParts.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <QFile>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

namespace {

struct OutputCloser {
    void operator()(AVFormatContext* context) const
    {
        if (context->pb)
            avio_closep(&context->pb);
        avformat_free_context(context);
    }
};
using OutputHandle = std::unique_ptr<AVFormatContext, OutputCloser>;

// Whether the AVI muxer keeps a video stream's packets as they come.
bool AviHolds(const AVCodecParameters& codec)
{
    if (codec.codec_id == AV_CODEC_ID_RAWVIDEO) {
        const auto pixels = AVPixelFormat(codec.format);
        if (pixels == AV_PIX_FMT_BGR24)
            return true;  // the DIB's own layout
        // Other raw pictures: the YUV layouts with a four-character code of their own.
        const AVPixFmtDescriptor* layout = av_pix_fmt_desc_get(pixels);
        return layout && !(layout->flags & AV_PIX_FMT_FLAG_RGB) && avcodec_pix_fmt_to_codec_tag(pixels) != 0;
    }
    return avformat_query_codec(av_guess_format("avi", nullptr, nullptr), codec.codec_id, FF_COMPLIANCE_NORMAL) == 1;
}

using Clock = std::chrono::steady_clock;
constexpr AVRational Microseconds{1, 1000000};
constexpr int64_t Unlimited = std::numeric_limits<int64_t>::max();
// How long a stop waits for the frames of the recorded time still to come.
constexpr auto StopGrace = std::chrono::seconds(1);

struct State {
    bool paced = true;  // synthetic devices in real time: the clock is the machine's
    // Set to give up at once: reads return and the threads end.
    std::atomic<bool> stopping = false;
    OutputHandle output;
    QByteArray path;
    std::mutex writing;       // the muxer, shared by the threads
    mutable std::mutex lock;  // what the window reads
    QString failure;
    FrameHandle latest = NewFrame();
    bool haveLatest = false;
    ScalerHandle previewScaler;
    std::atomic<int64_t> framesWritten = 0;
    std::atomic<int64_t> samplesWritten = 0;
    AVRational frameRate{0, 1};
    int sampleRate = 0;
    bool stopped = false;

    // The recorded time: from the start of the threads to the stop, in
    // microseconds (stopAt, unset while recording). Each stretch of the
    // devices' time is due that long after the start (a clip read from a file
    // plays at its own rate) and kept only when it ends by the stop.
    Clock::time_point startedAt;
    std::optional<int64_t> stopAt;  // under lock
    std::condition_variable wake;   // the stop came
    int running = 0;                // threads still recording, under lock
    std::condition_variable ended;

    // The video side.
    std::optional<VideoInput> video;
    AVStream* videoOut = nullptr;
    CodecHandle encoder;  // MJPEG, when the frames are not kept as they come
    ScalerHandle encodeScaler;
    FrameHandle encoded = NewFrame();
    // The sound side.
    InputHandle audio;
    AVStream* audioIn = nullptr;
    AVStream* audioOut = nullptr;

    std::thread videoThread;
    std::thread audioThread;

    void Fail(const QString& text)
    {
        std::lock_guard<std::mutex> guard(lock);
        if (failure.isEmpty())
            failure = text;
    }

    // Waits until the devices' time to (microseconds after the first frame),
    // where a frame or a packet of sound ends, is due and returns up to when
    // the recording keeps what comes: Unlimited before the stop, the stop
    // time after it, or -1 on giving up.
    int64_t KeptUntil(int64_t to)
    {
        std::unique_lock<std::mutex> guard(lock);
        wake.wait_until(guard, startedAt + std::chrono::microseconds(to),
                        [this] { return stopping || stopAt.has_value(); });
        if (stopping)
            return -1;
        return stopAt.value_or(Unlimited);
    }

    bool Stopped() const
    {
        std::lock_guard<std::mutex> guard(lock);
        return stopping || stopAt.has_value();
    }

    // Writes a packet whose times count in from (the muxer may have given
    // the stream a time base of its own).
    void Write(AVPacket& packet, AVStream& out, AVRational from)
    {
        av_packet_rescale_ts(&packet, from, out.time_base);
        packet.stream_index = out.index;
        std::lock_guard<std::mutex> guard(writing);
        Checked(av_interleaved_write_frame(output.get(), &packet));
    }

    void SetUpVideo(const RecorderInput& input)
    {
        video.emplace(
            OpenCaptureInput(input.Device, CaptureKind::Video, input.Type ? &*input.Type : nullptr, paced, stopping));
        const AVStream& in = video->Stream();
        frameRate = in.avg_frame_rate.num > 0 ? in.avg_frame_rate : in.r_frame_rate;
        if (frameRate.num <= 0 || frameRate.den <= 0)
            frameRate = {25, 1};
        videoOut = avformat_new_stream(output.get(), nullptr);
        if (!videoOut)
            throw std::bad_alloc();
        videoOut->time_base = av_inv_q(frameRate);
        if (AviHolds(*in.codecpar)) {
            Checked(avcodec_parameters_copy(videoOut->codecpar, in.codecpar));
            // Raw pictures go under the four-character code of their pixel
            // format (none for bgr24, the DIB's own layout).
            videoOut->codecpar->codec_tag = 0;
            if (in.codecpar->codec_id == AV_CODEC_ID_RAWVIDEO) {
                const auto pixels = AVPixelFormat(in.codecpar->format);
                videoOut->codecpar->codec_tag = avcodec_pix_fmt_to_codec_tag(pixels);
                videoOut->codecpar->bits_per_coded_sample = av_get_bits_per_pixel(av_pix_fmt_desc_get(pixels));
            }
            return;
        }
        const AVCodec* mjpeg = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
        if (!mjpeg)
            throw MediaError(AVERROR_ENCODER_NOT_FOUND);
        encoder.reset(avcodec_alloc_context3(mjpeg));
        if (!encoder)
            throw std::bad_alloc();
        encoder->width = in.codecpar->width;
        encoder->height = in.codecpar->height;
        encoder->pix_fmt = AV_PIX_FMT_YUVJ420P;
        encoder->time_base = videoOut->time_base;
        encoder->flags |= AV_CODEC_FLAG_QSCALE;
        encoder->global_quality = FF_QP2LAMBDA * 3;
        Checked(avcodec_open2(encoder.get(), mjpeg, nullptr));
        Checked(avcodec_parameters_from_context(videoOut->codecpar, encoder.get()));
    }

    void SetUpAudio(const RecorderInput& input)
    {
        audio
            = OpenCaptureInput(input.Device, CaptureKind::Audio, input.Type ? &*input.Type : nullptr, paced, stopping);
        // A source that names its format at opening is not probed: probing
        // would read ahead, and the samples read then would come at once,
        // before the video's first frame.
        if (audio->nb_streams == 0 || audio->streams[0]->codecpar->sample_rate <= 0)
            Checked(avformat_find_stream_info(audio.get(), nullptr));
        const int index = Checked(av_find_best_stream(audio.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0));
        audioIn = audio->streams[index];
        for (unsigned i = 0; i < audio->nb_streams; ++i)
            audio->streams[i]->discard = int(i) == index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        if (audioIn->codecpar->codec_id != AV_CODEC_ID_PCM_S16LE)
            throw MediaError(AVERROR_PATCHWELCOME);
        sampleRate = audioIn->codecpar->sample_rate;
        audioOut = avformat_new_stream(output.get(), nullptr);
        if (!audioOut)
            throw std::bad_alloc();
        Checked(avcodec_parameters_copy(audioOut->codecpar, audioIn->codecpar));
        AVCodecParameters& out = *audioOut->codecpar;
        out.codec_tag = 0;
        // The stream header's rate is the bit rate over the block's bits, and
        // the format block's bytes a second are the bit rate's bytes: a source
        // that leaves them unset would make players count the sound wrong.
        out.block_align = 2 * std::max(out.ch_layout.nb_channels, 1);
        out.bit_rate = int64_t(sampleRate) * out.block_align * 8;
        audioOut->time_base = {1, sampleRate};
    }

    // Keeps a decoded frame for the preview.
    void KeepLatest(const AVFrame& frame)
    {
        std::lock_guard<std::mutex> guard(lock);
        av_frame_unref(latest.get());
        haveLatest = av_frame_ref(latest.get(), &frame) == 0;
    }

    void RecordVideo() { encoder ? EncodeVideo() : CopyVideo(); }

    // The device's packets as they come, decoded too for the preview.
    void CopyVideo()
    {
        FrameHandle frame = NewFrame();
        PacketHandle packet = NewPacket();
        for (;;) {
            const int read = av_read_frame(&video->Input(), packet.get());
            if (read == AVERROR_EOF)
                return;
            Checked(read);
            if (packet->stream_index == video->Stream().index) {
                if (!Kept(packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts))
                    return;
                if (video->Decode(*packet, *frame))
                    KeepLatest(*frame);
                packet->pts = packet->dts = framesWritten;
                packet->duration = 1;
                Write(*packet, *videoOut, av_inv_q(frameRate));
                ++framesWritten;
            }
            av_packet_unref(packet.get());
        }
    }

    // Whether the video frame of the device's time stamp (in its stream's
    // time base) is kept, once due: when it ends by the stop. A frame without
    // a stamp follows the ones written.
    int64_t firstStamp = AV_NOPTS_VALUE;
    bool Kept(int64_t stamp)
    {
        const AVRational frameTime = av_inv_q(frameRate);
        int64_t from = av_rescale_q(framesWritten, frameTime, Microseconds);
        if (stamp != AV_NOPTS_VALUE) {
            if (firstStamp == AV_NOPTS_VALUE)
                firstStamp = stamp;
            from = av_rescale_q(stamp - firstStamp, video->Stream().time_base, Microseconds);
        }
        const int64_t to = from + av_rescale_q(1, frameTime, Microseconds);
        return to <= KeptUntil(to);
    }

    // The device's pictures compressed to MJPEG.
    void EncodeVideo()
    {
        FrameHandle frame = NewFrame();
        PacketHandle out = NewPacket();
        while (video->Next(*frame)) {
            if (!Kept(VideoInput::TimeOf(*frame)))
                return;
            KeepLatest(*frame);
            encodeScaler.reset(sws_getCachedContext(encodeScaler.release(), frame->width, frame->height,
                                                    AVPixelFormat(frame->format), encoder->width, encoder->height,
                                                    encoder->pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr));
            if (!encodeScaler)
                throw MediaError(AVERROR(EINVAL));
            av_frame_unref(encoded.get());
            encoded->format = encoder->pix_fmt;
            encoded->width = encoder->width;
            encoded->height = encoder->height;
            Checked(av_frame_get_buffer(encoded.get(), 0));
            sws_scale(encodeScaler.get(), frame->data, frame->linesize, 0, frame->height, encoded->data,
                      encoded->linesize);
            encoded->pts = framesWritten;
            Checked(avcodec_send_frame(encoder.get(), encoded.get()));
            while (avcodec_receive_packet(encoder.get(), out.get()) == 0)
                Write(*out, *videoOut, encoder->time_base);
            ++framesWritten;
        }
    }

    void RecordAudio()
    {
        PacketHandle packet = NewPacket();
        // 16-bit samples of every channel (a source may leave block_align unset).
        const int blockAlign = std::max(2 * audioIn->codecpar->ch_layout.nb_channels, 1);
        for (;;) {
            const int read = av_read_frame(audio.get(), packet.get());
            if (read == AVERROR_EOF)
                return;
            Checked(read);
            if (packet->stream_index == audioIn->index) {
                // The samples are the sound's time: those past the stop are cut off.
                const int64_t came = packet->size / blockAlign;
                const int64_t until
                    = KeptUntil(av_rescale_q(samplesWritten + came, AVRational{1, sampleRate}, Microseconds));
                const int64_t samples = std::min<int64_t>(
                    came,
                    until == Unlimited ? Unlimited
                                       : av_rescale_q(until, Microseconds, AVRational{1, sampleRate}) - samplesWritten);
                if (samples <= 0)
                    return;
                packet->size = int(samples * blockAlign);
                packet->pts = packet->dts = samplesWritten;
                packet->duration = samples;
                Write(*packet, *audioOut, AVRational{1, sampleRate});
                samplesWritten += samples;
            }
            av_packet_unref(packet.get());
        }
    }

    // Runs a recording loop; a device that fails or ends before the
    // recording is stopped ends it with its text.
    void Run(void (State::*loop)(), const char* lost)
    {
        try {
            (this->*loop)();
            if (!Stopped())
                Fail(CodeText(lost, AVERROR_EOF));
        } catch (const MediaError& error) {
            if (!Stopped())
                Fail(CodeText(lost, error.Code()));
        } catch (const std::bad_alloc&) {
            Fail(QString::fromLatin1(lost) + QStringLiteral("out of memory"));
        }
        std::lock_guard<std::mutex> guard(lock);
        --running;
        ended.notify_all();
    }

    void Start()
    {
        startedAt = Clock::now();
        running = int(video.has_value()) + int(audio != nullptr);
        if (video)
            videoThread = std::thread([this] { Run(&State::RecordVideo, "The video device stopped. Err: $"); });
        if (audio)
            audioThread = std::thread([this] { Run(&State::RecordAudio, "The sound source stopped. Err: $"); });
    }

    // Ends the recorded time now; the threads take the frames of it still to
    // come, and are stopped short when those do not come within the grace.
    void EndThreads()
    {
        {
            std::unique_lock<std::mutex> guard(lock);
            stopAt = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - startedAt).count();
            wake.notify_all();
            if (!ended.wait_for(guard, StopGrace, [this] { return running == 0; }))
                stopping = true;
            wake.notify_all();
        }
        if (videoThread.joinable())
            videoThread.join();
        if (audioThread.joinable())
            audioThread.join();
    }
};

class AviRecording final : public Recording {
public:
    AviRecording(const QString& nativePath, const std::optional<RecorderInput>& video,
                 const std::optional<RecorderInput>& audio, bool scripted);
    ~AviRecording() override;
    AviRecording(const AviRecording&) = delete;
    AviRecording& operator=(const AviRecording&) = delete;

    int64_t Position() const override;
    bool LatestFrame(PictureSink& sink) override;
    int64_t FramesWritten() const override;
    QString Failure() const override;
    void Stop() override;

private:
    std::unique_ptr<State> state_;
};

AviRecording::AviRecording(const QString& nativePath, const std::optional<RecorderInput>& video,
                           const std::optional<RecorderInput>& audio, bool scripted)
    : state_(std::make_unique<State>())
{
    State& s = *state_;
    s.paced = !scripted;
    s.path = QFile::encodeName(nativePath);
    AVFormatContext* made = nullptr;
    Checked(avformat_alloc_output_context2(&made, nullptr, "avi", s.path.constData()));
    s.output.reset(made);
    if (!video && !audio)
        throw MediaError(AVERROR_STREAM_NOT_FOUND);
    if (video)
        s.SetUpVideo(*video);
    if (audio)
        s.SetUpAudio(*audio);
    // An existing file is never replaced: the dialog refuses the name first,
    // and a file made meanwhile stops the start.
    if (QFile::exists(nativePath))
        throw MediaError(AVERROR(EEXIST));
    Checked(avio_open(&s.output->pb, s.path.constData(), AVIO_FLAG_WRITE));
    try {
        Checked(avformat_write_header(s.output.get(), nullptr));
    } catch (const MediaError&) {
        s.output.reset();
        QFile::remove(nativePath);
        throw;
    }
    s.Start();
}

AviRecording::~AviRecording()
{
    try {
        Stop();
    } catch (const MediaError&) {
        // The file stays as far as it was written.
    }
}

void AviRecording::Stop()
{
    State& s = *state_;
    if (s.stopped)
        return;
    s.stopped = true;
    s.EndThreads();
    if (s.encoder) {
        avcodec_send_frame(s.encoder.get(), nullptr);
        PacketHandle out = NewPacket();
        while (avcodec_receive_packet(s.encoder.get(), out.get()) == 0)
            s.Write(*out, *s.videoOut, s.encoder->time_base);
    }
    Checked(av_write_trailer(s.output.get()));
    s.output.reset();
}

int64_t AviRecording::Position() const
{
    const State& s = *state_;
    int64_t position = 0;
    if (s.videoOut)
        position = av_rescale_q(s.framesWritten, av_inv_q(s.frameRate), AVRational{1, 1000});
    if (s.audioOut && s.sampleRate > 0)
        position = std::max(position, s.samplesWritten * 1000 / s.sampleRate);
    return position;
}

bool AviRecording::LatestFrame(PictureSink& sink)
{
    State& s = *state_;
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.haveLatest)
        return false;
    FrameToPicture(*s.latest, s.previewScaler, sink);
    return true;
}

int64_t AviRecording::FramesWritten() const { return state_->framesWritten; }

QString AviRecording::Failure() const
{
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->failure;
}

}  // namespace

std::unique_ptr<Recording> StartRecording(const QString& nativePath, const std::optional<RecorderInput>& video,
                                          const std::optional<RecorderInput>& audio, bool scripted)
{
    return std::make_unique<AviRecording>(nativePath, video, audio, scripted);
}
