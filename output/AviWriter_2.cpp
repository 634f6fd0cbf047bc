/*
 * Writes bitmaps as the frames of an AVI clip by one of two routes, which InitVideo picks by
 * whether a compressor is set. Without one the frames go to raw_, and failures are gathered in
 * rawOk_ rather than thrown. With one, each frame is redrawn at the set size and passed to an
 * AviFile, whose streams are set up when the first frame arrives. The calls go InitVideo, AddFrame
 * for each picture, FinishFrames, then FinalizeVideo, which writes the sound and closes the file.
 */
#include "output/AviWriter_2.h"

#include "platform/core/Paths.h"
#include "platform/graphics/Canvas.h"
#include "platform/media/AviFile.h"
#include "platform/media/Compressors.h"
#include "platform/media/MediaError.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QtEndian>

#include <cmath>

namespace {

// The lower-cased extension of a drive path's file name, with its dot ("" when none).
QString LowerExtension(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot before the last backslash belongs to a folder: "C:\a.b\clip" has no extension, while
    // "C:\a\Clip.WAV" gives ".wav".
    return dot > path.lastIndexOf(QLatin1Char('\\')) ? path.mid(dot).toLower() : QString();
}

const QString& WavExtensionText()
{
    static const QString text = QStringLiteral("WavFileName must name a file with the .wav extension");
    return text;
}

QSize ScreenSize()
{
    // Asking for a screen needs a QGuiApplication. Under a plain core application, or with none at
    // all, the size stays QSize(), which is -1 by -1.
    const QScreen* screen
        = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
    return screen ? screen->size() : QSize();
}

}  // namespace

// The lowest byte comes first: 0x34333231 gives "1234".
QString FourCCToString(uint32_t code)
{
    QString text;
    for (int i = 0; i < 4; ++i)
        text += QChar(char16_t((code >> (8 * i)) & 0xFF));
    return text;
}

TAviWriter_2::TAviWriter_2()
{
    // A screen of 1920 by 1080 gives a first size of 192 by 108. Without a screen -1 / 10 gives 0,
    // so the caller must set a size.
    const QSize screen = ScreenSize();
    SetHeight(screen.height() / 10);
    SetWidth(screen.width() / 10);
}

TAviWriter_2::~TAviWriter_2() = default;

void TAviWriter_2::SetPixelFormat(TPixelFormat value)
{
    if (value != pf1bit && value != pf4bit && value != pf8bit && value != pf24bit && value != pf32bit)
        throw Exception(QStringLiteral("Pixelformat not supported"));
    pixelFormat_ = value;
}

void TAviWriter_2::SetWavFileName(const QString& value)
{
    // An empty name is accepted and means no sound file; a name that differs from the present one
    // only in case is not checked again. The check comes before the assignment, so a refused name
    // leaves the old one in place.
    if (value.toLower() != wavFileName_.toLower() && !value.isEmpty() && LowerExtension(value) != QLatin1String(".wav"))
        throw Exception(WavExtensionText());
    wavFileName_ = value;
}

void TAviWriter_2::GetCompressorList(QStringList& list) const
{
    list.clear();
    list << QStringLiteral("No Compression");
    // What is listed depends on the present size and pixel format, so set those first. Each of
    // these entries starts with its four-character code, the part SetCompressor keeps.
    for (const CompressorInfo& compressor : UsableCompressors(width_, height_, BitsPerPixel(pixelFormat_)))
        list << FourCCToString(compressor.handler) + QLatin1Char(' ') + compressor.name;
}

void TAviWriter_2::SetCompressor(const QString& code)
{
    const QString chosen = code.left(4);
    // Cleared before the check, so a refused code leaves the writer without compression, not with
    // the earlier choice. An empty code chooses the raw route on purpose.
    compressor_.clear();
    if (chosen.isEmpty())
        return;
    if (!CompressorUsable(chosen, width_, height_, BitsPerPixel(pixelFormat_)))
        throw Exception(QStringLiteral("No compressor for ") + chosen + QStringLiteral(" available"));
    compressor_ = chosen;
}

void TAviWriter_2::ShowCompressorOptions(QObject*) {}

