// Qt Multimedia, built as the module "pixvale_playback.so"
// (platform/media/PlaybackLibrary.h): the entry, players and video surfaces.

#include "platform/media/PlaybackLibrary.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QVideoWidget>

namespace {

class QtPlayback final : public Playback {
public:
    // A QMediaPlayer without an audio output plays silently. The player does not own the output;
    // both are members here.
    QtPlayback() { player_.setAudioOutput(&output_); }

    void SetVideoOutput(QWidget* surface) override { player_.setVideoOutput(surface); }
    void SetSource(const QUrl& source) override { player_.setSource(source); }
    void Play() override { player_.play(); }
    void Pause() override { player_.pause(); }
    void Stop() override { player_.stop(); }
    void SetVolume(float gain) override { output_.setVolume(gain); }
    int64_t Position() const override { return player_.position(); }
    int64_t Duration() const override { return player_.duration(); }
    void SetPosition(int64_t milliseconds) override { player_.setPosition(milliseconds); }
    bool Playing() const override { return player_.playbackState() == QMediaPlayer::PlayingState; }
    bool Stopped() const override { return player_.playbackState() == QMediaPlayer::StoppedState; }
    // The end shows in the media status; the playback state alone cannot tell it from a Stop.
    bool AtEnd() const override { return player_.mediaStatus() == QMediaPlayer::EndOfMedia; }
    void OnStateChanged(std::function<void(bool stopped)> changed) override
    {
        // Each call adds a listener and replaces none. The listener hears false for playing and
        // for paused alike. The connection ends with the player.
        QObject::connect(&player_, &QMediaPlayer::playbackStateChanged, &player_,
                         [changed = std::move(changed)](QMediaPlayer::PlaybackState state) {
                             changed(state == QMediaPlayer::StoppedState);
                         });
    }

private:
    // The output outlives the player that plays into it.
    QAudioOutput output_;
    QMediaPlayer player_;
};

class QtPlaybackLibrary final : public PlaybackLibrary {
public:
    std::unique_ptr<Playback> MakePlayback() override { return std::make_unique<QtPlayback>(); }
    // The parent owns the surface; without a parent the caller must delete it.
    QWidget* MakeVideoSurface(QWidget* parent) override { return new QVideoWidget(parent); }
};

}  // namespace

// C linkage keeps the symbol's name plain, so that it can be looked up by that name in the loaded
// module.
extern "C" Q_DECL_EXPORT PlaybackLibrary* PixvalePlaybackLibrary()
{
    // Made on the first call and shared by all later ones; the caller must not delete it.
    static QtPlaybackLibrary library;
    return &library;
}
