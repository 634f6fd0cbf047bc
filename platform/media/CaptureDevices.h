#pragma once
// The capture devices of the machine: the video inputs of Video4Linux2 and the
// sound sources of PulseAudio (else the capture cards of ALSA), as libavdevice
// opens them. PIXVALE_CAPTURE replaces the scan with devices of its own, for
// machines without a camera:
//   PIXVALE_CAPTURE="Cam=lavfi:testsrc2=size=640x480:rate=25,format=bgr24;Tone=lavfi:sine;Clip=file:clips/c.avi"
// Each entry is name=lavfi:<filter graph> (libavdevice's lavfi input, paced in
// real time) or name=file:<native path> (a clip played at its own rate); an
// entry is a video input when it delivers pictures and a sound source when it
// delivers only sound.

#include <QString>
#include <QStringList>
#include <vector>

enum class CaptureKind { Video, Audio };

struct CaptureDevice {
    QString Name;    // the friendly name shown in the lists
    QString Format;  // the libavdevice input ("video4linux2", "pulse", "alsa", "lavfi"); empty: a file
    QString Url;     // what that input opens: a device node, a source, a filter graph, a path
};

// The devices of a kind in the order found. Raises Exception("The capture
// devices cannot be loaded: <reason>") when the module of FFmpeg and
// libavdevice cannot be loaded (platform/media/MediaLibrary.h).
std::vector<CaptureDevice> CaptureDevices(CaptureKind kind);

// The entries of a PIXVALE_CAPTURE text, in order, before their kind is known;
// malformed entries (no name, no "lavfi:" or "file:") are left out.
std::vector<CaptureDevice> SyntheticCaptureDevices(const QString& text);
