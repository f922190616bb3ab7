/*
 * Exercises reserving, committing and decommitting real pages, and the rounding of byte counts to
 * whole pages.
 */
#include "platform/virtual_memory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    using namespace corvane::platform;

    TEST(VirtualMemory, DecommittedPageReadsZeroWhenCommittedAgain)
    {
        constexpr std::size_t bytes = 4 * page_size;
        auto* base = static_cast<unsigned char*>(Reserve(bytes));
        ASSERT_NE(base, nullptr);

        ASSERT_TRUE(Commit(base + page_size, page_size));
        // Without this nonzero fill, the zero check below could pass even if Decommit kept the old
        // contents.
        std::memset(base + page_size, 0xab, page_size);
        ASSERT_TRUE(Decommit(base + page_size, page_size));
        ASSERT_TRUE(Commit(base + page_size, page_size));
        for (std::size_t i = 0; i < page_size; ++i)
            ASSERT_EQ(base[page_size + i], 0) << "byte " << i;

        Release(base, bytes);
    }

    TEST(VirtualMemory, ReserveOfNothingFails)
    {
        EXPECT_EQ(Reserve(0), nullptr);
    }

    TEST(VirtualMemory, RoundsToWholePages)
    {
        EXPECT_EQ(RoundUpToPages(1), page_size);
        // An exact multiple gains no page; a version that always added one would still pass the
        // checks either side.
        EXPECT_EQ(RoundUpToPages(page_size), page_size);
        EXPECT_EQ(RoundUpToPages(page_size + 1), 2 * page_size);
    }
}
