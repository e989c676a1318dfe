// window_fixture.hpp: the play window on a virtual display, and the starting field, per test.
#pragma once

#include <gtest/gtest.h>

namespace cirkulon::testing {

// The game from its start-up on, in the order the game starts it, with a real window and the
// fake clock at 1000 ms. The window and GLUT are set up once for the whole program, as the game
// does; each test builds paddle 0 and the starting field anew, and releases them after.
class WindowTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;
};

} // namespace cirkulon::testing
