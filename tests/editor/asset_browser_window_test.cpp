/*
 * Runs the Asset Browser in a real window and checks dropped files and double-clicks from the
 * input to its effect. Drops are made by calling the GLFW drop callback the editor installed; the
 * paths then wait in the world's dropped_paths until a frame is drawn with the mouse over the file
 * list. Double-clicks are sent as X11 button events with chosen times. A test has to create its
 * folder, call Show, and only then look for windows or widgets, as these exist once frames were
 * drawn. The texture manager's pending list outlives a test, so tests that fill it clear it.
 */
#include "editor_window.h"

#include "assets/texture_manager.h"
#include "editor/asset_browser.h"
#include "editor/editor_logger.h"
#include "editor/panels.h"
#include "serialization/temp_folder.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "platform/x11_input.h"

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// Declared by hand in place of GLFW's native access header; C linkage is needed to match the names
// in the library.
extern "C" Display* glfwGetX11Display(void);
extern "C" ::Window glfwGetX11Window(GLFWwindow* window);

namespace
{
    using namespace editor_test;
    namespace fs = std::filesystem;
    using serial_test::ReadText;
    using serial_test::WriteText;

    // Has to match the label the file list draws, glyph, space and name, because ImGui derives a
    // widget's ID from its label.
    std::string FileLabel(const char* glyph, const std::string& name) { return std::string(glyph) + " " + name; }

    // The Asset Browser in a real window, showing `folder` of the resources.
    struct asset_browser_window : editor_window
    {
        fs::path Folder(const std::string& name)
        {
            const fs::path folder = w->folder.path / name;
            fs::create_directories(folder);
            return folder;
        }

        // Sets the panel's state directly instead of clicking through folders. The three frames
        // let the windows be created and laid out before FilesMiddle or Locate searches for them.
        void Show(const fs::path& folder)
        {
            ed->FindPanel<AssetBrowser>()->open = true;
            ed->current_folder = folder;
            ed->asset_folders.clear();
            Frames(3);
        }

        // The middle of the file list.
        static ImVec2 FilesMiddle()
        {
            const ImGuiWindow* files = WindowNamed("Asset Browser/Files");
            // A list at (300, 700) of size 600 by 200 gives (600, 800). Without the window the
            // result is (-1, -1), a point outside the editor, so the mouse hovers over nothing.
            return files ? ImVec2(files->Pos.x + files->Size.x / 2.0f, files->Pos.y + files->Size.y / 2.0f) : ImVec2(-1.0f, -1.0f);
        }

        // Frames with the mouse resting at `at`.
        void RestAt(ImVec2 at, int frames)
        {
            mouse = at;
            Frames(frames);
        }
    };

