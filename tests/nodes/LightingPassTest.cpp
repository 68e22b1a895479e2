/*
 * Checks how a world's "light" settings, its ambient colour and its light nodes end up as a light
 * map laid over the drawn scene. Most tests follow one path: load a JSON description, run an
 * update, draw into a render texture cleared to white and read pixels back, so that a pixel shows
 * the light map's own colour. Shaders are read through relative paths while a World is
 * constructed, so the working directory and the shader files must be in place before that. The map
 * itself is made by the first draw, and a later draw renews it only if an update has run since the
 * previous one.
 */
#include "engine/nodes/LightingPass.h"
#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "engine/nodes/LightNode.h"
#include "engine/scene/NodeFactory.h"
#include "nodes/NodeTestFiles.h"
#include "support/TestSupport.h"
#include "support/WorkingDirectory.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

using namespace zeph;

namespace {

const sf::Time tick = sf::seconds(1.f / 60);

// Counts how often the pass draws it into the light map.
class CountingLight : public LightNode {
public:
    using LightNode::LightNode;
    // Counts the call and then forwards it, so the light still shows in the map and a test can
    // check pixels and the count together.
    void drawLight(sf::RenderTarget& target, sf::RenderStates states) override {
        ++drawn;
        LightNode::drawLight(target, states);
    }
    int drawn = 0;
};

// The colour cases pin down the conversions. Array members wrap to eight bits, so 300 becomes 300
// - 256 = 44 and -1 becomes 255, and members left out are 255. A whole number puts its lowest byte
// in blue and leaves alpha 0, so 356 = 256 + 100 gives the same colour as 100.
TEST(LightingPassTest, LightSettingsOfTheWorld) {
    struct Case {
        const char* description;
        bool enabled;
        sf::Color ambient;
        const char* message;
    };
    const Case cases[] = {
        {R"({})", true, sf::Color::White, ""},
        {R"({"light": {}})", true, sf::Color::White, ""},
        {R"({"light": []})", true, sf::Color::White, ""},
        {R"({"light": {"enabled": false}})", false, sf::Color::White, ""},
        {R"({"light": {"ambient": [10, 20, 30]}})", true, sf::Color(10, 20, 30, 255), ""},
        {R"({"light": {"ambient": [10, 20, 30, 40]}})", true, sf::Color(10, 20, 30, 40), ""},
        {R"({"light": {"ambient": 100}})", true, sf::Color(0, 0, 100, 0), ""},
        {R"({"light": {"ambient": 356}})", true, sf::Color(0, 0, 100, 0), ""},
        {R"({"light": {"ambient": [300, -1]}})", true, sf::Color(44, 255, 255, 255), ""},
        {R"({"light": {"ambient": "dark"}})", true, sf::Color::White,
         "Key 'ambient' should be an array [r, g, b, a] or a whole number, using the default\n"},
        {R"({"light": 5})", true, sf::Color::White,
         "Key 'light' should be an object, using the default\n"},
        {R"({"light": "off"})", true, sf::Color::White,
         "Key 'light' should be an object, using the default\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        // A new World for each case keeps the settings of one case from passing for the defaults
        // of the next.
        World world(nullptr);
        Json::Value json = parseJson(c.description);
        StderrCapture capture;
        // Loading succeeds even when "light" has the wrong type: the value falls back with one
        // message and the rest of the world is kept.
        ASSERT_TRUE(world.load(json));
        EXPECT_EQ(world.lighting.enabled, c.enabled);
        EXPECT_EQ(world.lighting.ambient, c.ambient);
        EXPECT_EQ(capture.text(), c.message);
    }
}

TEST(LightingPassTest, BlurStepsAreTwoPixelsOfTheMap) {
    const auto [vertical, horizontal] = LightingPass::blurOffsets({1024, 576});
    // Offsets are in texture coordinates, where the whole map is 1 long: 2 / 576 = 0.00347222 down
    // and 2 / 1024 = 0.001953125 across. The vertical step comes first in the pair.
    EXPECT_EQ(vertical, sf::Vector2f(0, 0.0034722222f));
    EXPECT_EQ(horizontal, sf::Vector2f(0.001953125f, 0));
}

TEST(LightingPassTest, WorldWithoutApplicationHasNoLightMap) {
    World world(nullptr);
    EXPECT_FALSE(world.lighting.mapReady);
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(20, 20));
    target.clear(sf::Color::White);
    // Black ambient would turn the white target black if a map were laid over it, so a pixel that
    // stays white proves that nothing was.
    Json::Value json = parseJson(R"({"light": {"ambient": [0, 0, 0]}})");
    world.load(json);
    world.update(tick);
    world.draw(target, sf::RenderStates::Default, 1.f / 60);
    EXPECT_EQ(snapshot(target).getPixel(10, 10), sf::Color::White);
}

// A World in a real 1024 x 576 application window, its shaders taken from the source tree, drawn
// into a render texture of the window's size cleared to white.
class LightingPassSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        keepGraphicsOpen();
        target.create(1024, 576);
    }

    void load(const std::string& description) {
        // A failed ASSERT leaves only this helper; the calling test carries on.
        Json::Value json = parseJson(description);
        ASSERT_TRUE(world.load(json));
    }

    // Makes a light of the given class from its description and hands it to the world. The parent
    // is set only while the light loads and is cleared again before addChild links the two. The
    // load is checked with EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    template <class Light = LightNode> Light* addLight(const std::string& description) {
        auto* light = new Light(&world);
        light->parent = &world;
        Json::Value json = parseJson(description);
        EXPECT_TRUE(light->load(json));
        light->parent = nullptr;
        world.addChild(light);
        return light;
    }

    // Draws one frame without updating the world, so a test decides itself whether a tick comes
    // between two frames.
    sf::Image frame() {
        target.clear(sf::Color::White);
        world.draw(target, sf::RenderStates::Default, 1.f / 60);
        return snapshot(target);
    }

    // The order of these members matters: the directory must be set before the world looks for its
    // shaders, and the world needs a finished application. Destruction runs the other way, so the
    // world goes before the application it points to.
    WorkingDirectory sources{ZEPH_SOURCE_DIR};
    Application application;
    World world{&application};
    sf::RenderTexture target;
};