void TAviWriter_2::InitVideo(const TBitmap& firstFrame)
{
    file_.reset();
    sound_.reset();
    soundError_.clear();
    streamReady_ = false;
    abortRequested_ = false;
    finished_ = false;
    rawRoute_ = compressor_.isEmpty();
    if (rawRoute_) {
        // A failed open is not thrown here; it comes out as false from FinalizeVideo.
        rawOk_ = raw_.Open(filename_, frameTime_, 100, firstFrame);
        return;
    }
    const QString native = ToNativePath(filename_);
    if (QFile::exists(native) && !QFile::remove(native))
        throw Exception(QStringLiteral("Could not delete ") + filename_
                        + QStringLiteral(" file might be in use. Try to close the folder if it's open in Explorer"));
    try {
        file_ = CreateAviFile(native);
    } catch (const MediaError& error) {
        throw Exception(CodeText("Failed to create AVI video file. Err: $", error.Code()));
    }
    // SetupCompressedStream divides by the frame time, so 0 must not get through.
    if (frameTime_ < 1)
        throw Exception(QStringLiteral("Failed to create AVI video stream"));
    framesAdded_ = 0;
    initialized_ = true;
}

void TAviWriter_2::AddFrame(const TBitmap& bitmap)
{
    // The frame is offered to raw_ before rawOk_ is looked at, so frames after a failed one are
    // still tried; one failure keeps the final result false.
    if (rawRoute_) {
        // A frame past the file's limit is left out; the clip stays whole.
        rawOk_ = (raw_.AddFrame(bitmap) || raw_.Full()) && rawOk_;
        return;
    }
    if (abortRequested_)
        return;
    if (!initialized_)
        throw Exception(QStringLiteral("Video must be initialized."));
    // The frame always has the set size and format, whatever the bitmap's own, because the stream
    // takes one fixed format.
    TBitmap frame(width_, height_, pixelFormat_);
    TCanvas& canvas = frame.Canvas();
    if (stretch_) {
        canvas.DrawBitmap(Rect(0, 0, width_, height_), bitmap);
    } else {
        // Black fills what the centred bitmap leaves free. In a frame 640 wide, a bitmap of 320
        // starts at 160; one of 800 starts at -80 and loses both edges.
        canvas.Brush.Color = clBlack;
        canvas.FillRect(Rect(0, 0, width_, height_));
        canvas.DrawBitmap(
            Bounds((width_ - bitmap.Width()) / 2, (height_ - bitmap.Height()) / 2, bitmap.Width(), bitmap.Height()),
            bitmap);
    }
    WriteFrame(frame);
}

void TAviWriter_2::WriteFrame(const TBitmap& bitmap)
{
    if (!streamReady_)
        SetupCompressedStream(bitmap);
    const QByteArray dib = bitmap.ToDIB();
    const int bits = BitsPerPixel(bitmap.PixelFormat());
    // Offset 20 of the bitmap header holds the size of the pixel data, which ends the block; what
    // comes before it is header and palette. A 24-bit bitmap of 4 by 2 has rows of 12 bytes, so 24
    // of its 64 bytes are pixels and the prefix is 40.
    const qsizetype rowBytes = qsizetype(qFromLittleEndian<uint32_t>(dib.constData() + 20));
    const qsizetype prefix = dib.size() - rowBytes;
    std::vector<uint32_t> palette;
    // Only depths up to 8 bits carry a palette, in 4-byte entries after the 40-byte header.
    for (qsizetype at = 40; bits <= 8 && at + 4 <= prefix; at += 4)
        palette.push_back(qFromLittleEndian<uint32_t>(dib.constData() + at));
    try {
        // The row length is the pixel data divided by the height, 24 / 2 = 12 in the case above; a
        // height of 0 must not reach the division.
        file_->WriteFrame(reinterpret_cast<const uint8_t*>(dib.constData() + prefix),
                          bitmap.Height() > 0 ? int(rowBytes / bitmap.Height()) : 0, palette);
    } catch (const MediaError& error) {
        throw Exception(CodeText("Failed to add Frame. Err: ", error.Code()));
    }
    ++framesAdded_;
    // Reports at frames 20, 40, 60 and so on, not at each one.
    if (OnProgress && framesAdded_ % 20 == 0)
        OnProgress(this, framesAdded_, abortRequested_);
}

// The order is fixed: video stream, then sound stream, then Start. The first frame's size and
// depth become those of the whole stream.
void TAviWriter_2::SetupCompressedStream(const TBitmap& firstFrame, bool withSound)
{
    VideoSettings settings;
    settings.compressor = compressor_;
    settings.width = firstFrame.Width();
    settings.height = firstFrame.Height();
    settings.bitsPerPixel = BitsPerPixel(firstFrame.PixelFormat());
    settings.frameTime = frameTime_;
    settings.quality = quality_;
    // Asks for a key frame about every 1000 units of time: a frame time of 40 gives 25 frames, and
    // 33 gives 30.
    settings.keyInterval = int(std::nearbyint(1000.0 / frameTime_));
    try {
        file_->CreateVideoStream(settings);
    } catch (const MediaError&) {
        throw Exception(QStringLiteral("Failed to create compressed stream"));
    }
    if (withSound)
        PrepareSound();
    try {
        file_->Start();
    } catch (const MediaError&) {
        throw Exception(QStringLiteral("Failed to set AVI stream format"));
    }
    streamReady_ = true;
}

