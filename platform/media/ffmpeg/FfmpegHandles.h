#pragma once
// Owners of the FFmpeg objects the media module opens, each freed by its own
// routine, and the conversion of a decoded frame to 24-bit rows.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <memory>

class PictureSink;

struct InputCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScalerFreer {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};
using InputHandle = std::unique_ptr<AVFormatContext, InputCloser>;
using CodecHandle = std::unique_ptr<AVCodecContext, CodecFreer>;
using FrameHandle = std::unique_ptr<AVFrame, FrameFreer>;
using PacketHandle = std::unique_ptr<AVPacket, PacketFreer>;
using ScalerHandle = std::unique_ptr<SwsContext, ScalerFreer>;

FrameHandle NewFrame();
PacketHandle NewPacket();

// The video stream of an opened input and its decoder (threads as the ffmpeg
// tool chooses them), the other streams discarded. Raises MediaError when the
// input holds no video or the decoder cannot start.
class VideoInput {
public:
    explicit VideoInput(InputHandle input);
    AVFormatContext& Input() const { return *input_; }
    AVStream& Stream() const { return *stream_; }
    // Decodes the next picture into frame; false at the end of the stream. A
    // damaged packet is skipped as players skip it (the next key frame mends
    // the picture); a failing read raises MediaError.
    bool Next(AVFrame& frame);
    // Decodes a packet read by the caller; true when a picture came out.
    bool Decode(const AVPacket& packet, AVFrame& frame);
    // Forgets what the decoder holds, after a seek.
    void Flush();
    // The frame's time in the stream's time base (the best guess the decoder made).
    static int64_t TimeOf(const AVFrame& frame);

private:
    InputHandle input_;
    AVStream* stream_ = nullptr;
    CodecHandle codec_;
    PacketHandle packet_;
    bool drained_ = false;
};

// Converts a decoded picture to 24-bit rows of its size in sink; scaler is
// made, or remade when the picture's size or format changed, with libswscale's
// default (bicubic) flags.
void FrameToPicture(const AVFrame& frame, ScalerHandle& scaler, PictureSink& sink);
