/*
 * Turns an opened input into decoded pictures and those into 24-bit rows. VideoInput picks one
 * video stream and starts its decoder; pictures then come either through Next, which reads the
 * packets itself, or through Decode, which takes them from the caller. After a seek on the input,
 * Flush has to come before the next picture is decoded. FrameToPicture keeps the size and converts
 * only the pixels.
 */
#include "platform/media/ffmpeg/FfmpegHandles.h"

#include "platform/media/MediaError.h"
#include "platform/media/MediaLibrary.h"

#include <algorithm>
#include <new>

FrameHandle NewFrame()
{
    FrameHandle frame(av_frame_alloc());
    if (!frame)
        throw std::bad_alloc();
    return frame;
}

PacketHandle NewPacket()
{
    PacketHandle packet(av_packet_alloc());
    if (!packet)
        throw std::bad_alloc();
    return packet;
}

VideoInput::VideoInput(InputHandle input) : input_(std::move(input)), packet_(NewPacket())
{
    AVFormatContext* opened = input_.get();
    Checked(avformat_find_stream_info(opened, nullptr));
    const int index = Checked(av_find_best_stream(opened, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0));
    stream_ = opened->streams[index];
    for (unsigned i = 0; i < opened->nb_streams; ++i)
        opened->streams[i]->discard = int(i) == index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    const AVCodec* decoder = avcodec_find_decoder(stream_->codecpar->codec_id);
    if (!decoder)
        throw MediaError(AVERROR_DECODER_NOT_FOUND);
    codec_.reset(avcodec_alloc_context3(decoder));
    if (!codec_)
        throw std::bad_alloc();
    Checked(avcodec_parameters_to_context(codec_.get(), stream_->codecpar));
    codec_->pkt_timebase = stream_->time_base;
    codec_->thread_count = 0;
    Checked(avcodec_open2(codec_.get(), decoder, nullptr));
}

bool VideoInput::Next(AVFrame& frame)
{
    for (;;) {
        // The decoder is asked first because a packet may yield several pictures or none: the
        // input is read only when the decoder needs more.
        const int received = avcodec_receive_frame(codec_.get(), &frame);
        if (received == 0)
            return true;
        if (received == AVERROR_EOF)
            return false;
        if (received != AVERROR(EAGAIN))
            Checked(received);
        const int read = av_read_frame(input_.get(), packet_.get());
        if (read == AVERROR_EOF) {
            if (drained_)
                return false;
            // The null packet makes the decoder give out the pictures it still holds; they come
            // through the receive above until it reports AVERROR_EOF.
            drained_ = true;
            Checked(avcodec_send_packet(codec_.get(), nullptr));
            continue;
        }
        Checked(read);
        if (packet_->stream_index == stream_->index) {
            const int sent = avcodec_send_packet(codec_.get(), packet_.get());
            if (sent < 0 && sent != AVERROR_INVALIDDATA)
                Checked(sent);
        }
        av_packet_unref(packet_.get());
    }
}

bool VideoInput::Decode(const AVPacket& packet, AVFrame& frame)
{
    const int sent = avcodec_send_packet(codec_.get(), &packet);
    if (sent < 0 && sent != AVERROR_INVALIDDATA && sent != AVERROR(EAGAIN))
        Checked(sent);
    // A receive empties its frame before it finds out that none is left: the
    // last picture that came is moved into frame.
    FrameHandle next = NewFrame();
    bool came = false;
    while (avcodec_receive_frame(codec_.get(), next.get()) == 0) {
        // av_frame_move_ref overwrites its target without freeing it, so the older picture is
        // released first.
        av_frame_unref(&frame);
        av_frame_move_ref(&frame, next.get());
        came = true;
    }
    return came;
}

void VideoInput::Flush()
{
    // A drained decoder takes no more packets until it is flushed; drained_ is cleared with it so
    // that Next can drain again at the next end.
    avcodec_flush_buffers(codec_.get());
    drained_ = false;
}

int64_t VideoInput::TimeOf(const AVFrame& frame)
{
    return frame.best_effort_timestamp == AV_NOPTS_VALUE ? frame.pts : frame.best_effort_timestamp;
}

void FrameToPicture(const AVFrame& frame, ScalerHandle& scaler, PictureSink& sink)
{
    const auto format = AVPixelFormat(frame.format);
    // sws_getCachedContext frees the old context itself when it has to make another, hence release
    // and not get.
    scaler.reset(sws_getCachedContext(scaler.release(), frame.width, frame.height, format, frame.width, frame.height,
                                      AV_PIX_FMT_BGR24, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler)
        throw MediaError(AVERROR(EINVAL));
    uint8_t* first = sink.Rows(frame.width, frame.height);
    const int used = frame.width * 3;
    // Rows are rounded up to 4 bytes: a width of 5 uses 15 bytes in a stride of 16, a width of 4
    // uses 12 and needs no padding.
    const int stride = (used + 3) / 4 * 4;
    uint8_t* rows[4] = {first, nullptr, nullptr, nullptr};
    int strides[4] = {stride, 0, 0, 0};
    sws_scale(scaler.get(), frame.data, frame.linesize, 0, frame.height, rows, strides);
    // The bytes that pad each row stay 0, whatever the converter wrote there.
    for (int y = 0; y < frame.height && stride > used; ++y)
        std::fill(first + int64_t(stride) * y + used, first + int64_t(stride) * (y + 1), uint8_t(0));
}
