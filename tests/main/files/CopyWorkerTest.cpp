// The copies' worker: a copy runs on a thread of its own while the calling
// thread runs its messages, and gives back its result or its error.
#include "main/files/CopyWorker.h"

#include <QTimer>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace {

TEST(CopyWorkerTest, ACopyThatWaitsForTheCallersTimerEndsOnAThreadOfItsOwn)
{
    CopyWorker worker;
    // The timer fires only while the calling thread runs its messages: the
    // copy ends before its time runs out only when they run during the copy.
    std::atomic<bool> fired{false};
    QTimer::singleShot(20, [&] { fired = true; });
    const std::thread::id caller = std::this_thread::get_id();
    std::thread::id copier;
    for (int round = 0; round < 2; ++round) {
        const bool sawTimer = worker.Run([&] {
            copier = std::this_thread::get_id();
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!fired && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return bool(fired);
        });
        EXPECT_TRUE(sawTimer);
        EXPECT_NE(copier, caller);
    }
}

TEST(CopyWorkerTest, AnErrorOfTheCopyIsRaisedToTheCallerAndTheWorkerGoesOn)
{
    CopyWorker worker;
    try {
        worker.Run([]() -> int { throw std::runtime_error("the disk is gone"); });
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "the disk is gone");
    }
    EXPECT_EQ(worker.Run([] { return 7; }), 7);
}

}  // namespace
