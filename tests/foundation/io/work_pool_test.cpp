// The shared workers: every task runs once, groups of several owners and
// groups started inside tasks all finish, and a limit of no workers keeps
// the work on the caller.
#include "foundation/io/work_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Restores the pool's limit after a test has changed it.
class WorkPool : public ::testing::Test {
protected:
    void TearDown() override { SetWorkerLimit(m_limit); }

private:
    int m_limit = WorkerLimit();
};

TEST_F(WorkPool, RunPartsRunsEveryPartOnceForAnyLimit) {
    for (const int workers : {0, 1, 3, 7}) {
        SetWorkerLimit(workers);
        for (const int count : {0, 1, 2, 5, 64}) {
            std::vector<std::atomic<int>> runs(size_t(count) + 1);
            RunParts(count, [&](int i) { runs[size_t(i)].fetch_add(1); });
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(runs[size_t(i)].load(), 1)
                    << "part " << i << " of " << count << ", " << workers << " workers";
            ASSERT_EQ(runs[size_t(count)].load(), 0);
        }
    }
}

TEST_F(WorkPool, NoWorkersRunsEveryTaskOnTheCaller) {
    SetWorkerLimit(0);
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> elsewhere{0};
    CWorkGroup group;
    for (int i = 0; i < 8; ++i)
        group.Start([&] { elsewhere += std::this_thread::get_id() != caller; });
    RunParts(8, [&](int) { elsewhere += std::this_thread::get_id() != caller; });
    group.Wait();
    EXPECT_EQ(elsewhere.load(), 0);
}

TEST_F(WorkPool, GroupsOfSeveralOwnersAndNestedGroupsAllFinish) {
    // Four owners at once, each of whose tasks starts a group of its own:
    // with one worker or none, every owner must run what no one took.
    for (const int workers : {0, 1, 7}) {
        SetWorkerLimit(workers);
        std::atomic<int> done{0};
        auto owner = [&] {
            for (int round = 0; round < 20; ++round) {
                CWorkGroup group;
                for (int t = 0; t < 3; ++t)
                    group.Start([&] { RunParts(4, [&](int) { done.fetch_add(1); }); });
                group.Wait();
            }
        };
        std::vector<std::thread> owners;
        for (int i = 0; i < 3; ++i)
            owners.emplace_back(owner);
        owner();
        for (std::thread& t : owners)
            t.join();
        EXPECT_EQ(done.load(), 4 * 20 * 3 * 4) << workers << " workers";
    }
}

TEST_F(WorkPool, WaitSeesWhatTheTasksWrote) {
    SetWorkerLimit(3);
    std::vector<int> values(64, 0);
    {
        CWorkGroup group;
        for (int i = 0; i < 64; ++i)
            group.Start([&values, i] {
                std::this_thread::yield();
                values[size_t(i)] = i * i;
            });
        group.Wait();
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(values[size_t(i)], i * i);
    }
    // A group left without Wait waits as it goes.
    std::atomic<int> finished{0};
    {
        CWorkGroup group;
        for (int i = 0; i < 16; ++i)
            group.Start([&] { finished.fetch_add(1); });
    }
    EXPECT_EQ(finished.load(), 16);
}

} // namespace
