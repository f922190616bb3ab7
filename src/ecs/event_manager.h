#pragma once
#include "ecs/event.h"

#include <memory>
#include <unordered_map>

namespace corvane::event
{
    namespace details
    {
        template <typename... Args>
        auto ArgumentsOf(const instance<Args...>*) -> instance<Args...>;

        // The instance<Args...> base of a typed event.
        template <typename T>
        using base_of = decltype(ArgumentsOf(static_cast<const T*>(nullptr)));
    }

    // Owns every typed event object and finds it by its guid.
    class manager
    {
    public:
        manager() = default;
        manager(const manager&) = delete;
        manager& operator=(const manager&) = delete;
        ~manager()
        {
            m_by_guid.clear();
            for (auto& event : m_owned) event.reset();
        }

        // Creates T; when its guid is already mapped the earlier object stays reachable.
        template <typename T>
        void RegisterEvent()
        {
            auto& owned = m_owned.emplace_back(std::make_unique<T>());
            m_by_guid.emplace(T::typedef_v.guid, owned.get());
        }

        template <typename T>
        T* FindEvent() const
        {
            auto found = m_by_guid.find(T::typedef_v.guid);
            return found == m_by_guid.end() ? nullptr : static_cast<T*>(found->second);
        }

        // Appends {Thunk of the subscriber's type, subscriber}, registering T first when missing.
        template <typename T, typename Subscriber, auto handler = &Subscriber::OnEvent>
        void Subscribe(Subscriber& subscriber)
        {
            if (!FindEvent<T>()) RegisterEvent<T>();
            Subscribe<T, Subscriber, handler>(*FindEvent<T>(), subscriber, static_cast<details::base_of<T>*>(nullptr));
        }

        // Raises T; an event nobody registered is not created and calls nothing.
        template <typename T, typename... Args>
        void BroadcastEvent(Args&&... args) const
        {
            if (const T* event = FindEvent<T>()) event->Fire(std::forward<Args>(args)...);
        }

        std::size_t OwnedCount() const noexcept { return m_owned.size(); }

    private:
        template <typename T, typename Subscriber, auto handler, typename... Args>
        void Subscribe(T& event, Subscriber& subscriber, instance<Args...>*)
        {
            event.Subscribe(&details::Thunk<Subscriber, handler, Args...>, &subscriber);
        }

        std::vector<std::unique_ptr<event_interface>> m_owned;
        std::unordered_map<u64, event_interface*> m_by_guid;
    };
}
