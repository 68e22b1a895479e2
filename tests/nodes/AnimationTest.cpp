/*
 * Checks how sprite animations are read from JSON and how drawing moves them on. The fixture's
 * tests build a SpriteNode over a five-cell sheet; those about timing draw it into an off-screen
 * texture with a chosen frame time and read the cell back from textureRect, so no pixels are
 * compared. Draw time adds up in an animation's elapsed until it exceeds speed; then the next
 * frame shows and elapsed goes back to zero, unless a non-looping animation is already on its last
 * frame. The table at the end calls Animation::step directly, without a sprite.
 */
#include "engine/core/World.h"
#include "engine/nodes/SpriteNode.h"
#include "nodes/NodeTestFiles.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <vector>

using namespace zeph;

namespace {

// The speeds used with this frame time lie between two multiples of it, as 0.11 does between 6/60
// = 0.1 and 7/60 = 0.117, so rounding in the summed time cannot move a step to another draw.
const float sixtieth = 1.f / 60;

// Five 10-pixel cells; cell k is [10k, 0, 10, 10], so a frame's cell is textureRect.left / 10.
const char* const sheetText =
    R"({"texture": "IMG", "sprites": [[0, 0, 10, 10], [10, 0, 10, 10], [20, 0, 10, 10],
                                      [30, 0, 10, 10], [40, 0, 10, 10]]})";

class AnimationTest : public ::testing::Test {
protected:
    // The target must be created before a test draws into it. EXPECT is used because an ASSERT
    // returns from its function, which GoogleTest does not allow in a constructor.
    AnimationTest() {
        keepGraphicsOpen();
        EXPECT_TRUE(target.create(16, 16));
    }

    // A sprite over the five-cell sheet with the given "animations" object and extra members
    // of "sprite" (written after a comma, e.g. R"("animation": "walk")").
    std::unique_ptr<SpriteNode> makeSprite(const std::string& animations,
                                           const std::string& extra = "") {
        auto sprite = std::make_unique<SpriteNode>(&world);
        // The sheet starts at cell 4, so in a test whose animations leave that cell out, a 4 means
        // the rectangle was not touched. The comma before `extra` is added only when there is
        // something after it, as the JSON would not parse otherwise.
        Json::Value json = parseJson(R"({"sprite": {"sheet": )" + withImage(sheetText, image) +
                                     R"(, "index": 4, "animations": )" + animations +
                                     (extra.empty() ? "" : ", " + extra) + "}}");
        EXPECT_TRUE(sprite->load(json));
        return sprite;
    }

    // Draws `sprite` `count` times at `frameTime` and returns the cell shown at each draw.
    std::vector<int> drawFrames(SpriteNode& sprite, int count, float frameTime = sixtieth) {
        std::vector<int> cells;
        for (int i = 0; i < count; ++i) {
            sprite.draw(target, sf::RenderStates::Default, frameTime);
            // Read after the draw, so a step made by this draw already shows: at 0.5 s a frame, an
            // animation starting on cell 0 gives 1 as its first entry.
            cells.push_back(sprite.textureRect.left / 10);
        }
        return cells;
    }

    // Spells out runs of {cell, count}: {{3, 2}, {1, 3}} becomes 3, 3, 1, 1, 1.
    static std::vector<int> repeated(std::initializer_list<std::pair<int, int>> runs) {
        std::vector<int> cells;
        for (const auto& [cell, count] : runs) {
            cells.insert(cells.end(), count, cell);
        }
        return cells;
    }

    TempDir dir;
    // `dir` has to stay declared above this member: members are initialized in declaration order,
    // and the picture is written into that folder.
    std::string image =
        saveImage(dir, "five.png", 50, 10, [](unsigned, unsigned) { return sf::Color::Red; });
    World world{nullptr};
    sf::RenderTexture target;
};

