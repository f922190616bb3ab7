// The game, started as a player starts it, whose scripts leave threads of their own running: every
// way of quitting ends it promptly and as asked. Its assembly is the game's own with an
// application object that starts the threads a case names (thread_app/).
#include "platform/log_lines.h"
#include "platform/subprocess.h"
#include "platform/x11_input.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Named, so the helpers meet no other test's of the same names in a unity batch.
namespace script_threads_test
{
    namespace fs = std::filesystem;
    namespace x11 = platform_test::x11;
    using namespace std::chrono_literals;
    using clock_type = std::chrono::steady_clock;

    constexpr const char* threads_started = "script threads started";
    constexpr const char* cleaned_up = "the runtime cleaned up";
    constexpr const char* clean_up_returned = "The C# runtime's clean-up is done";
    constexpr const char* not_waited_for = "still running at the quit, not waited for: the program ends without the C# runtime's clean-up";
    constexpr const char* cut_short = "The C# runtime's clean-up did not end within 500 ms after the shut-down: the program ends without waiting for it";

    // The game's resources, its scene list with the main menu first; a build/bin below them whose
    // C# assembly is the thread-starting one.
    class scratch_game
    {
    public:
        scratch_game()
        {
            std::string pattern = (fs::temp_directory_path() / "corvane_threads_XXXXXX").string();
            if (::mkdtemp(pattern.data())) root = pattern;
            run = root / "build" / "bin";
            const fs::path program_folder = platform_test::ProgramFolder();
            const fs::path shipped = fs::canonical(program_folder / ".." / ".." / "resources");
            const fs::path resources = root / "resources";
            fs::create_directories(resources / "stateloading");
            fs::create_directories(run / "Dependencies");
            for (const fs::directory_entry& entry : fs::directory_iterator(shipped))
            {
                const std::string name = entry.path().filename().string();
                if (name == "assetloading")
                    fs::copy(entry.path(), resources / name, fs::copy_options::recursive);
                else if (name != "stateloading")
                    fs::create_directory_symlink(entry.path(), resources / name);
            }
            WriteMainMenuFirst(shipped / "stateloading" / "StateList.json", resources / "stateloading" / "StateList.json");
            fs::copy_file(program_folder / "TestDependencies" / "ThreadStartingGame.dll", run / "Dependencies" / "Scriptlib.dll");
            ::mkfifo((run / "script_thread.fifo").c_str(), 0600);
        }
        ~scratch_game()
        {
            std::error_code ignored;
            fs::remove_all(root, ignored);
        }
        scratch_game(const scratch_game&) = delete;
        scratch_game& operator=(const scratch_game&) = delete;

        fs::path root;
        fs::path run;

    private:
        // The list names each scene on three lines of its own (its keys repeat): the main
        // menu's go first.
        static void WriteMainMenuFirst(const fs::path& committed, const fs::path& written)
        {
            std::ifstream in(committed);
            std::vector<std::string> menu, rest;
            for (std::string line; std::getline(in, line);)
            {
                const std::size_t quote = line.find('"');
                if (quote == std::string::npos) continue;
                while (!line.empty() && (line.back() == ',' || line.back() == '\r')) line.pop_back();
                (line.compare(quote, 10, "\"MainMenu\"") == 0 ? menu : rest).push_back(line);
            }
            menu.insert(menu.end(), rest.begin(), rest.end());
            std::ofstream out(written);
            out << "{\n";
            for (std::size_t i = 0; i < menu.size(); ++i) out << menu[i] << (i + 1 < menu.size() ? ",\n" : "\n");
            out << "}\n";
        }
    };

    enum class quit_path
    {
        menu,         // the main menu's Quit, then Yes
        close_button, // the window's close button
        sigterm,
        sigint,
    };

    struct quit_case
    {
        const char* label;
        const char* threads; // as the application object reads them
        quit_path quit;
        const char* still_running; // how the line counts the threads left; null: no line
        bool held = false;         // whether the runtime's clean-up is held for good, so cut short
    };

    // A box of the 1920 x 1080 interface frame: its centre (y up from the middle) and size.
    struct box
    {
        float x, y, width, height;
    };

