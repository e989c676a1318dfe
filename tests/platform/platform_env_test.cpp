// platform_env_test.cpp: the desktop platform's environment: variables read and set only when
// unset, and the running program's directory.
#include "platform/platform_env.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

namespace cirkulon {
namespace {

// Checks the platform's environment calls against the C library's own, inside the test's process.
// The variable is unset at both ends of its test, so that neither an inherited value nor a
// leftover one changes a result.
constexpr const char *kVariable = "CIRKULON_PLATFORM_ENV_TEST";

TEST(PlatformEnv, AVariableIsSetByDefaultOnlyWhenUnset) {
    unsetenv(kVariable);
    EXPECT_EQ(platform_env_get(kVariable), std::nullopt);
    platform_env_default(kVariable, "first");
    EXPECT_EQ(platform_env_get(kVariable), "first");
    platform_env_default(kVariable, "second");
    EXPECT_EQ(platform_env_get(kVariable), "first") << "the value already there stands";
    setenv(kVariable, "", 1);
    EXPECT_EQ(platform_env_get(kVariable), "") << "set, and empty, is not unset";
    platform_env_default(kVariable, "third");
    EXPECT_EQ(platform_env_get(kVariable), "");
    unsetenv(kVariable);
}

TEST(PlatformEnv, TheProgramsDirectoryHoldsTheProgram) {
    const std::string directory = platform_program_directory();
    ASSERT_FALSE(directory.empty());
    EXPECT_EQ(directory.front(), '/');
    EXPECT_EQ(directory.back(), '/');
    // The name is joined with no separator, since the directory ends in '/'. The test's binary
    // must be named platform_env_test and stand there for this to hold.
    EXPECT_EQ(access((directory + "platform_env_test").c_str(), X_OK), 0) << directory;
}

} // namespace
} // namespace cirkulon
