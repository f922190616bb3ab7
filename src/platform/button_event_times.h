#pragma once
#include "ecs/types.h"

#include <optional>
#include <vector>

struct GLFWwindow;

namespace corvane::platform
{
    // A mouse-button event waiting for the window's next poll, with the time the display server
    // gave it (milliseconds of the server's clock, wrapping after 2^32) and where the pointer was
    // then (window pixels).
    struct button_stamp
    {
        int button = 0; // GLFW's number
        bool press = false;
        u32 milliseconds = 0;
        int x = 0;
        int y = 0;
    };

    // The button events of `window` that wait in the display connection, in order, without
    // taking them: the window's callbacks get them at the next poll but never their times. None
    // where the window system tells no times (events sent by another program carry none).
    std::vector<button_stamp> WaitingButtonStamps(GLFWwindow* window);

    // A pointer motion waiting for the window's next poll: where it brings the pointer (window
    // pixels) and the display server's time of it, as above.
    struct motion_stamp
    {
        int x = 0;
        int y = 0;
        u32 milliseconds = 0;
    };

    // The pointer motions over `window` that wait in the display connection, in order, without
    // taking them; none where the window system tells no times.
    std::vector<motion_stamp> WaitingMotionStamps(GLFWwindow* window);

    // A key event waiting for the window's next poll: the key's number at the display server
    // (which GLFW reports as the scancode) and the server's time of it, as above.
    struct key_stamp
    {
        int scancode = 0;
        bool press = false;
        u32 milliseconds = 0;
    };

    // The key events of `window` that wait in the display connection, in order, without taking
    // them; none where the window system tells no times.
    std::vector<key_stamp> WaitingKeyStamps(GLFWwindow* window);

    // The display server's clock now, in the milliseconds of the stamps above: it costs a round
    // trip to the server. None where the window system tells no times.
    std::optional<u32> ServerTime(GLFWwindow* window);
}