    constexpr box quit_button{0.0f, -360.0f, 300.0f, 60.0f};
    constexpr box yes_button{-170.0f, -90.0f, 240.0f, 50.0f};

    // The program's window as the player sees it: where a point of the interface frame lies,
    // and what a box of it shows.
    struct played_window
    {
        Display* display = nullptr;
        ::Window window = 0;

        void Size(int& width, int& height) const
        {
            XWindowAttributes attributes{};
            XGetWindowAttributes(display, window, &attributes);
            width = attributes.width;
            height = attributes.height;
        }

        void PixelOf(float x, float y, int& px, int& py) const
        {
            int width = 0, height = 0;
            Size(width, height);
            px = static_cast<int>(width * 0.5f + x / 960.0f * width * 0.5f);
            py = static_cast<int>(height * 0.5f - y / 540.0f * height * 0.5f);
        }

        // A grid of the box's pixels; empty while the window cannot be read.
        std::vector<unsigned long> Shown(const box& b) const
        {
            int left = 0, top = 0, right = 0, bottom = 0;
            PixelOf(b.x - b.width / 2, b.y + b.height / 2, left, top);
            PixelOf(b.x + b.width / 2, b.y - b.height / 2, right, bottom);
            std::vector<unsigned long> pixels;
            XSync(display, False);
            const auto previous_handler = XSetErrorHandler(x11::IgnoreXErrors);
            XImage* image = right > left && bottom > top
                                ? XGetImage(display, window, left, top, static_cast<unsigned>(right - left), static_cast<unsigned>(bottom - top),
                                            AllPlanes, ZPixmap)
                                : nullptr;
            XSync(display, False);
            XSetErrorHandler(previous_handler);
            if (!image) return pixels;
            for (int row = 0; row < 8; ++row)
                for (int column = 0; column < 16; ++column)
                    pixels.push_back(XGetPixel(image, column * (right - left - 1) / 15, row * (bottom - top - 1) / 7));
            XDestroyImage(image);
            return pixels;
        }

        void PointAt(const box& b) const
        {
            int px = 0, py = 0;
            PixelOf(b.x, b.y, px, py);
            XWarpPointer(display, 0, window, 0, 0, 0, 0, px, py);
            XSync(display, False);
        }

        void Click() const
        {
            x11::Button(display, window, 1, true);
            std::this_thread::sleep_for(100ms);
            x11::Button(display, window, 1, false);
        }
    };

    // Polls until `done` holds; false after `limit`, or at once when the program has ended.
    bool Until(platform_test::subprocess& program, const std::function<bool()>& done, std::chrono::seconds limit = 60s)
    {
        const auto deadline = clock_type::now() + limit;
        while (!done())
        {
            if (clock_type::now() > deadline || program.Wait(0ms)) return false;
            std::this_thread::sleep_for(100ms);
        }
        return true;
    }

    // What a box shows once the game has drawn it and it stays the same for a while (the first
    // frames change the window to full screen).
    std::optional<std::vector<unsigned long>> Settled(platform_test::subprocess& program, const played_window& game, const box& b)
    {
        std::vector<unsigned long> last;
        int same = 0;
        const bool settled = Until(program, [&] {
            std::vector<unsigned long> now = game.Shown(b);
            const bool drawn = !now.empty() && std::adjacent_find(now.begin(), now.end(), std::not_equal_to<>()) != now.end();
            same = drawn && now == last ? same + 1 : 0;
            last = std::move(now);
            return same >= 5;
        });
        if (!settled) return std::nullopt;
        return last;
    }

    bool Changes(platform_test::subprocess& program, const played_window& game, const box& b, const std::vector<unsigned long>& before)
    {
        return Until(program, [&] {
            const std::vector<unsigned long> now = game.Shown(b);
            return !now.empty() && now != before;
        });
    }