void TAviWriter_2::AddWaveFile(const QString& name)
{
    if (LowerExtension(name) != QLatin1String(".wav"))
        throw Exception(WavExtensionText());
    wavList_ << name;
}

// Trouble with the sound does not stop the pictures: it is kept as text in soundError_, and
// WriteAudioTracks throws it once the frames are done. Only the first file in the list is used.
void TAviWriter_2::PrepareSound()
{
    try {
        if (wavList_.empty() && !wavFileName_.isEmpty())
            AddWaveFile(wavFileName_);
        if (wavList_.empty())
            return;
        auto sound = std::make_unique<WavSound>(ReadWavFile(ToNativePath(wavList_.front())));
        file_->CreateSoundStream(*sound);
        // Set only once the sound stream exists, so WriteAudioTracks can take a filled sound_ as
        // leave to write.
        sound_ = std::move(sound);
    } catch (const Exception& error) {
        soundError_ = error.Message();
    } catch (const WavError& error) {
        static const char* const texts[]
            = {"FileOpen failed. Err: $", "GetStream failed. Err: $", "ReadFormat failed. Err: $"};
        // The failed step picks the text, so WhichStep must stay within 0 to 2, in the order of
        // this table.
        soundError_ = CodeText(texts[error.WhichStep()], error.Code());
    } catch (const MediaError& error) {
        soundError_ = CodeText("CreateStream failed. Err: $", error.Code());
    }
}

void TAviWriter_2::WriteAudioTracks()
{
    if (!soundError_.isEmpty())
        throw EAssertionFailed(soundError_);
    if (!sound_)
        return;
    try {
        file_->WriteSound(ToNativePath(wavList_.front()), *sound_);
    } catch (const SoundReadError& error) {
        throw EAssertionFailed(CodeText("StreamRead failed. Err: $", error.Code()));
    } catch (const MediaError& error) {
        throw EAssertionFailed(CodeText("StreamWrite failed. Err: $", error.Code()));
    }
}

// FinalizeVideo on the compressed route needs this call first, or it closes the file and throws.
// AddFrame throws there afterwards, as the writer no longer counts as initialized.
void TAviWriter_2::FinishFrames()
{
    finished_ = true;
    initialized_ = false;
}

void TAviWriter_2::ReleaseFile()
{
    if (file_ && !streamReady_) {
        // No frame came: a blank frame sets the stream up, so that the file is a valid clip without frames.
        try {
            SetupCompressedStream(TBitmap(width_, height_, pixelFormat_), false);
        } catch (const Exception&) {
            // The file cannot hold a stream of this size; AviFile removes it.
        }
    }
    // The sound list lasts for one clip; wavFileName_ stays and is put in the list again for the
    // next.
    wavList_.clear();
    sound_.reset();
    soundError_.clear();
    streamReady_ = false;
    // The file is moved into a temporary first, so file_ is already empty and the object is freed
    // even when Finish throws.
    if (file_)
        std::unique_ptr<AviFile>(std::move(file_))->Finish();
}

bool TAviWriter_2::FinalizeVideo()
{
    if (rawRoute_) {
        rawRoute_ = false;
        finished_ = false;
        initialized_ = false;
        // Close stands first so that the file is closed even after a frame has failed.
        return raw_.Close(false) && rawOk_;
    }
    const bool wasFinished = finished_;
    // An aborted or unfinished clip is closed without its sound. If it was finished and then
    // aborted, the result is true; if FinishFrames was never called, the complaint about that is
    // thrown and hides an error from closing.
    if (abortRequested_ || !finished_) {
        try {
            ReleaseFile();
        } catch (const MediaError& error) {
            if (wasFinished)
                throw Exception(CodeText("Failed to complete AVI video file. Err: $", error.Code()));
        }
        initialized_ = false;
        finished_ = false;
        if (!wasFinished)
            throw Exception(QStringLiteral("Video must be finalized"));
        return true;
    }
    // A sound failure is held back until the file is closed, so that the pictures are still saved
    // as a complete clip. If closing fails too, that error is thrown instead.
    QString soundFailure;
    try {
        WriteAudioTracks();
    } catch (const EAssertionFailed& error) {
        soundFailure = error.Message();
    }
    finished_ = false;
    try {
        ReleaseFile();
    } catch (const MediaError& error) {
        throw Exception(CodeText("Failed to complete AVI video file. Err: $", error.Code()));
    }
    if (!soundFailure.isEmpty())
        throw EAssertionFailed(soundFailure);
    return true;
}
