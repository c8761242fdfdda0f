// The file watcher: one announcement per change of a registered file's
// last-write time, to that file's receiver only.
#include "foundation/io/file_watcher.h"
#include "image_test_support.h"
#include "test_support.h"
#include "watch_receiver.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Drives the watcher shared by the whole process with real files in a temporary folder. A test
// makes a file, registers it with a recording receiver and changes its write time, nearly always
// to a fixed value. WaitFor then shows that an announcement came; Settle is used to show that none
// did, as it returns after a later change has come through. Folder, sentinel and counter are new
// for each test, but the watcher itself lives on between tests. The last two tests cover the path
// helpers and a watcher that was not enabled.
class FileWatcher : public testing::Test {
protected:
    void SetUp() override { EnableFileWatcher(); }

    // The default time lies below the times the tests set later, so setting one of those counts as
    // a change.
    std::string Make(const std::string& name, int64_t seconds = 1000) {
        const std::string path = m_folder.File(name);
        WriteFileBytes(path, {1, 2, 3});
        SetModificationTime(path, seconds);
        return path;
    }

    // Changes a sentinel file of the same folder and waits for it: the
    // watcher handles events in order, so whatever the earlier changes were
    // going to announce has been announced by then.
    void Settle() {
        // Registered on first use, so a test that does not settle has just its own watches. A
        // failed ASSERT in here leaves Settle but not the calling test.
        if (m_sentinel.empty()) {
            m_sentinel = Make("sentinel");
            ASSERT_NE(RegisterFileWatch(m_sentinel, m_sentinelReceiver), 0);
        }
        // Both the time and the awaited count grow with m_settles: the first call sets 5000 and
        // waits for one announcement, the second sets 5001 and waits for two. A repeated time
        // would be no change, and a fixed count would be met by an old announcement.
        SetModificationTime(m_sentinel, 5000 + m_settles);
        ASSERT_TRUE(m_sentinelReceiver->WaitFor(m_sentinel, size_t(++m_settles)));
    }

    CTempFolder m_folder;
    std::string m_sentinel;
    // Held here because the watcher keeps no owning reference to a receiver.
    std::shared_ptr<CRecordingReceiver> m_sentinelReceiver = std::make_shared<CRecordingReceiver>();
    int m_settles = 0;
};

TEST_F(FileWatcher, NewWriteTimeIsAnnouncedOnceToItsReceiverOnly) {
    auto receiver = std::make_shared<CRecordingReceiver>();
    const std::string watched = Make("a.png");
    const std::string other = Make("b.png");
    ASSERT_NE(RegisterFileWatch(watched, receiver), 0);

    // An unregistered neighbour in the same folder: its change must not reach the receiver of
    // a.png.
    SetModificationTime(other, 2000);
    Settle();
    EXPECT_TRUE(receiver->Paths().empty());

    WriteFileBytes(watched, {4, 5, 6, 7});
    ASSERT_TRUE(receiver->WaitFor(watched));
    // Gives a second announcement of the same write time to arrive before the list is compared
    // exactly.
    Settle();
    EXPECT_EQ(receiver->Paths(), std::vector<std::string>{watched});
}

TEST_F(FileWatcher, DeletionIsSilentAndRecreationIsAnnounced) {
    auto receiver = std::make_shared<CRecordingReceiver>();
    const std::string watched = Make("gone.png");
    ASSERT_NE(RegisterFileWatch(watched, receiver), 0);
    std::filesystem::remove(watched);
    Settle();
    EXPECT_TRUE(receiver->Paths().empty());
    // The path is not registered again, so this announcement shows that the watch outlived the
    // removal.
    Make("gone.png", 3000);
    EXPECT_TRUE(receiver->WaitFor(watched));
}

TEST_F(FileWatcher, SamePathRegistersOnce) {
    auto first = std::make_shared<CRecordingReceiver>();
    auto second = std::make_shared<CRecordingReceiver>();
    const std::string watched = Make("twice.png");
    const int id = RegisterFileWatch(watched, first);
    EXPECT_GT(id, 0);
    // Zero means refused, and a different receiver does not help: the path alone decides, and the
    // first receiver keeps the watch.
    EXPECT_EQ(RegisterFileWatch(watched, second), 0);
    SetModificationTime(watched, 4000);
    ASSERT_TRUE(first->WaitFor(watched));
    Settle();
    EXPECT_TRUE(second->Paths().empty());
}

TEST_F(FileWatcher, RefusesMissingFilesAndGoneReceivers) {
    auto receiver = std::make_shared<CRecordingReceiver>();
    EXPECT_EQ(RegisterFileWatch(m_folder.File("none.png"), receiver), 0);
    // The file exists here, so the empty receiver is the one reason left for the refusal.
    EXPECT_EQ(RegisterFileWatch(Make("nobody.png"), std::weak_ptr<IFileWatchReceiver>()), 0);
}

TEST_F(FileWatcher, TwoFilesOfOneFolderNotifyTheirOwnReceivers) {
    auto receiverA = std::make_shared<CRecordingReceiver>();
    auto receiverB = std::make_shared<CRecordingReceiver>();
    const std::string a = Make("a.tga"), b = Make("b.tga");
    ASSERT_NE(RegisterFileWatch(a, receiverA), 0);
    ASSERT_NE(RegisterFileWatch(b, receiverB), 0);
    SetModificationTime(b, 2500);
    ASSERT_TRUE(receiverB->WaitFor(b));
    Settle();
    EXPECT_TRUE(receiverA->Paths().empty());
    EXPECT_EQ(receiverB->Paths(), std::vector<std::string>{b});
}

