// A 200-frame 1280 x 720 GIF (25 frames a second, every frame whole) playing
// for 20 s in the picture control as the preview pane shows it, beside the
// still picture (its first frame alone, a one-frame GIF) in the same control
// and beside a bare QMovie player of the same file; each in a process of its
// own (gif_play_child), one run. The files are made by Pillow once and kept
// under /tmp.
//
// Counters:
//   still_MB, play_MB, qmovie_MB  the resident peaks (VmHWM) of the three
//   above_still_MB                play_MB less still_MB
//   allowance_MB                  the frames' indices and four 32-bit frames:
//                                 the goal is above_still_MB within it
//   within_allowance              above_still_MB / allowance_MB (goal <= 1)
//   play_cores, qmovie_cores      processor time over the time shown
//   play_fps, qmovie_fps          frames shown a second
//   cores_at_25fps                processor time per frame shown x 25: the goal
//                                 is below 0.5 (the painter counts a delay unit
//                                 as 12 ms, so it shows this file at 20.8 a second)
#include "bench/Smoke.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

// The smoke run plays 20 frames of 320 x 180 for a second.
const QString Folder
    = SmokeOr(QStringLiteral("/tmp/pixvale-bench-gif-preview"), QStringLiteral("/tmp/pixvale-smoke-gif-preview"));
const double PlaySeconds = SmokeOr(20.0, 1.0);

// Frames of a colour picture moving eight pixels a frame, so that every
// pixel of every frame changes and each frame is stored whole; the first
// frame alone as the still picture.
const char* const MakeFiles = R"(
import sys
from PIL import Image, ImageChops
animation, still, w, h, count = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
red = Image.linear_gradient("L").resize((w, h))
green = Image.radial_gradient("L").resize((w, h))
blue = ImageChops.invert(red.rotate(90).resize((w, h)))
base = Image.merge("RGB", (red, green, blue)).quantize(256)
frames = [ImageChops.offset(base, 8 * n, 3 * n) for n in range(count)]
frames[0].save(animation, format="GIF", save_all=True, append_images=frames[1:], duration=40, loop=0, optimize=False)
frames[0].save(still)
)";

QString Animation() { return Folder + QStringLiteral("/animation.gif"); }
QString Still() { return Folder + QStringLiteral("/still.gif"); }

bool MadeFiles()
{
    if (QFile::exists(Animation()) && QFile::exists(Still()))
        return true;
    QDir().mkpath(Folder);
    const QString made = Animation() + QStringLiteral(".made");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromLatin1(MakeFiles), made, Still(),
                  SmokeOr(QStringLiteral("1280"), QStringLiteral("320")),
                  SmokeOr(QStringLiteral("720"), QStringLiteral("180")),
                  SmokeOr(QStringLiteral("200"), QStringLiteral("20"))});
    python.waitForFinished(-1);
    if (python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
        return false;
    return QFile::rename(made, Animation());
}

struct Figures {
    double peakMB = 0, cpu = 0, wall = 0, frames = 0, indicesMB = 0;
};

Figures RunChild(const QString& road, const QString& file, double seconds)
{
    QProcess child;
    child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/gif_play_child"),
                {road, file, QString::number(seconds)});
    if (!child.waitForFinished(int(seconds * 1000) + 120000) || child.exitCode() != 0)
        throw std::runtime_error("gif_play_child failed: " + child.readAllStandardError().toStdString());
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    const QRegularExpressionMatch m
        = QRegularExpression(
              QStringLiteral("peak_kb=(\\d+) cpu_s=([0-9.]+) wall_s=([0-9.]+) frames=(\\d+) indices_kb=(\\d+)"))
              .match(out);
    if (!m.hasMatch())
        throw std::runtime_error("gif_play_child said: " + out.toStdString());
    return {m.captured(1).toDouble() / 1024, m.captured(2).toDouble(), m.captured(3).toDouble(),
            m.captured(4).toDouble(), m.captured(5).toDouble() / 1024};
}

void PlayInPreviewBesideStillAndQMovie(benchmark::State& state)
{
    if (!MadeFiles()) {
        state.SkipWithError("Pillow (python3-pil) could not make the GIF files");
        return;
    }
    Figures still, play, movie;
    try {
        for (auto _ : state) {
            still = RunChild(QStringLiteral("still"), Still(), 2);
            play = RunChild(QStringLiteral("play"), Animation(), PlaySeconds);
            movie = RunChild(QStringLiteral("qmovie"), Animation(), PlaySeconds);
            state.SetIterationTime(play.wall);
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    const double frameMB = 1280.0 * 720 * 4 / (1 << 20);
    const double allowance = play.indicesMB + 4 * frameMB;
    state.counters["still_MB"] = still.peakMB;
    state.counters["play_MB"] = play.peakMB;
    state.counters["qmovie_MB"] = movie.peakMB;
    state.counters["above_still_MB"] = play.peakMB - still.peakMB;
    state.counters["allowance_MB"] = allowance;
    state.counters["within_allowance"] = (play.peakMB - still.peakMB) / allowance;
    state.counters["play_cores"] = play.cpu / play.wall;
    state.counters["qmovie_cores"] = movie.cpu / movie.wall;
    state.counters["play_fps"] = play.frames / play.wall;
    state.counters["qmovie_fps"] = movie.frames / movie.wall;
    state.counters["cores_at_25fps"] = play.frames > 0 ? play.cpu / play.frames * 25 : 0;
}

}  // namespace

BENCHMARK(PlayInPreviewBesideStillAndQMovie)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);