    // Files dropped from a file manager arrive through the window's drop callback and wait
    // until the file list takes them.
    TEST_F(asset_browser_window, DroppedFilesWaitUntilTheFileListTakesThemThenReplaceFilesOfTheirName)
    {
        serial_test::temp_folder desktop;
        WriteText(desktop.File("Crate.dds"), "new crate");
        WriteText(desktop.File("notes.txt"), "new notes");
        const fs::path textures = Folder("textures");
        WriteText((textures / "notes.txt").string(), "old notes");
        Show(textures);

        // The window system's pointer is what the callback finds the world by.
        window_system* windows = w->world.GetSystem<window_system>();
        glfwSetWindowUserPointer(window, windows);
        // GLFW has no getter for the callback; setting one returns the previous. So it is swapped
        // for null to read it, then put straight back.
        const GLFWdropfun installed = glfwSetDropCallback(window, nullptr);
        glfwSetDropCallback(window, installed);
        ASSERT_NE(installed, nullptr) << "the Asset Browser listens for drops";
        // Named strings, because paths holds bare pointers into them that must stay valid during
        // the call.
        const std::string crate = desktop.File("Crate.dds"), notes = desktop.File("notes.txt");
        const char* paths[] = {crate.c_str(), notes.c_str()};
        installed(window, 2, paths);

        // Away from the file list, and with the panel closed, they wait, carried as a drag.
        RestAt(ImVec2(width - 5.0f, 40.0f), 3);
        // Checked before the payload: the paths must still be held after three frames away from
        // the list.
        ASSERT_EQ(w->world.dropped_paths.size(), 2u);
        const ImGuiPayload* payload = ImGui::GetDragDropPayload();
        ASSERT_NE(payload, nullptr);
        EXPECT_TRUE(payload->IsDataType(AssetBrowser::explorer_payload));
        // ImGui keeps a window's record after it is no longer drawn, so finding the tooltip is not
        // enough; WasActive tells that it was really in use.
        ASSERT_NE(WindowNamed("##Tooltip"), nullptr);
        EXPECT_TRUE(WindowNamed("##Tooltip")->WasActive) << "the drag shows how many files it carries";
        ed->FindPanel<AssetBrowser>()->open = false;
        Frames(3);
        EXPECT_EQ(w->world.dropped_paths.size(), 2u);
        EXPECT_FALSE(fs::exists(textures / "Crate.dds"));

        // Two frames with the panel open again come first, since FilesMiddle reads the list's
        // position at the moment it is called.
        ed->FindPanel<AssetBrowser>()->open = true;
        Frames(2);
        RestAt(FilesMiddle(), 4);
        EXPECT_TRUE(w->world.dropped_paths.empty());
        EXPECT_EQ(ReadText((textures / "Crate.dds").string()), "new crate");
        EXPECT_EQ(ReadText((textures / "notes.txt").string()), "new notes") << "a file of the same name is replaced";
        // A reference to the singleton's own list, so the clear() at the end empties the real one.
        // An entry left there would break the count of 1 in the next drop test.
        std::vector<corvane::texture_manager::texture_entry>& pending = corvane::texture_manager::GetInstance().pending_list;
        ASSERT_EQ(pending.size(), 1u) << "the texture waits for the renderer's assets, which this test has none of";
        EXPECT_EQ(pending[0].name, "Crate");
        EXPECT_EQ(pending[0].path, (textures / "Crate.dds").generic_string());
        EXPECT_EQ(pending[0].srgb, 1);
        pending.clear();
    }

    // Collects what the editor logs while it lives.
    class editor_log_capture
    {
    public:
        // The sink writes into m_text by reference, which is why m_text is declared before it. The
        // old level is saved before trace is set, so that messages of every level are caught and
        // the level can be restored.
        editor_log_capture()
            : m_sink(std::make_shared<spdlog::sinks::ostream_sink_mt>(m_text))
            , m_level(corvane::editor::Log().level())
        {
            corvane::editor::Log().sinks().push_back(m_sink);
            corvane::editor::Log().set_level(spdlog::level::trace);
        }
        ~editor_log_capture()
        {
            auto& sinks = corvane::editor::Log().sinks();
            // Removes only this object's sink and leaves the others. The logger shares ownership
            // of the sink, so without this it would go on writing into m_text after that was
            // destroyed.
            sinks.erase(std::remove(sinks.begin(), sinks.end(), m_sink), sinks.end());
            corvane::editor::Log().set_level(m_level);
        }

        std::string Text() const { return m_text.str(); }

    private:
        std::ostringstream m_text;
        std::shared_ptr<spdlog::sinks::ostream_sink_mt> m_sink;
        spdlog::level::level_enum m_level;
    };