    // The main menu's Quit, then Yes, each clicked once the button shows the pointer over it.
    // Gives the moment of the click on Yes, or none when a step never showed.
    std::optional<clock_type::time_point> QuitThroughTheMenu(platform_test::subprocess& program, const played_window& game)
    {
        const auto quit = Settled(program, game, quit_button);
        const auto yes_hidden = Settled(program, game, yes_button);
        if (!quit || !yes_hidden) return std::nullopt;
        game.PointAt(quit_button);
        if (!Changes(program, game, quit_button, *quit)) return std::nullopt;
        game.Click();
        // The quit window covers the buttons below it.
        if (!Changes(program, game, yes_button, *yes_hidden)) return std::nullopt;
        const auto yes = Settled(program, game, yes_button);
        if (!yes) return std::nullopt;
        game.PointAt(yes_button);
        if (!Changes(program, game, yes_button, *yes)) return std::nullopt;
        const auto clicked = clock_type::now();
        game.Click();
        return clicked;
    }

    std::vector<std::string> Lines(const std::string& text)
    {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    std::size_t LinesWith(const std::vector<std::string>& lines, const std::string& part)
    {
        return static_cast<std::size_t>(
            std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(part) != std::string::npos; }));
    }

    class ScriptThreadsAtTheQuit : public ::testing::TestWithParam<quit_case> {};

    // However it is asked to, the game ends within 2 s of the quit with status 0. Threads the
    // scripts left running are not waited for, and the log says so once; threads that ended, and
    // the runtime's own, leave the runtime's clean-up as it was. A clean-up held for good all the
    // same is cut short at its deadline, and the log says that once.
    TEST_P(ScriptThreadsAtTheQuit, TheGameEndsWithinTwoSecondsWithStatusZero)
    {
        const quit_case& c = GetParam();
        scratch_game tree;
        platform_test::subprocess program(platform_test::ProgramFolder() / "corvane", tree.run, {},
                                          {std::string("CORVANE_SCRIPT_THREADS=") + c.threads});
        Display* display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        played_window game{display, 0};
        ASSERT_TRUE(Until(program, [&] {
            if (const auto found = x11::FindWindowOf(display, program.Pid())) game.window = *found;
            return game.window != 0 && program.Output().find(threads_started) != std::string::npos;
        })) << program.Output();

        std::optional<clock_type::time_point> asked;
        switch (c.quit)
        {
        case quit_path::menu:
            asked = QuitThroughTheMenu(program, game);
            break;
        case quit_path::close_button:
            // After a frame or so, so the request meets the running main loop.
            std::this_thread::sleep_for(1s);
            asked = clock_type::now();
            x11::Close(display, game.window);
            break;
        case quit_path::sigterm:
        case quit_path::sigint:
            std::this_thread::sleep_for(1s);
            asked = clock_type::now();
            ::kill(program.Pid(), c.quit == quit_path::sigterm ? SIGTERM : SIGINT);
            break;
        }
        ASSERT_TRUE(asked.has_value()) << "the menu never showed its quit window: " << program.Output();

        const std::optional<int> status = program.Wait(60s);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - *asked);
        XCloseDisplay(display);
        const std::string output = program.Output();
        ASSERT_TRUE(status.has_value()) << "still running a minute after the quit: " << output;
        EXPECT_EQ(*status, 0) << output;
        EXPECT_LE(took, 2000ms) << output;

        const std::vector<std::string> lines = Lines(output);
        EXPECT_EQ(LinesWith(lines, "hutting down"), 1u) << output;
        EXPECT_EQ(LinesWith(lines, cut_short), c.held ? 1u : 0u) << output;
        if (c.still_running)
        {
            EXPECT_EQ(LinesWith(lines, not_waited_for), 1u) << output;
            EXPECT_EQ(LinesWith(lines, std::string("] ") + c.still_running + " " + not_waited_for), 1u) << output;
            EXPECT_EQ(LinesWith(lines, cleaned_up), 0u) << output;
            EXPECT_EQ(LinesWith(lines, clean_up_returned), 0u) << output;
        }
        else
        {
            EXPECT_EQ(LinesWith(lines, not_waited_for), 0u) << output;
            // The exit event comes first in the clean-up; the engine's line only once it returned.
            if (!c.held) EXPECT_EQ(LinesWith(lines, cleaned_up), 1u) << "the clean-up began: " << output;
            EXPECT_EQ(LinesWith(lines, clean_up_returned), c.held ? 0u : 1u) << output;
        }
        for (const std::string& line : lines) EXPECT_TRUE(platform_test::IsReadableLine(line)) << line.substr(0, 200);
    }

    INSTANTIATE_TEST_SUITE_P(Table, ScriptThreadsAtTheQuit, ::testing::Values(
        quit_case{"menu_busy", "busy", quit_path::menu, "1 script thread was"},
        quit_case{"sigterm_busy", "busy", quit_path::sigterm, "1 script thread was"},
        quit_case{"sigint_sleeping_and_reading", "sleeping,reading", quit_path::sigint, "2 script threads were"},
        // One thread holds a lock for good, the other waits for it.
        quit_case{"close_button_locked", "locked", quit_path::close_button, "2 script threads were"},
        // The clean-up would stop background threads itself, which on a loaded machine may take
        // longer than a quit signal's deadline.
        quit_case{"sigterm_background", "background,background-reading", quit_path::sigterm, "2 script threads were"},
        quit_case{"sigterm_no_thread", "", quit_path::sigterm, nullptr},
        // Threads that ended, and the runtime's own (the pool's workers, a timer's scheduler),
        // leave the clean-up as it was.
        quit_case{"close_button_ended_pool_and_timer", "ended,pool,timer", quit_path::close_button, nullptr},
        // A foreground thread a script started counts by what started it, even when that is
        // the class library's own method and the thread waits in its code at the quit.
        quit_case{"sigterm_monitor_entering", "monitor-entering", quit_path::sigterm, "1 script thread was"},
        // Ordinary C# that holds the runtime's clean-up for good through no counted thread: the
        // clean-up is cut short at its deadline.
        quit_case{"menu_pool_made_foreground", "pool-made-foreground", quit_path::menu, nullptr, true},
        quit_case{"close_button_pool_made_foreground", "pool-made-foreground", quit_path::close_button, nullptr, true},
        quit_case{"sigterm_pool_made_foreground", "pool-made-foreground", quit_path::sigterm, nullptr, true},
        quit_case{"menu_pool_finally_loop", "pool-finally-loop", quit_path::menu, nullptr, true},
        quit_case{"close_button_pool_finally_loop", "pool-finally-loop", quit_path::close_button, nullptr, true},
        quit_case{"sigterm_pool_finally_loop", "pool-finally-loop", quit_path::sigterm, nullptr, true},
        quit_case{"menu_exit_handler_never_returns", "exit-handler-never-returns", quit_path::menu, nullptr, true},
        quit_case{"close_button_exit_handler_never_returns", "exit-handler-never-returns", quit_path::close_button, nullptr, true},
        quit_case{"sigterm_exit_handler_never_returns", "exit-handler-never-returns", quit_path::sigterm, nullptr, true},
        // The rest of what ordinary C# holds it with, by one way of quitting each.
        quit_case{"sigterm_timer_made_foreground", "timer-made-foreground", quit_path::sigterm, nullptr, true},
        quit_case{"close_button_long_running_made_foreground", "long-running-made-foreground", quit_path::close_button, nullptr, true},
        quit_case{"sigint_task_finally_loop", "task-finally-loop", quit_path::sigint, nullptr, true},
        quit_case{"sigterm_pool_system_sleep", "pool-system-sleep", quit_path::sigterm, nullptr, true},
        quit_case{"close_button_library_delegate_finally_loop", "library-delegate-finally-loop", quit_path::close_button, nullptr, true},
        quit_case{"sigint_exit_handler_starts_foreground", "exit-handler-starts-foreground", quit_path::sigint, nullptr, true},
        quit_case{"close_button_exit_handler_waits_on_task", "exit-handler-waits-on-task", quit_path::close_button, nullptr, true},
        quit_case{"sigterm_finalizer_never_returns", "finalizer-never-returns", quit_path::sigterm, nullptr, true}),
        [](const auto& info) { return std::string(info.param.label); });
}
