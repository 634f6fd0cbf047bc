#pragma once
// The main window showing C:\photos with a clip made by ffmpeg, the frames
// grabber and the capture windows with their commands attached, and a
// scripted media clock.

#include "tests/editing/window/EditingFixture.h"

#include "acquire/capture/SimpleGrabber.h"
#include "acquire/capture/VideoCapAsFilm.h"
#include "acquire/capture/VideoCapAsImages.h"
#include "platform/media/MediaClock.h"
#include "tests/support/Environment.h"

#include <memory>
#include <optional>

class CaptureFixture : public EditingFixture {
protected:
    void TearDown() override;

    // Writes an MPEG-4 clip of 2 seconds, 25 frames a second (ffmpeg's
    // testsrc2 of the size, "WxH") into C:\photos; clipPath and frameMd5s
    // then tell it.
    void WriteClip(const QString& size, const QString& name);
    // Writes a clip, shows the folder with the clip focused, makes the capture
    // windows and attaches their commands, as the program does.
    void ShowClip(const QString& size, const QString& name = QStringLiteral("clip.avi"));
    // Sets the synthetic capture devices (PIXVALE_CAPTURE) and shows a small clip.
    void ShowDevices(const QByteArray& devices);
    // Runs the grabber command; script acts on the dialog.
    void RunGrabber(const std::function<void(TSimpleGrabberForm&)>& script);
    // In the dialog: plays from where the graph stands to position and takes a
    // manual snapshot there.
    void SnapAt(TSimpleGrabberForm& f, int64_t position);

    // The clip's native path and the MD5 of each of its frames as ffmpeg
    // converts them to bgr24.
    QString clipPath;
    QStringList frameMd5s;
    // The scripted clock; a test of real-time recording drops it.
    std::optional<ScriptedMediaClock> clock{std::in_place};
    std::unique_ptr<TSimpleGrabberForm> grabber;
    std::unique_ptr<TVideoCapAsImagesForm> images;
    std::unique_ptr<TVideoCapAsFilmForm> film;
    std::optional<ScopedEnv> capture;
};

// The MD5 of a bitmap's pixels as ffmpeg's framemd5 gives it for bgr24.
QString PixelsMd5(const TBitmap& bitmap);
