#include "renderer/render_system.h"

#include "ecs/coordinator.h"
#include "platform/window_system.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

void render_system::OnSystemCreated()
{
    if (const window_system* windows = coordinator.GetSystem<window_system>()) window = windows->window;
}

void render_system::OnUpdate()
{
    // Nothing is drawn yet: the frame is only cleared, so the window shows a defined picture.
    if (window) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void render_system::OnPostUpdate()
{
    if (window) glfwSwapBuffers(window);
}