TEST_F(AnimationTest, DescriptionDefaultsAndValues) {
    auto sprite = makeSprite(R"({"walk": {"frames": [0, 1]},
                                 "run": {"frames": [2], "speed": 0.25, "loop": false}})");
    ASSERT_EQ(sprite->animations.size(), 2u);
    const Animation& walk = sprite->animations.at("walk");
    EXPECT_EQ(walk.speed, 1.f);
    EXPECT_TRUE(walk.loop);
    EXPECT_EQ(walk.frames, (std::vector<sf::IntRect>{{0, 0, 10, 10}, {10, 0, 10, 10}}));
    const Animation& run = sprite->animations.at("run");
    EXPECT_EQ(run.speed, 0.25f);
    EXPECT_FALSE(run.loop);
    EXPECT_TRUE(sprite->animated);
    // The description names no current animation, so the name stays "default" although only "walk"
    // and "run" exist.
    EXPECT_EQ(sprite->currentAnimation, "default");
    // The sheet's index is shown until an animation steps.
    EXPECT_EQ(sprite->textureRect.left, 40);
}

// Time left over after a step is dropped. If it were carried, the third step would come at draw
// 20, since 20/60 = 0.333 is over 3 * 0.11 = 0.33; starting from zero each time puts it at draw
// 21.
TEST_F(AnimationTest, EachFrameIsHeldForTheFirstWholeNumberOfFramesOverItsSpeed) {
    auto sprite =
        makeSprite(R"({"walk": {"frames": [0, 1, 2], "speed": 0.11}})", R"("animation": "walk")");
    // 6/60 s is not over 0.11 s, 7/60 s is: the first frame shows for the six draws before the
    // first step, every later one for seven, and the first returns after the third.
    EXPECT_EQ(drawFrames(*sprite, 28), repeated({{0, 6}, {1, 7}, {2, 7}, {0, 7}, {1, 1}}));
}

TEST_F(AnimationTest, OvershootIsDroppedSoSlowFramesStepOncePerDraw) {
    auto sprite =
        makeSprite(R"({"walk": {"frames": [0, 1, 2], "speed": 0.11}})", R"("animation": "walk")");
    // Each 0.5 s frame is over the speed on its own: one step per draw, never two.
    EXPECT_EQ(drawFrames(*sprite, 5, 0.5f), (std::vector<int>{1, 2, 0, 1, 2}));
}

// The first sum over 0.04 is 3/60 = 0.05, so the third draw steps from cell 3 to cell 1. The next
// step would be at draw 6, one past the end of this test.
TEST_F(AnimationTest, DefaultAnimationPlaysWithoutBeingStarted) {
    auto sprite = makeSprite(R"({"default": {"frames": [3, 1], "speed": 0.04}})");
    EXPECT_EQ(drawFrames(*sprite, 5), repeated({{3, 2}, {1, 3}}));
}

TEST_F(AnimationTest, NonLoopingAnimationStopsOnItsLastFrameUntilRestarted) {
    auto sprite = makeSprite(R"({"once": {"frames": [0, 1, 2], "speed": 0.11, "loop": false}})",
                             R"("animation": "once")");
    int finished = 0;
    sprite->animations.at("once").onFinished = [&finished] { ++finished; };
    // Steps fall on draws 7 and 14, so cell 2 shows from draw 14 to draw 40, which is 27 draws.
    EXPECT_EQ(drawFrames(*sprite, 40), repeated({{0, 6}, {1, 7}, {2, 27}}));
    // Past the end at the 21st draw and again at every later draw.
    EXPECT_EQ(finished, 40 - 21 + 1);
    // The frame index stays on the last frame rather than moving past the end, so there is still a
    // valid frame to show.
    EXPECT_EQ(sprite->animations.at("once").frame, 2u);

    // Playing the animation that is already current rewinds it, but leaves the sprite's rectangle
    // to the next draw.
    sprite->playAnimation("once");
    EXPECT_EQ(sprite->textureRect.left, 20) << "the rectangle changes at the next draw";
    EXPECT_EQ(drawFrames(*sprite, 1), std::vector<int>{0});
}

