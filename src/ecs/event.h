#pragma once
#include "ecs/types.h"

#include <vector>

namespace corvane::event
{
    // Lets the event manager own events of any argument list.
    class event_interface
    {
    public:
        virtual ~event_interface() = default;
    };

    namespace type
    {
        // Declared by every typed event as `static constexpr type::info typedef_v`.
        struct info
        {
            u64 guid;
        };
    }

    // An ordered list of {function, context} delegates. Raising calls each in
    // subscription order and hands the arguments on by reference, so a handler
    // sees what earlier handlers changed.
    template <typename... Args>
    class instance : public event_interface
    {
    public:
        using function = void (*)(void* context, Args... args);

        struct delegate
        {
            function call;
            void* context;
        };

        void Subscribe(function call, void* context) { delegates.push_back({call, context}); }

        void Fire(Args... args) const
        {
            const auto end = delegates.size();
            for (std::size_t i = 0; i < end; ++i)
                delegates[i].call(delegates[i].context, args...);
        }

        std::vector<delegate> delegates;
    };

    namespace details
    {
        // The delegate function of subscribing type T: calls T's handler on the context.
        template <typename T, auto handler = &T::OnEvent, typename... Args>
        void Thunk(void* context, Args... args)
        {
            (static_cast<T*>(context)->*handler)(args...);
        }
    }
}
