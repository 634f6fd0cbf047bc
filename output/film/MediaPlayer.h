#pragma once
// TMediaPlayer: the play, pause and stop buttons of a sound file. Opening
// reads the file's length from its WAV chunks; the sound itself is played by
// Qt Multimedia (PlaybackLibrary.h), set up when play is first pressed.

#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>

class Playback;
class QToolButton;

class TMediaPlayer : public QWidget {
    Q_OBJECT
public:
    explicit TMediaPlayer(QWidget* parent = nullptr);
    ~TMediaPlayer() override;

    // A drive path.
    QString FileName;

    // Opens FileName; raises Exception naming the file when it is no readable WAV file.
    void Open();
    // Stops and forgets the file.
    void Close();
    // The open file's length in milliseconds.
    int64_t Length() const { return length_; }

    void Play();
    void Pause();
    void Stop();
    // What the buttons show: playing, paused or stopped.
    bool IsPlaying() const;

    QToolButton* PlayButton;
    QToolButton* PauseButton;
    QToolButton* StopButton;

private:
    void ShowState();

    bool open_ = false;
    int64_t length_ = 0;
    std::unique_ptr<Playback> player_;
};
