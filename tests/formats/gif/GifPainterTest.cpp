// The animation painter: timing, loops and disposal in the drawing call (with a
// clock of the test's own), and the painter thread's stopping, errors and
// drawing through the user-interface thread.
#include "GifTestSupport.h"

#include "formats/gif/GifPainter.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

const std::vector<Rgb> Palette{{255, 255, 255}, {255, 0, 0}, {0, 0, 255}, {0, 160, 0}, {250, 200, 0}};

// Time passes only when the painter sleeps.
class FakeClock : public TGIFPainterClock {
public:
    int64_t Now = 0;
    int64_t NowMs() override { return Now; }
    void Sleep(int ms) override { Now += ms; }
};

class SyncPainter : public ::testing::Test {
protected:
    void SetUp() override { SetGIFPainterClock(&clock); }
    void TearDown() override { SetGIFPainterClock(nullptr); }
    FakeClock clock;
};

// Plays the picture inside the drawing call; returns what each shown frame left
// on the composed bitmap.
struct Played {
    std::vector<int> frames;  // index of each frame shown, in order
    std::vector<int> waits;   // the wait before it, in ms
    std::vector<QImage> shots;
    int mostRendered = 0;  // frames holding a bitmap while one was shown, at most
    int loops = 0, starts = 0, ends = 0;
};

Played Play(TGIFImage& picture, uint16_t options)
{
    Played played;
    picture.FreeComposedBitmap();
    picture.DrawOptions = options;
    picture.OnAnimationStart = [&](void*) { ++played.starts; };
    picture.OnAnimationLoop = [&](void*) { ++played.loops; };
    picture.OnAnimationEnd = [&](void*) { ++played.ends; };
    picture.OnFrameShown = [&](void* sender) {
        auto* painter = static_cast<TGIFPainter*>(sender);
        played.frames.push_back(painter->ActiveFrame);
        played.waits.push_back(painter->FrameWait);
        played.shots.push_back(picture.ComposedBitmap()->ToQImage().convertToFormat(QImage::Format_RGB32));
        int rendered = 0;
        for (int i = 0; i < picture.FrameList.Count(); ++i)
            rendered += picture.Frame(i)->Bitmap ? 1 : 0;
        played.mostRendered = std::max(played.mostRendered, rendered);
    };
    TBitmap target(picture.Width(), picture.Height(), pf24bit);
    target.Canvas().StretchDraw(Rect(0, 0, picture.Width(), picture.Height()), picture);
    return played;
}

QByteArray RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return process.readAllStandardOutput();
}

QImage RgbImage(const QByteArray& bytes, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData()) + (y * width + x) * 3;
            image.setPixel(x, y, qRgb(p[0], p[1], p[2]));
        }
    return image;
}

// Pumps the synchronised calls until done() or about ten seconds have passed.
template <class Done>
bool PumpUntil(Done done)
{
    for (int i = 0; i < 2000 && !done(); ++i) {
        RunSynchronisedCalls();
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    return done();
}

}  // namespace

