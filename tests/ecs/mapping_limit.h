#pragma once
#include "platform/sanitized_build.h"

#include <cstddef>
#include <cstdio>
#include <vector>

#include <sys/mman.h>

namespace corvane::test
{
    // The address sanitizer's runtime maps memory of its own at moments no test controls (thread
    // storage, shadow pages), so a process run out of mappings fails inside the sanitizer before
    // the storage is reached. The Release run keeps these tests.
    constexpr bool sanitizer_maps_memory = sanitized_build;

    // The memory mappings this process holds now: one line each in /proc/self/maps.
    inline std::size_t MappingsInUse()
    {
        std::size_t count = 0;
        if (std::FILE* maps = std::fopen("/proc/self/maps", "r"))
        {
            for (int c = std::fgetc(maps); c != EOF; c = std::fgetc(maps)) count += c == '\n';
            std::fclose(maps);
        }
        return count;
    }

    inline void GiveBackMappings(std::vector<void*>& made, std::size_t count)
    {
        for (std::size_t i = 0; i < count && !made.empty(); ++i)
        {
            ::munmap(made.back(), 4096);
            made.pop_back();
        }
    }

    // Uses up the memory mappings the kernel allows this process (vm.max_map_count), then gives
    // `spare` of them back. Neighbouring pages alternate between two protections, and neither is
    // the pools' own, so that no new mapping can merge into one of them. For a child process
    // only: the pages are never given back.
    inline std::vector<void*> UseUpMappings(std::size_t spare)
    {
        std::vector<void*> made;
        made.reserve(1 << 20); // growing it later would itself need a mapping
        for (int protection = PROT_READ;; protection = protection == PROT_READ ? PROT_READ | PROT_WRITE : PROT_READ)
        {
            void* page = ::mmap(nullptr, 4096, protection, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (page == MAP_FAILED || made.size() == made.capacity()) break;
            made.push_back(page);
        }
        GiveBackMappings(made, spare);
        return made;
    }
}
