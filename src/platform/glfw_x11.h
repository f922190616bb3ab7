#pragma once
// Only for sources compiled alone: Xlib's macros (None, Bool, Status) would clash with names
// elsewhere in a batch.
#include <X11/Xlib.h>

struct GLFWwindow;

// GLFW's X11 handles, declared here because its native-access header pulls in headers of X
// extensions the engine does not need.
extern "C" Display* glfwGetX11Display(void);
extern "C" ::Window glfwGetX11Window(GLFWwindow* window);
