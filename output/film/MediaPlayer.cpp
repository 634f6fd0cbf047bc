/*
 * Puts three buttons over a playback object that is made late, and keeps their enabled state in
 * step with it. Open reads the file's length and marks the player open; the first Play makes the
 * playback object, which later calls share until Close drops it. ShowState derives the buttons
 * from open_ and player_, so a change to either has to be followed by a call to it.
 */
#include "output/film/MediaPlayer.h"

#include "platform/core/Paths.h"
#include "platform/core/SysUtils.h"
#include "platform/forms/Forms.h"
#include "platform/forms/StandardIcon.h"
#include "platform/media/PlaybackLibrary.h"
#include "platform/media/WavFile.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>
#include <QUrl>

namespace {

QToolButton* PlayerButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon, const QString& tip)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(StandardIcon(icon));
    button->setToolTip(tip);
    return button;
}

}  // namespace

TMediaPlayer::TMediaPlayer(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PlayButton = PlayerButton(this, "PlayButton", QStyle::SP_MediaPlay, QStringLiteral("Play"));
    PauseButton = PlayerButton(this, "PauseButton", QStyle::SP_MediaPause, QStringLiteral("Pause"));
    StopButton = PlayerButton(this, "StopButton", QStyle::SP_MediaStop, QStringLiteral("Stop"));
    for (QToolButton* button : {PlayButton, PauseButton, StopButton}) {
        layout->addWidget(button);
        button->setEnabled(false);
    }
    // Without its module the player cannot play: the click says why instead.
    connect(PlayButton, &QToolButton::clicked, this, [this] { Application->HandleExceptions([this] { Play(); }); });
    connect(PauseButton, &QToolButton::clicked, this, &TMediaPlayer::Pause);
    connect(StopButton, &QToolButton::clicked, this, &TMediaPlayer::Stop);
}

// Defined here because the header only forward-declares Playback, and unique_ptr needs the
// complete type to delete it.
TMediaPlayer::~TMediaPlayer() = default;

void TMediaPlayer::Open()
{
    // Closing first means a failed read leaves the player closed, with length 0 and its buttons
    // disabled, and not still holding the previous file.
    Close();
    try {
        length_ = ReadWavFile(ToNativePath(FileName)).LengthMs();
    } catch (const WavError&) {
        throw Exception(QStringLiteral("Cannot open the sound file '") + FileName + QLatin1Char('\''));
    }
    open_ = true;
    ShowState();
}

void TMediaPlayer::Close()
{
    if (player_)
        player_->Stop();
    player_.reset();
    open_ = false;
    length_ = 0;
    ShowState();
}

void TMediaPlayer::Play()
{
    if (!open_)
        return;
    if (!player_) {
        player_ = Players().MakePlayback();
        // FileName is read a second time here, so it must still name the file that Open measured.
        player_->SetSource(QUrl::fromLocalFile(ToNativePath(FileName)));
        player_->OnStateChanged([this](bool) { ShowState(); });
    }
    player_->Play();
    ShowState();
}

void TMediaPlayer::Pause()
{
    if (player_)
        player_->Pause();
    ShowState();
}

void TMediaPlayer::Stop()
{
    if (player_)
        player_->Stop();
    ShowState();
}

bool TMediaPlayer::IsPlaying() const { return player_ && player_->Playing(); }

void TMediaPlayer::ShowState()
{
    const bool playing = IsPlaying();
    PlayButton->setEnabled(open_ && !playing);
    PauseButton->setEnabled(open_ && playing);
    // A paused player is neither playing nor stopped, so Play and Stop are enabled then and Pause
    // is not.
    StopButton->setEnabled(open_ && player_ && !player_->Stopped());
}
