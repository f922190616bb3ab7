#pragma once

// The audio layer's types, for headers that only pass them along.
namespace corvane::audio
{
    class backend;
    class event_description;
    class event_instance;
    class studio_system;
    struct attributes_3d;
    struct bank_event;
    struct sound_data;
}