TEST_F(AnimationTest, NextAnimationStartsOnceTheCurrentOneHasRunOut) {
    auto sprite = makeSprite(R"({"once": {"frames": [0, 1], "speed": 0.11, "loop": false},
                                 "idle": {"frames": [3, 4], "speed": 0.11}})");
    sprite->playAnimation("once", "idle");
    EXPECT_EQ(sprite->nextAnimation, "idle");
    // Draw 14 runs past the last frame: the rectangle stays for that draw, and idle shows its
    // first frame from the next one on.
    EXPECT_EQ(drawFrames(*sprite, 22), repeated({{0, 6}, {1, 8}, {3, 6}, {4, 2}}));
    // The queued name is used up when it takes over: "idle" becomes current and nextAnimation is
    // empty again.
    EXPECT_EQ(sprite->currentAnimation, "idle");
    EXPECT_EQ(sprite->nextAnimation, "");
}

TEST_F(AnimationTest, NextIsIgnoredByALoopingAnimation) {
    auto sprite = makeSprite(R"({"walk": {"frames": [0, 1], "speed": 0.11},
                                 "idle": {"frames": [3], "speed": 0.11}})");
    sprite->playAnimation("walk", "idle");
    // Steps fall on draws 7, 14, 21 and 28. A looping animation wraps instead of running out, so
    // the queued "idle" never gets its turn.
    EXPECT_EQ(drawFrames(*sprite, 30), repeated({{0, 6}, {1, 7}, {0, 7}, {1, 7}, {0, 3}}));
    EXPECT_EQ(sprite->currentAnimation, "walk");
}

TEST_F(AnimationTest, UnknownNameKeepsTheCurrentAnimationRunning) {
    auto sprite =
        makeSprite(R"({"walk": {"frames": [0, 1], "speed": 0.11}})", R"("animation": "walk")");
    // Eight draws leave "walk" on cell 1 with 1/60 s elapsed. Six more bring it to 7/60 s, so the
    // last of them steps back to cell 0; had the failed call below reset the time, all six would
    // show cell 1.
    drawFrames(*sprite, 8);
    StderrCapture capture;
    sprite->playAnimation("jump");
    EXPECT_EQ(capture.text(), "Animation 'jump'could not be found\n");
    EXPECT_EQ(sprite->currentAnimation, "walk");
    EXPECT_EQ(drawFrames(*sprite, 6), repeated({{1, 5}, {0, 1}}));
}

// At speed 0.01 each 1/60 s draw is over the limit, so every draw tries to step with no frame to
// go to. Looping and non-looping take different ways at the end of the list, hence both are tried.
TEST_F(AnimationTest, AnimationWithoutFramesLeavesTheRectangleAlone) {
    for (const char* loop : {"true", "false"}) {
        SCOPED_TRACE(loop);
        StderrCapture capture;
        auto sprite = makeSprite(
            std::string(R"({"default": {"frames": [], "speed": 0.01, "loop": )") + loop + "}}");
        EXPECT_TRUE(sprite->animated);
        EXPECT_EQ(drawFrames(*sprite, 5), repeated({{4, 5}}));
        EXPECT_EQ(sprite->animations.at("default").frame, 0u);
    }
}

