/*
 * Makes a short clip with ffmpeg, shows its folder in the main window and creates the three
 * capture windows on that window. A test calls ShowClip or ShowDevices first, because the windows
 * and their commands exist after that call and not before. RunGrabber then opens the grabber by
 * its command, and SnapAt, called inside the script, moves the scripted clock and takes a picture.
 */
#include "CaptureFixture.h"

#include "acquire/capture/CaptureCommands.h"
#include "platform/media/DSTrackBar.h"
#include "tests/support/ClipOracle.h"
#include "tests/support/Tools.h"

void CaptureFixture::TearDown()
{
    // The windows were constructed with *form, so they go before the base class tears down.
    film.reset();
    images.reset();
    grabber.reset();
    EditingFixture::TearDown();
}

void CaptureFixture::WriteClip(const QString& size, const QString& name)
{
    MakeFolder(QStringLiteral("C:\\photos"));
    clipPath = Native(QStringLiteral("C:\\photos\\") + name);
    RunTool(QStringLiteral("ffmpeg"),
            {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=25", "-t", "2", "-c:v", "mpeg4",
             "-g", "10", "-q:v", "4", clipPath});
    frameMd5s = FrameMd5s(clipPath);
}

void CaptureFixture::ShowClip(const QString& size, const QString& name)
{
    WriteClip(size, name);
    ShowFolder(QStringLiteral("C:\\photos"));
    Select({name});
    grabber = std::make_unique<TSimpleGrabberForm>(*form);
    images = std::make_unique<TVideoCapAsImagesForm>(*form);
    film = std::make_unique<TVideoCapAsFilmForm>(*form);
    AttachCaptureCommands(*form, {*grabber, *images, *film});
}

void CaptureFixture::ShowDevices(const QByteArray& devices)
{
    // Set before the windows exist, so they cannot have looked at another device list.
    capture.emplace("PIXVALE_CAPTURE", devices);
    ShowClip(QStringLiteral("64x48"));
}

void CaptureFixture::RunGrabber(const std::function<void(TSimpleGrabberForm&)>& script)
{
    dialogs->OnFormOf<TSimpleGrabberForm>(script);
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton68Click")));
}

void CaptureFixture::SnapAt(TSimpleGrabberForm& f, int64_t position)
{
    if (f.FilterGraph1.State() != GraphState::Playing)
        f.btPlayClick();
    // Advances by the distance from the graph's present position, so positions have to rise from
    // call to call.
    clock->Advance(position - f.FilterGraph1.Position());
    f.TrackBar->Step();
    f.btSnapClick();
}

QString PixelsMd5(const TBitmap& bitmap) { return Md5Text(PackedRows(bitmap)); }