TEST_F(LightingPassSceneTest, MapHasTheWindowsSizeAndTheBlurIsBuilt) {
    EXPECT_TRUE(world.lighting.shaderUsable);
    EXPECT_TRUE(world.lighting.blurReady);
    // The render textures are made by the first frame, on the thread that draws into them.
    EXPECT_EQ(world.lighting.lightMap, nullptr);
    frame();
    ASSERT_TRUE(world.lighting.mapReady);
    EXPECT_EQ(world.lighting.lightMap->getSize(), sf::Vector2u(1024, 576));
    EXPECT_EQ(world.lighting.blurTexture->getSize(), sf::Vector2u(1024, 576));
}

TEST_F(LightingPassSceneTest, AmbientWithoutLightsDarkensAWhiteSceneEvenly) {
    load(R"({"light": {"ambient": [64, 64, 64]}})");
    world.update(tick);
    const sf::Image shot = frame();
    // Corners and edges are sampled as well as the middle, since a blur that read past the map's
    // border would show there first.
    for (const sf::Vector2u at : {sf::Vector2u(0, 0), sf::Vector2u(1023, 575),
                                  sf::Vector2u(512, 288), sf::Vector2u(3, 570)}) {
        EXPECT_EQ(shot.getPixel(at.x, at.y), sf::Color(64, 64, 64, 255)) << at.x << ", " << at.y;
    }
}

TEST_F(LightingPassSceneTest, WhiteAmbientOrDisabledLightingLeavesTheScene) {
    // Both descriptions go into the same world, one after the other. The second has a dark
    // ambient, so only "enabled": false can keep the scene white.
    for (const char* description :
         {R"({})", R"({"light": {"enabled": false, "ambient": [64, 64, 64]}})"}) {
        SCOPED_TRACE(description);
        load(description);
        world.update(tick);
        const sf::Image shot = frame();
        EXPECT_EQ(shot.getPixel(100, 100), sf::Color::White);
        EXPECT_EQ(shot.getPixel(1000, 500), sf::Color::White);
    }
}

