/*
 * Builds the game's application on a fake clock and checks that its constant, reported view size,
 * real window and scene view agree on 1024 by 576.
 */
#include "game/GameApplication.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace zeph;
using namespace zeph::game;

namespace {

TEST(GameApplicationTest, TheGameOpensA1024By576WindowAndView) {
    FakeTickClock clock;
    GameApplication application(&clock);
    EXPECT_EQ(GameApplication::kViewSize, sf::Vector2u(1024, 576));
    EXPECT_EQ(application.viewSize(), sf::Vector2u(1024, 576));
    EXPECT_EQ(application.window.getSize(), sf::Vector2u(1024, 576));
    EXPECT_EQ(application.sceneView().getSize(), sf::Vector2f(1024, 576));
}

} // namespace
