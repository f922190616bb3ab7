/*
 * Feeds timed button events to the input queue and checks which clicks ImGui reports, with frames
 * far longer than a click among the cases. Each simulated frame hands over the events due by its
 * end with OnButton, then calls BeginFrame to put the queue's state into ImGuiIO, and NewFrame to
 * let ImGui work out clicks from it. BeginFrame therefore has to run after the events and before
 * NewFrame.
 */
#include "editor/imgui_input_queue.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace
{
    using corvane::editor::imgui_input_queue;

    // One press or release as a person makes it: when (seconds), where, and whether the display
    // server stamps it.
    struct mouse_event
    {
        // Events must be listed in rising time, because delivery walks the list once and stops at
        // the first one not yet due.
        double at;
        bool press;
        float x = 100.0f;
        float y = 100.0f;
    };

    // With server_stamps the queue gets the late poll time plus the event's own stamp; with
    // callback_time it gets the event's time and no stamp.
    enum class clock { server_stamps, callback_time };

    // The server's millisecond clock, wrapping to 0 about 0.3 s in.
    u32 ServerTime(double seconds) { return static_cast<u32>(std::lround(seconds * 1000.0)) + 4'294'967'000u; }

    // ImGui without a window, its frames `frame_seconds` long: the window's events of each frame
    // reach the input queue, and through it the click latch, when the frame polls them, as GLFW
    // delivers them.
    struct latched_imgui
    {
        ImGuiContext* context = ImGui::CreateContext();
        imgui_input_queue queue;

        latched_imgui()
        {
            ImGuiIO& io = ImGui::GetIO();
            io.DisplaySize = ImVec2(800.0f, 600.0f);
            // Keeps ImGui from reading or writing a settings file, which could carry state between
            // runs.
            io.IniFilename = nullptr;
            unsigned char* pixels = nullptr;
            int width = 0, height = 0;
            // Called for its side effect of building the font atlas, which no renderer does here;
            // the pixels are not used.
            io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
        }
        ~latched_imgui() { ImGui::DestroyContext(context); }

        // The click count ImGui reports for the left button in each frame that has a click, and
        // the cursor it sees then.
        std::vector<int> Clicks(const std::vector<mouse_event>& events, double frame_seconds, clock stamps, int frames = 8,
                                std::vector<ImVec2>* where = nullptr)
        {
            std::vector<int> counts;
            std::size_t next = 0;
            for (int frame = 1; frame <= frames; ++frame)
            {
                const double poll = frame * frame_seconds;
                // An event due exactly at the poll belongs to this frame. The index lives outside
                // the frame loop, so no event is delivered twice.
                for (; next < events.size() && events[next].at <= poll; ++next)
                {
                    const mouse_event& e = events[next];
                    const int action = e.press ? GLFW_PRESS : GLFW_RELEASE;
                    // Stamps wrap at 296 ms: a press at 0.10 s is stamped 4294967100 and one at
                    // 0.30 s is stamped 4. Unsigned subtraction still gives 200 ms between them.
                    if (stamps == clock::server_stamps)
                        queue.OnButton(0, action, poll, e.x, e.y, ServerTime(e.at));
                    else
                        queue.OnButton(0, action, e.at, e.x, e.y, std::nullopt);
                }
                ImGuiIO& io = ImGui::GetIO();
                io.DeltaTime = static_cast<float>(frame_seconds);
                // Deliberately far from the events, so a click seen at the event's position proves
                // that BeginFrame replaced this value.
                io.MousePos = ImVec2(400.0f, 300.0f); // where the cursor is by the frame
                queue.BeginFrame(io);
                ImGui::NewFrame();
                if (ImGui::IsMouseClicked(0))
                {
                    counts.push_back(ImGui::GetMouseClickedCount(0));
                    if (where) where->push_back(io.MousePos);
                }
                ImGui::EndFrame();
            }
            return counts;
        }
    };

    struct click_case
    {
        std::string name;
        std::vector<mouse_event> events;
        double frame_seconds;
        clock stamps;
        // One number for each frame with a click: {1, 2} is a double-click spread over two frames,
        // {2} one that fell into a single frame.
        std::vector<int> clicks;
    };

    TEST(ImGuiClickLatch, CountsClicksByTheTimeOfTheEventsAtAnyFrameRate)
    {
        // Presses that must pair are at most 0.20 s apart, and those that must not are 0.45 s or
        // more, or 20 pixels away; ImGui's default limits of 0.30 s and 6 pixels lie between. Two
        // unpaired clicks inside one frame are reported as a single click, hence {1}.
        const std::vector<click_case> cases = {
            {"double-click inside one 1 s frame", {{0.10, true}, {0.18, false}, {0.30, true}, {0.38, false}}, 1.0, clock::server_stamps, {2}},
            {"double-click over two 0.5 s frames", {{0.40, true}, {0.46, false}, {0.58, true}, {0.64, false}}, 0.5, clock::server_stamps, {1, 2}},
            {"double-click over two 1 s frames", {{0.85, true}, {0.92, false}, {1.05, true}, {1.12, false}}, 1.0, clock::server_stamps, {1, 2}},
            {"release and press in the next frame", {{0.40, true}, {0.52, false}, {0.60, true}, {0.66, false}}, 0.5, clock::server_stamps, {1, 2}},
            {"no server times: the callback's", {{0.40, true}, {0.46, false}, {0.58, true}, {0.64, false}}, 0.5, clock::callback_time, {1, 2}},
            {"two clicks too slow for a double-click", {{0.10, true}, {0.15, false}, {0.55, true}, {0.60, false}}, 1.0, clock::server_stamps, {1}},
            {"slow clicks in separate frames", {{0.10, true}, {0.15, false}, {1.60, true}, {1.65, false}}, 1.0, clock::server_stamps, {1, 1}},
            {"double-click 20 pixels apart", {{0.10, true}, {0.15, false, 120.0f}, {0.25, true, 120.0f}, {0.30, false, 120.0f}}, 0.5, clock::server_stamps, {1}},
            {"double-click at 60 frames a second", {{0.10, true}, {0.15, false}, {0.25, true}, {0.30, false}}, 1.0 / 60.0, clock::server_stamps, {1, 2}},
        };
        for (const click_case& c : cases)
        {
            latched_imgui imgui;
            // Covers at least 2.5 s, for example 3 frames of 1 s or 5 of 0.5 s. The last event is
            // at 1.65 s, so the frames after it would reveal a surplus click.
            const int frames = static_cast<int>(std::ceil(2.5 / c.frame_seconds));
            EXPECT_EQ(imgui.Clicks(c.events, c.frame_seconds, c.stamps, frames), c.clicks) << c.name;
        }
    }

    TEST(ImGuiClickLatch, AClickIsSeenWhereTheButtonWentDown)
    {
        latched_imgui imgui;
        std::vector<ImVec2> where;
        // Press and release both arrive in the first poll, and the click must still be seen,
        // exactly once.
        imgui.Clicks({{0.2, true, 30.0f, 40.0f}, {0.3, false, 30.0f, 40.0f}}, 1.0, clock::server_stamps, 3, &where);
        ASSERT_EQ(where.size(), 1u);
        EXPECT_EQ(where[0].x, 30.0f);
        EXPECT_EQ(where[0].y, 40.0f);
    }

    TEST(ImGuiClickLatch, AHeldButtonStaysDownUntilItsRelease)
    {
        latched_imgui imgui;
        std::vector<bool> down;
        const std::vector<mouse_event> events = {{0.2, true}, {2.2, false}};
        std::size_t next = 0;
        for (int frame = 1; frame <= 4; ++frame)
        {
            // Frames last one second, so the frame number is also the poll time. The press at 0.2
            // arrives in frame 1 and the release at 2.2 in frame 3; frame 2 has no event and must
            // keep the button down.
            for (; next < events.size() && events[next].at <= frame; ++next)
                imgui.queue.OnButton(0, events[next].press ? GLFW_PRESS : GLFW_RELEASE, frame, 100.0f, 100.0f, std::nullopt);
            ImGuiIO& io = ImGui::GetIO();
            io.DeltaTime = 1.0f;
            imgui.queue.BeginFrame(io);
            ImGui::NewFrame();
            down.push_back(ImGui::IsMouseDown(0));
            ImGui::EndFrame();
        }
        EXPECT_EQ(down, (std::vector<bool>{true, true, false, false}));
    }
}