TEST_F(LightingPassSceneTest, LightsShineThroughTheDarkWhereTheViewShowsThem) {
    load(R"({"light": {"ambient": [0, 0, 0]}})");
    addLight(R"({"position": [700, 200], "radius": 100})");
    // Scrolled: world x 700 shows at window x 200.
    const sf::View scrolled(sf::FloatRect(500, 0, 1024, 576));
    // The window and the render texture get the same view, so the light map and the scene beneath
    // it cannot disagree about the scrolling.
    application.window.setView(scrolled);
    target.setView(scrolled);
    world.update(tick);
    const sf::Image shot = frame();
    // The light's centre is at 700 - 500 = 200. At x 250 the distance is 50, half the radius, and
    // about half the brightness is left. The point at y 320 is 120 away and stays black, and so
    // does window x 700, where the light would appear if scrolling were ignored.
    EXPECT_GE(shot.getPixel(200, 200).r, 230);
    EXPECT_NEAR(shot.getPixel(250, 200).r, 128, 8);
    EXPECT_EQ(shot.getPixel(200, 320), sf::Color(0, 0, 0, 255));
    EXPECT_EQ(shot.getPixel(700, 200), sf::Color(0, 0, 0, 255));
}

TEST_F(LightingPassSceneTest, MapIsRebuiltOnceAfterAnyNumberOfTicks) {
    load(R"({"light": {"ambient": [0, 0, 0]}})");
    auto* light = addLight<CountingLight>(R"({"position": [200, 200], "radius": 100})");
    // A new pass starts dirty: the first frame builds the map.
    frame();
    EXPECT_EQ(light->drawn, 1);
    // Three updates lead to one redraw, because an update only marks the map as outdated and the
    // next frame rebuilds it.
    for (int i = 0; i < 3; ++i) {
        world.update(tick);
    }
    frame();
    EXPECT_EQ(light->drawn, 2);
    // Without a tick the previous map is composited again, unchanged.
    light->setPosition(600, 200);
    const sf::Image again = frame();
    EXPECT_EQ(light->drawn, 2);
    EXPECT_GE(again.getPixel(200, 200).r, 230);
    EXPECT_EQ(again.getPixel(600, 200).r, 0);
    world.update(tick);
    const sf::Image moved = frame();
    EXPECT_EQ(light->drawn, 3);
    EXPECT_EQ(moved.getPixel(200, 200).r, 0);
    EXPECT_GE(moved.getPixel(600, 200).r, 230);
}

// Shader files of the test's own, in a directory of their own, used as the working directory.
class ShaderFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        keepGraphicsOpen();
        std::filesystem::create_directories(dir.path / "assets/shader");
    }
    // Call this before constructing the World that should use the file.
    void writeShader(const std::string& name, const std::string& text) {
        dir.write("assets/shader/" + name, text);
    }
    TempDir dir;
};

const char* const passThroughVertex = R"(#version 120
void main() {
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    gl_TexCoord[0] = gl_MultiTexCoord0;
})";

