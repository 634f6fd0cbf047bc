/*
 * Plays a video file with its transport controls. The constructor builds the controls for one of
 * two looks and connects them to the graph; Open renders a file and starts the clock, whose ticks
 * move the seek bar and notice the end. Rewind and the end of the file leave the graph inactive,
 * which Play takes as the sign to ask the window, through OnReopen, to open the file again. Close
 * and the destructor stop the clock.
 */
#include "main/shared/VideoPane.h"

#include "platform/classes/Texts.h"
#include "platform/forms/Controls.h"
#include "platform/forms/StandardIcon.h"

#include <QBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QTime>
#include <QToolButton>

namespace {

// What differs between the windows: the names they give the pane's parts,
// the rewind button's icon and the volume law.
struct LookNames {
    const char* pane;
    const char* strip;
    const char* rewind;
    const char* duration;
    QStyle::StandardPixmap rewindIcon;
    VolumeLaw law;
};

LookNames NamesOf(VideoPane::Look look)
{
    if (look == VideoPane::Look::Preview)
        return {"Panel25", "Panel26", "SpeedButton2", "Label7", QStyle::SP_MediaSkipBackward, VolumeLaw::Decibel};
    return {"Panel5", "Panel6", "SpeedButton4", "Label3", QStyle::SP_MediaSeekBackward, VolumeLaw::Linear};
}

// The preview's strip: light, with dark texts.
void PaintLight(QWidget* widget)
{
    widget->setAutoFillBackground(true);
    QPalette strip = widget->palette();
    strip.setColor(QPalette::Window, QColor(0xe8, 0xec, 0xf2));
    strip.setColor(QPalette::WindowText, Qt::black);
    strip.setColor(QPalette::ButtonText, Qt::black);
    widget->setPalette(strip);
}

}  // namespace

VideoPane::VideoPane(Look look, QWidget* parent) : QWidget(parent), clock_(40, false)
{
    const LookNames names = NamesOf(look);
    const bool preview = look == Look::Preview;
    setObjectName(QString::fromLatin1(names.pane));
    setAutoFillBackground(true);
    graph_.setObjectName(QStringLiteral("FilterGraph1"));
    graph_.Law = names.law;
    window_ = Named(new TVideoWindow(this), "VideoWindow1");
    graph_.SetVideoWindow(window_);
    seekBar_ = Named(new QSlider(Qt::Horizontal, this), "TrackBar");
    // Empty until a tick finds a length; ClockTick then sets the range to it.
    seekBar_->setRange(0, 0);

    strip_ = Named(new QWidget(this), names.strip);
    auto* row = new QHBoxLayout(strip_);
    if (preview) {
        PaintLight(strip_);
        row->setContentsMargins(2, 2, 2, 2);
        row->setSpacing(1);
    } else {
        strip_->setFixedHeight(44);
        row->setContentsMargins(4, 2, 4, 2);
    }
    auto button = [&](const char* name, const char* hint, QStyle::StandardPixmap icon) {
        auto* made = Named(new QToolButton(strip_), name);
        made->setToolTip(QString::fromLatin1(hint));
        made->setIcon(StandardIcon(icon));
        if (preview) {
            made->setAutoRaise(true);
            made->setIconSize(QSize(18, 18));
        } else {
            made->setFocusPolicy(Qt::NoFocus);
        }
        return made;
    };
    play_ = button("btPlay", "Play", QStyle::SP_MediaPlay);
    pause_ = button("btPause", "Pause", QStyle::SP_MediaPause);
    stop_ = button("btStop", "Stop", QStyle::SP_MediaStop);
    rewind_ = button(names.rewind, "Rewind", names.rewindIcon);
    if (preview) {
        fullScreen_ = button("btFullScreen", "Full Screen", QStyle::SP_TitleBarMaxButton);
        fullScreen_->setCheckable(true);
    }
    soundLevel_ = Named(new QSlider(Qt::Horizontal, strip_), "SoundLevel");
    soundLevel_->setRange(0, 10000);
    // Set before valueChanged is connected, so building the pane does not touch the graph's
    // volume.
    soundLevel_->setValue(10000);
    soundLevel_->setToolTip(QStringLiteral("Sound Level"));
    duration_ = Named(new QLabel(strip_), names.duration);

    if (preview) {
        // The video window over the seek bar over the strip.
        soundLevel_->setMaximumWidth(70);
        for (QToolButton* each : {play_, pause_, stop_, rewind_, fullScreen_})
            row->addWidget(each);
        row->addWidget(soundLevel_);
        row->addWidget(duration_, 1);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(window_, 1);
        column->addWidget(seekBar_);
        column->addWidget(strip_);
    } else {
        // The viewer places the video window and the strip in the box.
        seekBar_->setFocusPolicy(Qt::NoFocus);
        soundLevel_->setFocusPolicy(Qt::NoFocus);
        for (QWidget* control :
             std::initializer_list<QWidget*>{play_, pause_, stop_, rewind_, seekBar_, soundLevel_, duration_})
            row->addWidget(control, control == seekBar_ ? 1 : 0);
    }

    // Play can open a file through OnReopen, so its errors go to the application's handler instead
    // of out into Qt's signal call.
    connect(play_, &QToolButton::clicked, this, [this] { Application->HandleExceptions([this] { Play(); }); });
    connect(pause_, &QToolButton::clicked, this, [this] { Pause(); });
    connect(stop_, &QToolButton::clicked, this, [this] { Stop(); });
    connect(rewind_, &QToolButton::clicked, this, [this] { Rewind(); });
    if (fullScreen_)
        connect(fullScreen_, &QToolButton::clicked, this, [this] { ToggleFullScreen(); });
    connect(soundLevel_, &QSlider::valueChanged, this, [this] { ApplySoundLevel(); });
    // sliderMoved comes from the user dragging the handle, not from setValue, so the clock moving
    // the bar does not seek the graph.
    connect(seekBar_, &QSlider::sliderMoved, this, [this](int position) { graph_.SetPosition(position); });
    clock_.OnTimer = [this] { ClockTick(); };
    hide();
}

