/*
 * Keeps one world pointer that threads can share, null until set.
 */
#include "scripting/script_world.h"

#include <atomic>

namespace corvane::mono
{
    namespace
    {
        std::atomic<coordinator::instance*> script_world{nullptr};
    }

    // Acquire pairs with the release below: a thread that reads the pointer also sees what was
    // written before it was set.
    coordinator::instance* ScriptWorld() noexcept { return script_world.load(std::memory_order_acquire); }
    void SetScriptWorld(coordinator::instance* world) noexcept { script_world.store(world, std::memory_order_release); }
}