// Each pass writes (x, previous red + x, y + previous blue, 1 - y), with (x, y) its offset factor
// times 100: the result shows the second pass's x, both passes' x, both passes' y and the
// second pass's y, and that the second pass read what the first one wrote.
TEST_F(ShaderFilesTest, BlurPassesGetTheirOffsetsAndSources) {
    writeShader("fullpass.vert", passThroughVertex);
    writeShader("blur.frag", R"(#version 120
uniform sampler2D source;
uniform vec2 offsetFactor;
void main() {
    vec4 before = texture2D(source, gl_TexCoord[0].xy);
    gl_FragColor = vec4(offsetFactor.x * 100.0, before.r + offsetFactor.x * 100.0,
                        offsetFactor.y * 100.0 + before.b, 1.0 - offsetFactor.y * 100.0);
})");
    WorkingDirectory inside(dir.path);
    Application application;
    World world(&application);
    ASSERT_TRUE(world.lighting.blurReady);
    // Black ambient makes the first pass read red and blue as 0, so the offsets alone decide the
    // result.
    Json::Value json = parseJson(R"({"light": {"ambient": [0, 0, 0, 255]}})");
    world.load(json);
    world.update(tick);
    sf::RenderTexture target;
    // The target is much smaller than the window on purpose: the expected offsets follow from the
    // 1024 x 576 map, not from the 16 x 16 target.
    ASSERT_TRUE(target.create(16, 16));
    target.clear(sf::Color::White);
    world.draw(target, sf::RenderStates::Default, 1.f / 60);
    const sf::Color shown = snapshot(target).getPixel(8, 8);
    // First pass (0, 200 / 576), second (200 / 1024, 0).
    EXPECT_NEAR(shown.r, 0.1953125 * 255, 1.5);
    // The first pass leaves red 0 and blue 0.347; the second writes red 0.195, green 0 + 0.195,
    // blue 0 + 0.347 and alpha 1. In the opposite order red would end at 0. The tolerance covers
    // rounding to eight bits in each pass.
    EXPECT_NEAR(shown.g, 0.1953125 * 255, 1.5);
    EXPECT_NEAR(shown.b, 0.3472222 * 255, 1.5);
    EXPECT_EQ(shown.a, 255);
}

TEST_F(ShaderFilesTest, MissingBrokenOrPipedShadersLeaveTheMapUnblurred) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
        const char* message;
    };
    // The cases share one directory and build on each other: the first needs it empty, and the
    // second adds the vertex shader so that the complaint moves on to the fragment shader.
    const Case cases[] = {
        {"missing", [] {},
         "Shader file 'assets/shader/fullpass.vert' is missing or not a plain file; lights are "
         "drawn without blur\n"},
        {"pipe",
         [this] {
             // Opening a named pipe for reading waits until someone writes to it, so a loader that
             // did not check the file type first would hang here.
             writeShader("fullpass.vert", passThroughVertex);
             ::mkfifo(dir.file("assets/shader/blur.frag").c_str(), 0600);
         },
         "Shader file 'assets/shader/blur.frag' is missing or not a plain file; lights are drawn "
         "without blur\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        WorkingDirectory inside(dir.path);
        Application application;
        StderrCapture capture;
        World world(&application);
        EXPECT_EQ(capture.text(), c.message);
        EXPECT_FALSE(world.lighting.blurReady);
        sf::RenderTexture target;
        ASSERT_TRUE(target.create(8, 8));
        // This draw only has the map created; it must become ready although the blur is not.
        world.draw(target, sf::RenderStates::Default, 1.f / 60);
        EXPECT_TRUE(world.lighting.mapReady);
    }
}

TEST_F(ShaderFilesTest, ShaderThatDoesNotCompileIsReportedAndLightsStillShow) {
    writeShader("fullpass.vert", passThroughVertex);
    writeShader("blur.frag", "#version 120\nvoid main() { this is not glsl }\n");
    WorkingDirectory inside(dir.path);
    Application application;
    StderrCapture capture;
    World world(&application);
    // The message is searched for rather than compared whole, because the output can also hold the
    // shader compiler's own text, which differs between drivers.
    EXPECT_NE(capture.text().find("Blur shader from 'assets/shader/fullpass.vert' and "
                                  "'assets/shader/blur.frag' could not be built; lights are "
                                  "drawn without blur\n"),
              std::string::npos)
        << capture.text();
    EXPECT_FALSE(world.lighting.blurReady);

    Json::Value json = parseJson(R"({"light": {"ambient": [0, 0, 0]}})");
    world.load(json);
    Json::Value light = parseJson(R"({"type": "light", "position": [100, 100], "radius": 50})");
    world.addChild(createNode(&world, light));
    world.update(tick);
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(200, 200));
    target.clear(sf::Color::White);
    world.draw(target, sf::RenderStates::Default, 1.f / 60);
    const sf::Image shot = snapshot(target);
    EXPECT_GE(shot.getPixel(100, 100).r, 240);
    // This point is 60 pixels from the centre, outside the radius of 50, so only the black ambient
    // reaches it.
    EXPECT_EQ(shot.getPixel(100, 160), sf::Color(0, 0, 0, 255));
}

} // namespace