TEST_F(AnimationTest, LoadingProblemsAreReportedOneLineEach) {
    struct Case {
        const char* animations;
        const char* extra;
        const char* message;
        // Frames of "a" after loading; -1 when "a" is not added.
        int frames;
    };
    // The first number in a message is the position in the "frames" list, the second the cell
    // asked for. Bad entries are left out one by one: [9, -1, 5, 2] keeps only cell 2, as the
    // sheet has cells 0 to 4. A list with nothing valid still adds an animation with zero frames,
    // while a missing or non-array "frames" adds none.
    const Case cases[] = {
        {R"({"a": {"frames": [0, 9]}})", "", "Frame 1is invalid. Frame 9 doesnt exist.\n", 1},
        {R"({"a": {"frames": [9, -1, 5, 2]}})", "",
         "Frame 0is invalid. Frame 9 doesnt exist.\nFrame 1is invalid. Frame -1 doesnt exist.\n"
         "Frame 2is invalid. Frame 5 doesnt exist.\n",
         1},
        {R"({"a": {"frames": ["x", 1]}})", "", "Frame 0is invalid. Frame \"x\" doesnt exist.\n", 1},
        {R"({"a": {"frames": [7]}})", "", "Frame 0is invalid. Frame 7 doesnt exist.\n", 0},
        {R"({"a": {"speed": 2}})", "", "Couldnt load animation, no frames\n", -1},
        {R"({"a": {"frames": 3}})", "", "Couldnt load animation, no frames\n", -1},
        {R"({"a": 4})", "", "Couldnt load animation, no frames\n", -1},
        {R"({"a": {"frames": [1]}})", R"("animation": "b")", "Animation 'b'could not be found\n",
         1},
        {R"({"a": {"frames": [1], "speed": "fast"}})", "",
         "Key 'speed' should be a number, using the default\n", 1},
        // Not an object: no animations at all, and nothing to report.
        {R"([{"frames": [1]}])", "", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.animations);
        // Must be in place before makeSprite, because the messages are written while the sprite
        // loads.
        StderrCapture capture;
        auto sprite = makeSprite(c.animations, c.extra);
        EXPECT_EQ(capture.text(), c.message);
        const auto found = sprite->animations.find("a");
        if (c.frames < 0) {
            EXPECT_EQ(found, sprite->animations.end());
        } else {
            // ASSERT, since the next line dereferences the iterator.
            ASSERT_NE(found, sprite->animations.end());
            EXPECT_EQ(found->second.frames.size(), static_cast<std::size_t>(c.frames));
        }
    }
}

TEST(AnimationStepTest, TableOfSingleSteps) {
    // One call of step: the state before it, the time given, and the state after. The limit is
    // strict, so 0 + 0.1 at speed 0.1 does not step, while 0.05 + 0.06 does and its extra 0.01 is
    // dropped. On the last frame a looping animation wraps without calling onFinished; a
    // non-looping one calls it and keeps its 0.2 elapsed.
    struct Case {
        const char* name;
        bool loop;
        unsigned frame;
        float elapsed;
        float frameTime;
        unsigned frameAfter;
        float elapsedAfter;
        int finishedCalls;
    };
    // Three frames, speed 0.1.
    const Case cases[] = {
        {"not yet over", true, 0, 0.f, 0.1f, 0, 0.1f, 0},
        {"over steps and resets", true, 0, 0.05f, 0.06f, 1, 0.f, 0},
        {"wraps when looping", true, 2, 0.f, 0.2f, 0, 0.f, 0},
        {"stays and keeps time", false, 2, 0.f, 0.2f, 2, 0.2f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Animation animation;
        animation.frames = {{0, 0, 1, 1}, {1, 0, 1, 1}, {2, 0, 1, 1}};
        animation.speed = 0.1f;
        animation.loop = c.loop;
        animation.frame = c.frame;
        animation.elapsed = c.elapsed;
        int finished = 0;
        animation.onFinished = [&finished] { ++finished; };
        animation.step(c.frameTime);
        EXPECT_EQ(animation.frame, c.frameAfter);
        EXPECT_FLOAT_EQ(animation.elapsed, c.elapsedAfter);
        EXPECT_EQ(finished, c.finishedCalls);
        ASSERT_NE(animation.currentFrame(), nullptr);
        EXPECT_EQ(animation.currentFrame()->left, static_cast<int>(c.frameAfter));
    }
    // With no frames a step has to be harmless and currentFrame returns null, so callers must
    // check the pointer before using it.
    Animation empty;
    empty.step(1.f);
    EXPECT_EQ(empty.currentFrame(), nullptr);
}

} // namespace