    // Opens `fifo` for writing whenever something has it open for reading, and closes it at once:
    // a read that waits on the pipe then ends, and the test can tell that it was opened at all.
    class pipe_watch
    {
    public:
        // Polls every 20 ms from its own thread. Opening a FIFO with O_WRONLY and O_NONBLOCK fails
        // while nobody has it open for reading, so a valid descriptor is proof of a reader.
        explicit pipe_watch(std::string fifo)
            : m_thread([this, fifo = std::move(fifo)] {
                while (!m_done)
                {
                    if (const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0)
                    {
                        m_opened_for_reading = true;
                        ::close(fd);
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            })
        {
        }
        ~pipe_watch()
        {
            // The flag has to be set before join, or the loop would never end. The join keeps the
            // thread from using members that are gone, and takes about one sleep at most.
            m_done = true;
            m_thread.join();
        }

        bool OpenedForReading() const { return m_opened_for_reading; }

    private:
        std::atomic<bool> m_done{false};
        std::atomic<bool> m_opened_for_reading{false};
        // Declared last so that both flags are initialized before the thread starts and reads
        // them.
        std::thread m_thread;
    };

    // A pipe, a device, a socket or a folder dropped with a file: each is refused by name without
    // being opened, and the file is copied as ever.
    TEST_F(asset_browser_window, DroppedPathsThatAreNotRegularFilesAreRefusedUnopened)
    {
        serial_test::temp_folder desktop;
        const std::string fifo = desktop.File("drop.dds");
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const std::string socket_path = desktop.File("socket.dds");
        const int socket_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(socket_fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // sun_path is a fixed array, and the copy below needs one more byte for the terminating
        // zero, hence strictly less than its size.
        ASSERT_LT(socket_path.size(), sizeof address.sun_path);
        std::strcpy(address.sun_path, socket_path.c_str());
        // Binding is what creates the socket's entry in the file system; it needs no listener to
        // be dropped as a path.
        ASSERT_EQ(::bind(socket_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        // Named like a texture, as the pipe and the socket are, so the extension alone cannot tell
        // them from the real file.
        fs::create_directory(desktop.path / "folder.dds");
        WriteText(desktop.File("Crate.dds"), "new crate");
        const fs::path textures = Folder("textures");
        Show(textures);

        window_system* windows = w->world.GetSystem<window_system>();
        glfwSetWindowUserPointer(window, windows);
        const GLFWdropfun installed = glfwSetDropCallback(window, nullptr);
        glfwSetDropCallback(window, installed);
        ASSERT_NE(installed, nullptr);
        const std::string folder = desktop.File("folder.dds"), crate = desktop.File("Crate.dds");
        // The good file comes last, so it is copied only if the four refusals before it do not end
        // the work.
        const char* paths[] = {fifo.c_str(), "/dev/null", socket_path.c_str(), folder.c_str(), crate.c_str()};
        installed(window, 5, paths);

        // In place before the frames in which the list takes the paths, since that is when the
        // refusals are logged.
        editor_log_capture log;
        {
            // Lives just for these frames. Leaving the block joins its thread before the remaining
            // checks.
            pipe_watch watch(fifo);
            RestAt(FilesMiddle(), 4);
            EXPECT_FALSE(watch.OpenedForReading()) << "the pipe was opened";
        }
        ::close(socket_fd);
        EXPECT_TRUE(w->world.dropped_paths.empty());
        EXPECT_EQ(ReadText((textures / "Crate.dds").string()), "new crate");
        // "null" is the name /dev/null would have had in the folder.
        for (const char* name : {"drop.dds", "null", "socket.dds", "folder.dds"}) EXPECT_FALSE(fs::exists(textures / name)) << name;
        for (const std::string& refused : {fifo, std::string("/dev/null"), socket_path})
            EXPECT_NE(log.Text().find(refused + " was not copied to " + textures.string() + ": it is not a regular file"), std::string::npos)
                << refused << "\n" << log.Text();
        EXPECT_NE(log.Text().find("Folders cannot be dropped in: " + folder), std::string::npos) << log.Text();
        std::vector<corvane::texture_manager::texture_entry>& pending = corvane::texture_manager::GetInstance().pending_list;
        ASSERT_EQ(pending.size(), 1u) << "only the file is registered";
        EXPECT_EQ(pending[0].name, "Crate");
        pending.clear();
    }

    // Double-clicks made with the window's own mouse while the editor draws a frame every half
    // second or second, as it does with a level open on this machine. The display server's
    // times of the clicks decide, not the frames'.
    struct double_click_case
    {
        const char* name;
        double frame_seconds;
        bool split; // the second click falls into the next frame
    };

    // GoogleTest finds this by argument-dependent lookup and uses it to print the parameter;
    // otherwise it would dump the struct's bytes.
    void PrintTo(const double_click_case& c, std::ostream* out) { *out << c.name; }

    // Adds WithParamInterface to a fixture that is already a test; TestWithParam would bring in a
    // second ::testing::Test base.
    struct slow_double_click : asset_browser_window, ::testing::WithParamInterface<double_click_case>
    {
        unsigned long server_time = 5'000'000;

        // A click of 80 ms at `at` starting `after` ms after the last.
        void XClick(ImVec2 at, unsigned long after)
        {
            Display* display = glfwGetX11Display();
            const ::Window x_window = glfwGetX11Window(window);
            const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
            server_time += after;
            platform_test::x11::Button(display, x_window, Button1, true, server_time, x, y);
            platform_test::x11::Button(display, x_window, Button1, false, server_time + 80, x, y);
            server_time += 80;
        }

        // Sleeps before drawing, so clicks already sent wait in the queue for the whole time and
        // are first seen by a late frame.
        void SlowFrame(double seconds)
        {
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
            Frame();
        }
    };

    TEST_P(slow_double_click, OpensASceneOfTheAssetBrowser)
    {
        const double_click_case c = GetParam();
        const fs::path scenes = Folder("scenes");
        WriteText((scenes / "Room.json").string(), "{}");
        // The folder and the table inside it are what make Room.json count as a scene; a .json
        // file alone would not open as one.
        fs::create_directories(scenes / "Room");
        WriteText((scenes / "Room" / "Room_EntityInfo.json").string(), "{}");
        Show(scenes);
        const std::string label = FileLabel(corvane::editor::asset_glyph::code, "Room.json");
        const ImVec2 at = Locate("Asset Browser/Files", [&](const ImGuiWindow* files) { return WidgetId(files, {}, label); }, 30.0f);
        ASSERT_GE(at.x, 0.0f);

        // From here the input has to come from the window's own events, so the hook is removed and
        // a left button still held is let go.
        ed->input_hook = nullptr;
        ImGui::GetIO().MouseDown[0] = false;
        // With a destination window given, the coordinates are relative to that window. XSync then
        // waits until the server has handled the move; False keeps queued events, which GLFW still
        // has to read.
        XWarpPointer(glfwGetX11Display(), 0, glfwGetX11Window(window), 0, 0, 0, 0, static_cast<int>(at.x), static_cast<int>(at.y));
        XSync(glfwGetX11Display(), False);
        Frames(2);
        ASSERT_TRUE(ed->browsed_scene_name.empty());

        XClick(at, 1000);
        // Unsplit cases send both clicks before any frame is drawn. Split cases draw one in
        // between, so the frames see the clicks half a second or more apart although the server's
        // times say 200 ms.
        if (c.split) SlowFrame(c.frame_seconds);
        XClick(at, 120);
        for (int i = 0; i < 3; ++i) SlowFrame(c.frame_seconds);
        EXPECT_EQ(ed->browsed_scene_name, "Room.json") << c.name;
        // Opening shows up as a request: the scene's name and the pending action are checked, not
        // a loaded level.
        EXPECT_EQ(ed->pending, corvane::editor::open_browsed_scene_action) << c.name;
    }

    // Test names may hold only letters, digits and underscores, so the spaced case names cannot
    // serve. The lambda builds them from the values, as in SecondOneFrame or HalfSecondSplit, and
    // the four combinations stay unique. Comparing with 1.0 is exact, as the value is stored
    // unchanged.
    INSTANTIATE_TEST_SUITE_P(Frames, slow_double_click,
                             ::testing::Values(double_click_case{"both clicks in one 1 s frame", 1.0, false},
                                               double_click_case{"both clicks in one 0.5 s frame", 0.5, false},
                                               double_click_case{"one click in each of two 0.5 s frames", 0.5, true},
                                               double_click_case{"one click in each of two 1 s frames", 1.0, true}),
                             [](const auto& info) { return std::string(info.param.frame_seconds == 1.0 ? "Second" : "HalfSecond") + (info.param.split ? "Split" : "OneFrame"); });
}
