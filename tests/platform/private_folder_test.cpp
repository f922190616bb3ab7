#include "platform/child_process.h"
#include "platform/private_folder.h"
#include "platform/system_temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace
{
    namespace fs = std::filesystem;
    using corvane::platform::private_folder;

    // Each folder is new, this user's alone, and goes with what it holds when it is dropped; a
    // moved folder goes only with its last owner.
    TEST(PrivateFolder, IsNewPrivateAndGoesWithItsLastOwner)
    {
        std::optional<private_folder> first = private_folder::Make("corvane_private_test_");
        std::optional<private_folder> second = private_folder::Make("corvane_private_test_");
        ASSERT_TRUE(first && second);
        EXPECT_NE(first->Path(), second->Path());
        struct stat status{};
        ASSERT_EQ(::stat(first->Path().c_str(), &status), 0);
        EXPECT_TRUE(S_ISDIR(status.st_mode));
        EXPECT_EQ(status.st_mode & 0777, 0700u);

        const fs::path kept = first->Path();
        std::ofstream(kept / "TempScene.json") << "{}";
        private_folder moved = std::move(*first);
        first.reset();
        EXPECT_TRUE(fs::exists(kept / "TempScene.json")) << "the moved-from folder removed it";

        const fs::path replaced = second->Path();
        moved = std::move(*second);
        EXPECT_FALSE(fs::exists(kept)) << "the folder it replaced stays";
        EXPECT_TRUE(fs::exists(replaced));
        second.reset();
        { private_folder last = std::move(moved); }
        EXPECT_FALSE(fs::exists(replaced));
    }

    constexpr const char* prefix = "corvane_held_test_";

    // A process that made a folder and holds it until it is killed.
    std::string MakeAndHold()
    {
        static std::optional<private_folder> held;
        held = private_folder::Make(prefix);
        if (!held) return {};
        std::ofstream(held->Path() / "TempScene.json") << "{}";
        return held->Path().string();
    }

    // A folder by the name Make gives, holding a holder's file that nobody holds.
    fs::path Unheld(const fs::path& path)
    {
        fs::create_directories(path);
        std::ofstream(path / ".holder") << "";
        std::ofstream(path / "TempScene.json") << "{}";
        return path;
    }

    // A folder goes once the process that held it was killed, and only then; a folder held by a
    // running process (another one, or this one), one not held yet, a link by such a name and a
    // folder by another name stay with what they hold.
    TEST(PrivateFolder, IsRemovedAsAbandonedOnlyOnceNoProcessHoldsIt)
    {
        const platform_test::system_temp_folder temp;
        const fs::path root = temp.Path();
        platform_test::waiting_process killed(MakeAndHold);
        platform_test::waiting_process running(MakeAndHold);
        std::optional<private_folder> own = private_folder::Make(prefix);
        ASSERT_TRUE(own);
        std::ofstream(own->Path() / "TempScene.json") << "{}";
        ASSERT_TRUE(fs::is_directory(killed.Said())) << killed.Said();
        ASSERT_TRUE(fs::is_directory(running.Said())) << running.Said();
        ASSERT_EQ(fs::path(killed.Said()).parent_path(), root);

        // Made by hand: never held (as one being made, or made by a program that held none)...
        const fs::path never_held = root / (std::string(prefix) + "Unheld");
        fs::create_directories(never_held);
        std::ofstream(never_held / "TempScene.json") << "{}";
        // ...a link by such a name to an unheld folder elsewhere, and unheld ones by other names.
        const fs::path link_target = Unheld(root / "elsewhere");
        const fs::path link = root / (std::string(prefix) + "Linked");
        fs::create_directory_symlink(link_target, link);
        const fs::path other_names[] = {Unheld(root / (std::string(prefix) + "Longer7")), Unheld(root / (std::string(prefix) + "ab.cde")),
                                        Unheld(root / "corvane_other_Unheld")};

        EXPECT_EQ(private_folder::RemoveAbandoned(prefix), std::vector<fs::path>{}) << "every process holding one runs";
        killed.Kill();
        EXPECT_EQ(private_folder::RemoveAbandoned(prefix), std::vector<fs::path>{killed.Said()});
        EXPECT_FALSE(fs::exists(killed.Said()));

        for (const fs::path& kept : {fs::path(running.Said()), own->Path(), never_held, link_target})
            EXPECT_TRUE(fs::exists(kept / "TempScene.json")) << kept;
        EXPECT_TRUE(fs::is_symlink(link));
        for (const fs::path& kept : other_names) EXPECT_TRUE(fs::exists(kept / "TempScene.json")) << kept;

        running.Kill();
        EXPECT_EQ(private_folder::RemoveAbandoned(prefix), std::vector<fs::path>{running.Said()});
        EXPECT_TRUE(fs::exists(own->Path() / "TempScene.json")) << "this process holds its own";
        own.reset();
        EXPECT_EQ(private_folder::RemoveAbandoned(prefix), std::vector<fs::path>{});
    }

    // A holder that is a FIFO (only the folder's owner can place one) is no lock: the folder is
    // kept, and the sweep never waits on it.
    TEST(PrivateFolder, AHolderThatIsAFifoNeitherStopsTheSweepNorIsTakenForAbandoned)
    {
        const platform_test::system_temp_folder temp;
        const fs::path folder = temp.Path() / (std::string(prefix) + "Fifo01");
        fs::create_directories(folder);
        ASSERT_EQ(::mkfifo((folder / ".holder").c_str(), 0600), 0);
        std::ofstream(folder / "TempScene.json") << "{}";

        const platform_test::child_outcome outcome = platform_test::RunInChild([] { return private_folder::RemoveAbandoned(prefix).empty() ? 0 : 1; });
        EXPECT_EQ(outcome.signal, 0) << "the sweep waited on the FIFO until its alarm";
        EXPECT_EQ(outcome.exit_code, 0);
        EXPECT_TRUE(fs::exists(folder / "TempScene.json"));
    }

    // The names removed from `folder`, in the order they went, until the folder itself went.
    class removal_watch
    {
    public:
        explicit removal_watch(const fs::path& folder)
            : m_fd(::inotify_init1(IN_CLOEXEC))
        {
            if (m_fd >= 0) ::inotify_add_watch(m_fd, folder.c_str(), IN_DELETE | IN_DELETE_SELF);
        }
        ~removal_watch()
        {
            if (m_fd >= 0) ::close(m_fd);
        }
        removal_watch(const removal_watch&) = delete;
        removal_watch& operator=(const removal_watch&) = delete;

        // Waits for the next removals; none when nothing came within ten seconds, which ends the
        // watch.
        std::vector<std::string> Next()
        {
            alignas(inotify_event) char buffer[64 * 1024];
            std::vector<std::string> names;
            pollfd ready{m_fd, POLLIN, 0};
            if (m_fd < 0 || ::poll(&ready, 1, 10'000) != 1)
            {
                m_folder_gone = true;
                return names;
            }
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            for (ssize_t at = 0; at < got;)
            {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->mask & IN_DELETE_SELF) m_folder_gone = true;
                else if (event->mask & IN_DELETE) names.emplace_back(event->name);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
            return names;
        }

        std::vector<std::string> UntilTheFolderWent()
        {
            std::vector<std::string> order;
            while (!m_folder_gone)
            {
                const std::vector<std::string> more = Next();
                order.insert(order.end(), more.begin(), more.end());
            }
            return order;
        }

    private:
        int m_fd;
        bool m_folder_gone = false;
    };

    void Fill(const fs::path& folder, int files)
    {
        fs::create_directories(folder / "Textures");
        std::ofstream(folder / "Textures" / "Odd.dds") << "x";
        for (int i = 0; i < files; ++i) std::ofstream(folder / ("Scene" + std::to_string(i) + ".json")) << "{}";
    }

    // A folder in a folder whose entries cannot be removed while it lives: the folder is made
    // read-only, which stops other users, and immutable, which stops the superuser where the
    // file system can tell. Both are undone when it goes, or by Release.
    class unremovable_entry
    {
    public:
        explicit unremovable_entry(const fs::path& path) : m_path(path)
        {
            fs::create_directories(path);
            std::ofstream(path / "Kept.json") << "{}";
            std::ofstream(path / "Probe.json") << "{}";
            ::chmod(path.c_str(), 0500);
            SetImmutable(true);
            m_works = ::unlink((path / "Probe.json").c_str()) != 0;
        }
        ~unremovable_entry() { Release(); }
        unremovable_entry(const unremovable_entry&) = delete;
        unremovable_entry& operator=(const unremovable_entry&) = delete;

        // False where this system lets it be removed after all.
        bool Works() const { return m_works; }

        void Release()
        {
            SetImmutable(false);
            ::chmod(m_path.c_str(), 0700);
        }

    private:
        void SetImmutable(bool on)
        {
            const int fd = ::open(m_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0) return;
            int flags = 0;
            if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0)
            {
                flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
                ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
            }
            ::close(fd);
        }

        fs::path m_path;
        bool m_works = false;
    };

    std::vector<fs::path> Sorted(std::vector<fs::path> paths)
    {
        std::sort(paths.begin(), paths.end());
        return paths;
    }

    // A folder with an entry that cannot be removed keeps its holder, whoever removes it, its
    // owner or a sweep: a later sweep still knows it for abandoned and finishes it once the
    // entry can go.
    TEST(PrivateFolder, AFolderWhoseEntriesCannotAllBeRemovedKeepsItsHolder)
    {
        const platform_test::system_temp_folder temp;
        std::optional<private_folder> own = private_folder::Make(prefix);
        ASSERT_TRUE(own);
        const fs::path owned = own->Path();
        Fill(owned, 5);
        unremovable_entry owned_entry(owned / "Textures" / "Locked");
        if (!owned_entry.Works()) GTEST_SKIP() << "this system lets a read-only, immutable folder's entries be removed";
        const fs::path unheld = Unheld(temp.Path() / (std::string(prefix) + "Unhld2"));
        Fill(unheld, 5);
        unremovable_entry unheld_entry(unheld / "Locked");

        own.reset();
        EXPECT_TRUE(fs::exists(owned / ".holder")) << "by its owner";
        EXPECT_FALSE(fs::exists(owned / "Scene0.json")) << "what could go went";
        EXPECT_EQ(private_folder::RemoveAbandoned(prefix), std::vector<fs::path>{});
        EXPECT_TRUE(fs::exists(unheld / ".holder")) << "by a sweep";
        EXPECT_FALSE(fs::exists(unheld / "Scene0.json")) << "what could go went";
        EXPECT_TRUE(fs::exists(owned / ".holder")) << "by a sweep, after its owner";

        owned_entry.Release();
        unheld_entry.Release();
        EXPECT_EQ(Sorted(private_folder::RemoveAbandoned(prefix)), Sorted({owned, unheld}));
        EXPECT_FALSE(fs::exists(owned));
        EXPECT_FALSE(fs::exists(unheld));
    }

    // Whoever removes a folder, its owner or a later sweep, removes its holder last: a removal
    // cut short (a sweep killed at its first removal) leaves a folder that the next sweep still
    // knows for abandoned, and finishes, holder last.
    TEST(PrivateFolder, ItsHolderIsRemovedLast)
    {
        const platform_test::system_temp_folder temp;
        std::optional<private_folder> own = private_folder::Make(prefix);
        ASSERT_TRUE(own);
        const fs::path owned = own->Path();
        Fill(owned, 50);
        const fs::path unheld = Unheld(temp.Path() / (std::string(prefix) + "Unhld1"));
        Fill(unheld, 50);

        removal_watch owned_watch(owned);
        own.reset();
        std::vector<std::string> order = owned_watch.UntilTheFolderWent();
        ASSERT_EQ(order.size(), 52u);
        EXPECT_EQ(order.back(), ".holder") << "by its owner";

        removal_watch unheld_watch(unheld);
        EXPECT_EQ(private_folder::RemoveAbandoned(prefix), std::vector<fs::path>{unheld});
        order = unheld_watch.UntilTheFolderWent();
        ASSERT_EQ(order.size(), 53u);
        EXPECT_EQ(order.back(), ".holder") << "by a sweep";

        const fs::path killed = Unheld(temp.Path() / (std::string(prefix) + "Killed"));
        Fill(killed, 5000);
        removal_watch killed_watch(killed);
        const pid_t sweeper = ::fork();
        if (sweeper == 0)
        {
            private_folder::RemoveAbandoned(prefix);
            ::_exit(0);
        }
        ASSERT_GT(sweeper, 0);
        order = killed_watch.Next();
        ::kill(sweeper, SIGKILL);
        ::waitpid(sweeper, nullptr, 0);
        ASSERT_TRUE(fs::exists(killed)) << "the sweep finished before it was killed";
        EXPECT_TRUE(fs::exists(killed / ".holder")) << "by a sweep killed at its first removal";

        EXPECT_EQ(private_folder::RemoveAbandoned(prefix), std::vector<fs::path>{killed});
        const std::vector<std::string> rest = killed_watch.UntilTheFolderWent();
        order.insert(order.end(), rest.begin(), rest.end());
        EXPECT_FALSE(fs::exists(killed));
        ASSERT_EQ(order.size(), 5003u);
        EXPECT_EQ(order.back(), ".holder") << "by the sweep after the killed one";
        EXPECT_EQ(std::count(order.begin(), order.end(), ".holder"), 1);
    }
}