// The clock is stopped first, before the controls and the graph its tick uses go away.
VideoPane::~VideoPane() { clock_.Enabled = false; }

void VideoPane::Open(const QString& path)
{
    // A graph still active with another file is made inactive first, then activated afresh,
    // emptied and given the new file. When rendering throws, the lines after it do not run, so the
    // clock is not started here.
    if (graph_.Active())
        graph_.SetActive(false);
    seekBar_->setValue(0);
    graph_.SetActive(true);
    graph_.ClearGraph();
    graph_.RenderFile(path);
    clock_.Enabled = true;
    window_->update();
    // Moving the slider runs ApplySoundLevel when the value changes, which hands the graph its own
    // volume back.
    soundLevel_->setValue(graph_.Volume());
}

void VideoPane::Close()
{
    clock_.Enabled = false;
    graph_.SetActive(false);
    graph_.ClearGraph();
}

void VideoPane::Play()
{
    if (!graph_.Active() && OnReopen)
        OnReopen();
    graph_.Play();
    clock_.Enabled = true;
}

void VideoPane::Pause() { graph_.Pause(); }

void VideoPane::Stop() { graph_.Stop(); }

void VideoPane::Rewind()
{
    graph_.Stop();
    if (graph_.Active())
        graph_.SetActive(false);
    seekBar_->setValue(0);
}

void VideoPane::ApplySoundLevel() { graph_.SetVolume(soundLevel_->value()); }

void VideoPane::ClockTick()
{
    // Rewind leaves the clock running; its ticks end here until Play has the file open again.
    if (!graph_.Active())
        return;
    const int64_t stop = graph_.Duration();
    const int64_t current = graph_.Position();
    // Times are in milliseconds: a length of 83000 reads as one minute and 23 seconds. A length of
    // 0 leaves the bar and the text alone.
    if (stop > 0) {
        seekBar_->setRange(0, int(stop));
        seekBar_->setValue(int(current));
        duration_->setText(TimeToStr(QTime(0, 0).addMSecs(int(stop))));
    }
    // The end is reported by the graph or seen from the position reaching the length; a length of
    // 0 does not count as reached, even at position 0.
    if (!graph_.AtEnd() && !(stop > 0 && current >= stop))
        return;
    graph_.Stop();
    graph_.SetActive(false);
    seekBar_->setValue(0);
    clock_.Enabled = false;
}

bool VideoPane::ToggleFullScreen()
{
    const bool full = !window_->isFullScreen();
    window_->SetFullScreen(full);
    // The mode can change without the button, so its check is set from the mode; setChecked sends
    // no clicked signal and cannot come back here.
    if (fullScreen_)
        fullScreen_->setChecked(full);
    if (OnFullScreen)
        OnFullScreen(full);
    return full;
}
