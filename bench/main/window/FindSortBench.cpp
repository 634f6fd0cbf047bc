// "Find Image Files" over a disk of 10,000 folders that each hold one picture:
// the search (which ends with its own sort by path) beside the sorts a user
// makes next by clicking "Directories:" twice, descending then ascending. The
// counters "descending_vs_search" and "ascending_vs_search" are each sort's
// time over the search's in the same iteration. The folders are made once
// under /tmp and reused. The argument is the number of folders; the run over
// 100 only shows that the road still runs.

#include "bench/main/window/BenchDrives.h"
#include "main/find/FindForm.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

namespace {

const QString Root = QStringLiteral("/tmp/pixvale-bench-findsort");

// The root of a disk of count folders.
QString RootOf(int count) { return Root + QStringLiteral("/%1").arg(count); }

// One small file named as a JPEG in each folder: the search counts files by name.
bool MakeFolders(int count)
{
    for (int i = 0; i < count; ++i) {
        const QString folder = RootOf(count) + QStringLiteral("/c/f%1").arg(i, 5, 10, QLatin1Char('0'));
        const QString file = folder + QStringLiteral("/p.jpg");
        if (QFile::exists(file))
            continue;
        QFile out(file);
        if (!QDir().mkpath(folder) || !out.open(QIODevice::WriteOnly) || out.write("jpeg") != 4)
            return false;
    }
    return true;
}

double Seconds(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e9; }

void BM_FindThenSortBothWays(benchmark::State& state)
{
    const int folderCount = int(state.range(0));
    const BenchDrives drives(RootOf(folderCount));
    if (!MakeFolders(folderCount)) {
        state.SkipWithError("could not make the folders under /tmp");
        return;
    }
    TFindForm form;
    form.FormShow();
    form.ShellComboBox1->setCurrentIndex(form.ShellComboBox1->findData(QStringLiteral("C:\\")));
    double search = 0, descending = 0, ascending = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        form.BitBtn1Click();
        search += Seconds(timer);
        timer.restart();
        form.ListView1ColumnClick(0);
        descending += Seconds(timer);
        timer.restart();
        form.ListView1ColumnClick(0);
        ascending += Seconds(timer);
        if (form.ListView1->topLevelItemCount() != folderCount) {
            state.SkipWithError("the search did not find every folder");
            return;
        }
    }
    state.counters["descending_vs_search"] = descending / search;
    state.counters["ascending_vs_search"] = ascending / search;
}

}  // namespace

BENCHMARK(BM_FindThenSortBothWays)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FindThenSortBothWays)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);
