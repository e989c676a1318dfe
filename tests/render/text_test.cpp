// text_test.cpp: the counters' digit strings: their characters, their exact storage, no leaks.
#include "render/text_internal.hpp"

#include <gtest/gtest.h>

#include <malloc.h>

#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>
#include <string>

namespace {

// Array allocations seen while a test watches: how many are live and the last size asked for.
// The digit strings are char arrays, so this sees exactly the storage a conversion asks for.
bool g_watching = false;
long g_live_arrays = 0;
std::size_t g_last_array_size = 0;

void *allocate_array(std::size_t size) {
    void *block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    if (g_watching) {
        ++g_live_arrays;
        g_last_array_size = size;
    }
    return block;
}

void release_array(void *block) {
    if (block != nullptr && g_watching) {
        --g_live_arrays;
    }
    std::free(block);
}

} // namespace

void *operator new[](std::size_t size) {
    return allocate_array(size);
}
void operator delete[](void *block) noexcept {
    release_array(block);
}
void operator delete[](void *block, std::size_t) noexcept {
    release_array(block);
}

namespace cirkulon::testing {
namespace {

struct conversion {
    int value;
    const char *digits;
};

// Zero is one digit; the largest and smallest ints need all ten; a negative value has a
// leading minus sign (the remaining-bricks counter shows -1 once the mother brick falls).
constexpr conversion kConversions[] = {
    {0, "0"},     {7, "7"},
    {10, "10"},   {1000, "1000"},
    {150, "150"}, {2147483647, "2147483647"},
    {-1, "-1"},   {-150, "-150"},
    {-10, "-10"}, {INT_MIN, "-2147483648"},
};

void PrintTo(const conversion &c, std::ostream *out) {
    *out << c.value;
}

std::string case_name(const ::testing::TestParamInfo<conversion> &info) {
    const int value = info.param.value;
    return value < 0 ? "minus_" + std::string(info.param.digits + 1) : info.param.digits;
}

class TextIntToStringTest : public ::testing::TestWithParam<conversion> {
  protected:
    void SetUp() override {
        g_live_arrays = 0;
        g_last_array_size = 0;
        g_watching = true;
    }
    void TearDown() override { g_watching = false; }
};

TEST_P(TextIntToStringTest, HoldsExactlyTheCharactersAndTheTerminator) {
    const conversion &c = GetParam();
    const std::size_t expected_size = std::strlen(c.digits) + 1;
    {
        const std::unique_ptr<char[]> text = text_int_to_string(c.value);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(g_live_arrays, 1);
        EXPECT_EQ(g_last_array_size, expected_size) << "storage for " << c.value;
        // Compare the whole storage, terminator included, so nothing extra hides after it.
        EXPECT_EQ(std::memcmp(text.get(), c.digits, expected_size), 0)
            << "got \"" << std::string(text.get(), expected_size - 1) << "\"";
    }
    EXPECT_EQ(g_live_arrays, 0) << "the string outlived its owner";
}

INSTANTIATE_TEST_SUITE_P(Values, TextIntToStringTest, ::testing::ValuesIn(kConversions), case_name);

// Two strings are made per frame for the whole run: a million conversions leave the heap as
// they found it.
TEST(TextIntToStringMemory, ManyConversionsLeaveNothingBehind) {
    g_live_arrays = 0;
    g_watching = true;
    const std::size_t before = mallinfo2().uordblks;
    std::size_t total_length = 0;
    for (int i = 0; i < 1'000'000; ++i) {
        const int value = (i % 2 == 0) ? i * 2147 : -i;
        total_length += std::strlen(text_int_to_string(value).get());
    }
    const std::size_t after = mallinfo2().uordblks;
    g_watching = false;
    EXPECT_GT(total_length, 1'000'000u);
    EXPECT_EQ(g_live_arrays, 0);
    EXPECT_EQ(after, before);
}

} // namespace
} // namespace cirkulon::testing
