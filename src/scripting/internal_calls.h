#pragma once
#include <cstddef>
#include <span>

namespace corvane::mono
{
    // One engine function that scripts call, under the managed name it is registered with:
    // "CSScript.<class>::<method>(<parameter types>)".
    struct internal_call
    {
        const char* managed_name;
        const void* function; // as registered: behind the main thread check where there is one
    };

    constexpr std::size_t internal_call_count = 216;

    // Every internal call, in registration order.
    std::span<const internal_call, internal_call_count> InternalCalls() noexcept;

    // Registers every internal call with the runtime; once per process, before managed code runs,
    // on the thread that runs the engine's frames. Called on any other thread, every call but
    // Application.NotifyDone and Debug.Log throws a managed InvalidOperationException
    // ("<class>.<method> can only be called from the main thread") and leaves the engine alone.
    void RegisterInternalCalls();
}