TEST_F(FileWatcher, FolderPathIsAnnouncedOnEveryChangeInIt) {
    auto receiver = std::make_shared<CRecordingReceiver>();
    // The closing slash is what marks a path as a folder. The receiver is told the folder as
    // registered, not the file that changed in it.
    const std::string folder = m_folder.Path() + "/";
    ASSERT_NE(RegisterFileWatch(folder, receiver), 0);
    Make("new.png");
    EXPECT_TRUE(receiver->WaitFor(folder));
}

TEST_F(FileWatcher, DestroyedReceiverIsSkipped) {
    auto receiver = std::make_shared<CRecordingReceiver>();
    std::weak_ptr<CRecordingReceiver> weak = receiver;
    const std::string watched = Make("orphan.png");
    ASSERT_NE(RegisterFileWatch(watched, receiver), 0);
    // Drops the test's own reference. That weak has expired by the end shows that the watcher did
    // not keep the receiver alive, and Settle shows that it still serves others afterwards.
    receiver.reset();
    SetModificationTime(watched, 6000);
    Settle();
    EXPECT_TRUE(weak.expired());
}

// A receiver that registers another file while it is being told.
class CChainingReceiver : public CRecordingReceiver {
public:
    std::string next;
    std::weak_ptr<IFileWatchReceiver> self;
    // Stays -1 until the first announcement, then holds the result of registering: 0 if refused,
    // otherwise the id.
    int registered = -1;
    void OnFileWatchNotify(std::string path) override {
        // Registering comes before recording, so registered is already set when the test's WaitFor
        // returns.
        if (registered < 0)
            registered = RegisterFileWatch(next, self);
        CRecordingReceiver::OnFileWatchNotify(std::move(path));
    }
};

TEST_F(FileWatcher, ReceiverMayRegisterWhileBeingTold) {
    auto receiver = std::make_shared<CChainingReceiver>();
    // A weak reference, since a receiver owning itself would not be destroyed.
    receiver->self = receiver;
    const std::string first = Make("first.png");
    receiver->next = Make("second.png");
    ASSERT_NE(RegisterFileWatch(first, receiver), 0);
    SetModificationTime(first, 7000);
    ASSERT_TRUE(receiver->WaitFor(first));
    EXPECT_GT(receiver->registered, 0);
    SetModificationTime(receiver->next, 7001);
    EXPECT_TRUE(receiver->WaitFor(receiver->next));
}

TEST_F(FileWatcher, StopDropsEveryWatchButKeepsPathsRefused) {
    auto receiver = std::make_shared<CRecordingReceiver>();
    const std::string before = Make("before.png");
    ASSERT_NE(RegisterFileWatch(before, receiver), 0);
    StopFileWatcher();
    SetModificationTime(before, 8000);
    EXPECT_EQ(RegisterFileWatch(before, receiver), 0);
    // A new registration starts the thread again; the old watch is gone.
    const std::string after = Make("after.png");
    ASSERT_NE(RegisterFileWatch(after, receiver), 0);
    SetModificationTime(after, 8001);
    ASSERT_TRUE(receiver->WaitFor(after));
    // The first Settle of this test must come after the stop: a sentinel registered earlier would
    // have lost its watch, and the wait would fail.
    Settle();
    EXPECT_EQ(receiver->Paths(), std::vector<std::string>{after});
}

TEST(FilePaths, DirectoryOfAPathAndDirectoryPaths) {
    // The directory keeps its closing slash, so it can be joined to a name directly; a bare name
    // has an empty one.
    const struct {
        const char* path;
        const char* directory;
        bool isDirectory;
    } cases[] = {{"/a/b/c.png", "/a/b/", false},
                 {"c.png", "", false},
                 {"/a/b/", "/a/b/", true},
                 {"/c.png", "/", false},
                 {"", "", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(GetDirectoryOfPath(c.path), c.directory) << c.path;
        EXPECT_EQ(IsDirectoryPath(c.path), c.isDirectory) << c.path;
    }
    uint64_t time = 0;
    EXPECT_FALSE(GetLastWriteTime("/no/such/file", time));
    CTempFolder folder;
    WriteFileBytes(folder.File("t"), {1});
    SetModificationTime(folder.File("t"), 1234, 5678);
    ASSERT_TRUE(GetLastWriteTime(folder.File("t"), time));
    // Seconds and nanoseconds in one number: 1234 * 1000000000 + 5678.
    EXPECT_EQ(time, 1234000005678u);
}

// Runs in a process of its own (see CMakeLists.txt).
TEST(WatcherDisabledFileWatcher, RegistersNothing) {
    if (IsFileWatcherEnabled())
        GTEST_SKIP() << "the file watcher was enabled earlier in this process";
    CTempFolder folder;
    WriteFileBytes(folder.File("x.png"), {1});
    auto receiver = std::make_shared<CRecordingReceiver>();
    // File and receiver are both valid, so the refusal can come from the disabled watcher alone.
    EXPECT_EQ(RegisterFileWatch(folder.File("x.png"), receiver), 0);
}

} // namespace
