#pragma once

// The runtime leaves this type to whoever creates a profiler. The engine's profilers keep
// nothing in it: each is one of these, only told apart by its address.
struct _MonoProfiler
{
};