TEST_F(SyncPainter, DelaysMinimumAndSpeed)
{
    // Delays of 5, 1 and none: 5 x 12 ms, the minimum of 3 units, the default of 10.
    FrameSpec a = Solid(0, 0, 4, 4, 1), b = Solid(0, 0, 4, 4, 2), c = Solid(0, 0, 4, 4, 3);
    a.delay = 5;
    b.delay = 1;
    Loaded loaded = LoadGif(EncodeWithGiflib({4, 4, Palette, 0, {a, b, c, a}}));
    // The first frame waits the one unit of a painter without a thread.
    Played played = Play(*loaded.picture, goPlayAnimation);
    EXPECT_EQ(played.frames, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(played.waits, (std::vector<int>{12, 60, 36, 120}));
    EXPECT_EQ(clock.Now, 12 + 60 + 36 + 120);

    loaded.picture->SpeedPercent = 200;
    played = Play(*loaded.picture, goPlayAnimation);
    EXPECT_EQ(played.waits, (std::vector<int>{6, 30, 18, 60}));
    loaded.picture->SpeedPercent = 50;
    played = Play(*loaded.picture, goPlayAnimation);
    EXPECT_EQ(played.waits, (std::vector<int>{24, 120, 72, 240}));
}

TEST_F(SyncPainter, LoopCountGivesThatManyPasses)
{
    FrameSpec a = Solid(0, 0, 2, 2, 1), b = Solid(0, 0, 2, 2, 2), c = Solid(0, 0, 2, 2, 3);
    const uint16_t repeat = goPlayAnimation | goRepeatAnimation;
    struct Case {
        int loopCount;  // on frame 0, -1: none
        uint16_t options;
        int passes;
    };
    for (const Case& test : {Case{3, repeat, 3}, Case{1, repeat, 1}, Case{-1, repeat, 1},
                             Case{0, repeat, 1},  // endless only for a painter thread
                             Case{3, goPlayAnimation, 1}}) {
        SCOPED_TRACE(test.loopCount);
        a.loopCount = test.loopCount;
        Loaded loaded = LoadGif(EncodeWithGiflib({2, 2, Palette, 0, {a, b, c}}));
        const Played played = Play(*loaded.picture, test.options);
        EXPECT_EQ(played.frames.size(), size_t(3 * test.passes));
        EXPECT_EQ(played.loops, test.passes - 1);
        EXPECT_EQ(played.starts, 1);
        EXPECT_EQ(played.ends, 1);
    }

    // A looping extension on frame 1 makes the later passes start there.
    b.loopCount = 2;
    a.loopCount = -1;
    Loaded loaded = LoadGif(EncodeWithGiflib({2, 2, Palette, 0, {a, b, c}}));
    EXPECT_EQ(Play(*loaded.picture, repeat).frames, (std::vector<int>{0, 1, 2, 1, 2}));
}

TEST_F(SyncPainter, DisposalMatchesGifsicleFrameByFrame)
{
    // Background 4 (yellow); frames with disposal 2 (to background) and 3 (to
    // the previous picture) over a full first frame. Two passes: the second
    // draws every frame again from its indices, as the first kept none but
    // the one shown.
    FrameSpec base = Solid(0, 0, 12, 10, 1);
    base.loopCount = 2;
    for (int x = 0; x < 12; ++x)
        base.pixels[size_t(x)] = 3;
    FrameSpec cleared = Solid(2, 2, 5, 4, 2);
    cleared.disposal = 2;
    FrameSpec restored = Solid(6, 5, 4, 4, 3);
    restored.disposal = 3;
    FrameSpec after = Solid(1, 6, 3, 3, 2);
    after.disposal = 1;
    FrameSpec previousTwice = Solid(8, 1, 3, 3, 1);
    previousTwice.disposal = 3;
    FrameSpec last = Solid(5, 0, 2, 10, 3);
    const GifSpec spec{12, 10, Palette, 4, {base, cleared, restored, after, previousTwice, restored, last}};
    const QByteArray bytes = EncodeWithGiflib(spec);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("disposal.gif"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    Loaded loaded = LoadGif(bytes);
    const Played played = Play(*loaded.picture, goPlayAnimation | goRepeatAnimation);
    ASSERT_EQ(played.shots.size(), 2 * spec.frames.size());
    EXPECT_LE(played.mostRendered, 2) << "the frame shown and the next";
    for (size_t i = 0; i < spec.frames.size(); ++i) {
        SCOPED_TRACE(i);
        const QString rgb = dir.filePath(QStringLiteral("f%1.rgb").arg(i));
        const QString single = dir.filePath(QStringLiteral("f%1.gif").arg(i));
        QFile out(single);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(
            RunTool(QStringLiteral("gifsicle"), {QStringLiteral("--unoptimize"), path, QStringLiteral("#%1").arg(i)}));
        out.close();
        RunTool(QStringLiteral("gif2rgb"), {QStringLiteral("-1"), QStringLiteral("-o"), rgb, single});
        QFile in(rgb);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QImage expected = RgbImage(in.readAll(), 12, 10);
        EXPECT_EQ(played.shots[i], expected);
        EXPECT_EQ(played.shots[i + spec.frames.size()], expected) << "second pass";
    }
}

TEST_F(SyncPainter, TransparentFramesDrawnAgainFromTheirIndicesAreTheSame)
{
    // Transparent frames of each disposal over a full first frame, drawn with
    // transparency: each frame's mask is made again with its bitmap, so the
    // second pass shows what the first showed.
    FrameSpec base = Solid(0, 0, 10, 8, 1);
    base.loopCount = 2;
    const auto holed = [](int left, int top, uint8_t index, int disposal) {
        FrameSpec frame = Solid(left, top, 5, 4, index);
        for (size_t i = 0; i < frame.pixels.size(); i += 3)
            frame.pixels[i] = 0;
        frame.transparentIndex = 0;
        frame.disposal = disposal;
        return frame;
    };
    const GifSpec spec{10,
                       8,
                       Palette,
                       4,
                       {base, holed(1, 1, 2, 0), holed(4, 2, 3, 1), holed(2, 4, 4, 2), holed(5, 3, 2, 3),
                        holed(0, 0, 3, 3), holed(3, 1, 4, 1)}};
    Loaded loaded = LoadGif(EncodeWithGiflib(spec));
    const Played played = Play(*loaded.picture, goPlayAnimation | goRepeatAnimation | goDrawTransparent);
    const size_t frames = spec.frames.size();
    ASSERT_EQ(played.shots.size(), 2 * frames);
    EXPECT_LE(played.mostRendered, 2);
    EXPECT_EQ(played.shots[1].pixel(1, 1), qRgb(255, 0, 0)) << "a transparent pixel shows the frame below";
    EXPECT_EQ(played.shots[1].pixel(2, 1), qRgb(0, 0, 255));
    for (size_t i = 0; i < frames; ++i)
        EXPECT_EQ(played.shots[i + frames], played.shots[i]) << "frame " << i;
}

TEST_F(SyncPainter, ReservedDisposalDrawsAsNoDisposal)
{
    // Disposal 2 elsewhere makes the painter draw through its buffers.
    FrameSpec base = Solid(0, 0, 6, 6, 1);
    base.disposal = 2;
    FrameSpec odd = Solid(1, 1, 3, 3, 2);
    odd.disposal = 5;
    FrameSpec next = Solid(4, 4, 2, 2, 3);
    Loaded loaded = LoadGif(EncodeWithGiflib({6, 6, Palette, 0, {base, odd, next}}));
    const Played played = Play(*loaded.picture, goPlayAnimation);
    ASSERT_EQ(played.shots.size(), 3u);
    EXPECT_EQ(played.shots[1].pixel(2, 2), qRgb(0, 0, 255)) << "the frame is shown";
    EXPECT_EQ(played.shots[2].pixel(2, 2), qRgb(0, 0, 255)) << "and stays, as with no disposal";
    EXPECT_EQ(played.shots[2].pixel(4, 4), qRgb(0, 160, 0));
}

TEST(ThreadPainter, AnimatesIntoTheComposedBitmapAndEndsWithThePicture)
{
    FrameSpec a = Solid(0, 0, 8, 8, 1), b = Solid(0, 0, 8, 8, 2);
    a.delay = b.delay = 2;
    a.loopCount = 0;  // for ever, on a painter thread
    auto loaded = LoadGif(EncodeWithGiflib({8, 8, Palette, 0, {a, b}}));
    auto& picture = *loaded.picture;
    QPointer<QThread> thread;
    std::vector<QRgb> shown;
    int changes = 0;
    bool onUserThread = true;
    picture.OnChange = [&](void*) {
        ++changes;
        onUserThread = onUserThread && QThread::currentThread() == qApp->thread();
    };
    picture.OnFrameShown = [&](void* sender) {
        thread = static_cast<TGIFPainter*>(sender);
        onUserThread = onUserThread && QThread::currentThread() == qApp->thread();
        shown.push_back(picture.ComposedBitmap()->ToQImage().pixel(3, 3));
    };
    TBitmap target(8, 8);
    target.Canvas().StretchDraw(Rect(0, 0, 8, 8), picture);
    EXPECT_EQ(target.PixelColor(3, 3), clRed) << "the first frame is drawn at once";
    ASSERT_TRUE(PumpUntil([&] { return shown.size() >= 5; }));
    EXPECT_TRUE(onUserThread) << "frames and events reach the user-interface thread";
    EXPECT_GE(changes, 5);
    EXPECT_EQ(shown[0], qRgb(255, 0, 0));
    EXPECT_EQ(shown[1], qRgb(0, 0, 255));
    EXPECT_EQ(shown[2], qRgb(255, 0, 0));
    ASSERT_FALSE(thread.isNull());
    EXPECT_TRUE(thread->isRunning());
    // Drawing again copies the composed bitmap; no second painter.
    target.Canvas().StretchDraw(Rect(0, 0, 8, 8), picture);
    EXPECT_EQ(picture.Painters.size(), 1u);

    loaded.picture.reset();
    EXPECT_TRUE(thread.isNull()) << "the painter thread ended and was freed";
}

TEST(ThreadPainter, PausedPainterEndsAtOnceOnReloadAndDestroy)
{
    const QByteArray bytes = EncodeWithGiflib({4, 4, Palette, 0, {Solid(0, 0, 4, 4, 1), Solid(0, 0, 4, 4, 2)}});
    auto loaded = LoadGif(bytes);
    loaded.picture->SpeedPercent = 0;  // waits without limit before the second frame
    QPointer<QThread> thread;
    loaded.picture->OnFrameShow = [&](void* sender) { thread = static_cast<TGIFPainter*>(sender); };
    TBitmap target(4, 4);
    target.Canvas().StretchDraw(Rect(0, 0, 4, 4), *loaded.picture);
    ASSERT_TRUE(PumpUntil([&] { return !thread.isNull(); }));
    QThread::msleep(20);
    TMemoryStream stream(bytes);
    loaded.picture->LoadFromStream(stream);
    EXPECT_TRUE(thread.isNull()) << "reloading ends the painter";
    EXPECT_TRUE(loaded.picture->Painters.empty());
    EXPECT_EQ(loaded.picture->DrawPainter, nullptr);

    target.Canvas().StretchDraw(Rect(0, 0, 4, 4), *loaded.picture);
    ASSERT_TRUE(PumpUntil([&] { return !thread.isNull(); }));
    loaded.picture.reset();
    EXPECT_TRUE(thread.isNull()) << "destroying ends the painter";
}

TEST(ThreadPainter, ErrorReachesTheWarningHandlerAndStopsTheAnimation)
{
    // No colour table anywhere: rendering a frame fails on the painter thread.
    auto loaded = LoadGif(
        WithoutGlobalTable(EncodeWithGiflib({4, 4, Palette, 0, {Solid(0, 0, 4, 4, 1), Solid(0, 0, 4, 4, 0)}})));
    TGIFImage& picture = *loaded.picture;
    QStringList warnings;
    bool onUserThread = false;
    picture.WarningHandler = [&](const void*, int, const QString& message) {
        warnings.append(message);
        onUserThread = QThread::currentThread() == qApp->thread();
    };
    TBitmap target(4, 4);
    target.Canvas().StretchDraw(Rect(0, 0, 4, 4), picture);
    ASSERT_TRUE(PumpUntil([&] {
        std::lock_guard lock(picture.PaintersLock);
        return !warnings.isEmpty() && picture.Painters.empty();
    }));
    EXPECT_EQ(warnings, QStringList{"No global or local color table defined"});
    EXPECT_TRUE(onUserThread);
    EXPECT_EQ(picture.DrawPainter, nullptr);
}
