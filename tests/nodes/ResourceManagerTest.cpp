/*
 * Exercises a manager that hands out textures, JSON sheets and shader programs on request and
 * keeps each result, failures included, for the next request. The texture tests follow one path: a
 * name is requested, its picture is decoded, and the graphics texture is made only when the
 * picture is first used, with a checkerboard standing in where loading or that later step fails.
 * Forgetting a name is what opens the way to a second read. Each test calls keepGraphicsOpen first
 * and then works on its own local manager, except the last, which uses the shared global one.
 */
#include "engine/nodes/ResourceManager.h"
#include "engine/nodes/SharedTexture.h"
#include "nodes/NodeTestFiles.h"
#include "support/TestSupport.h"

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Graphics/Vertex.hpp>
#include <gtest/gtest.h>

using namespace zeph;

namespace {

// The blue part is 220, so this is not sf::Color::Magenta, whose blue is 255. The pixel checks
// compare exactly and need this value.
const sf::Color magenta(255, 0, 220, 255);
const sf::Color black(0, 0, 0, 255);

TEST(ResourceManagerTest, FallbackIsA110PixelCheckerboardOf10PixelBlocks) {
    keepGraphicsOpen();
    ResourceManager manager;
    const sf::Image image = manager.missingTexture.copyToImage();
    // This has to stop the test on failure, because getPixel does not check its coordinates and
    // the loops below would read outside a smaller image.
    ASSERT_EQ(image.getSize(), sf::Vector2u(110, 110));
    for (unsigned y = 0; y < 110; ++y) {
        for (unsigned x = 0; x < 110; ++x) {
            // Integer division gives the block index, and the parity of the two indices picks the
            // colour. Pixel (10, 0) gives 1 + 0 = 1, odd, so black; pixel (10, 10) gives 1 + 1 =
            // 2, even, so magenta.
            const bool odd = (x / 10 + y / 10) % 2 == 1;
            ASSERT_EQ(image.getPixel(x, y), odd ? black : magenta) << "at " << x << ", " << y;
        }
    }
    // Block edges, spelled out.
    struct Point {
        unsigned x, y;
        sf::Color expected;
    };
    // These expectations are written by hand, so they do not depend on the parity formula above.
    // With 11 blocks a side the last block has index 10, which makes (109, 0) and (109, 109)
    // magenta like the origin, while (99, 0) lies in block 9 and is black.
    for (const Point& point : {Point{0, 0, magenta}, Point{9, 9, magenta}, Point{10, 0, black},
                               Point{0, 10, black}, Point{10, 10, magenta}, Point{109, 0, magenta},
                               Point{99, 0, black}, Point{109, 109, magenta}}) {
        EXPECT_EQ(image.getPixel(point.x, point.y), point.expected)
            << "at " << point.x << ", " << point.y;
    }
    EXPECT_TRUE(manager.missingTexture.isRepeated());
    EXPECT_FALSE(manager.missingTexture.isSmooth());
}

// The viewer's path: a forgotten name is read again at its next request, while what was
// handed out before stays usable by the scene still on screen.
TEST(ResourceManagerTest, AForgottenFileIsReadAgainAndTheOldObjectsStayValid) {
    keepGraphicsOpen();
    TempDir dir;
    const std::string picture =
        saveImage(dir, "a.png", 4, 4, [](unsigned, unsigned) { return sf::Color::Red; });
    const std::string sheetFile = dir.write("sheet.json", R"({ "sprites": [ [ 0, 0, 1, 1 ] ] })");
    const std::string missing = dir.file("later.png");
    ResourceManager manager;
    zeph::SharedTexture* oldTexture = manager.getTexture(picture);
    // The reference is bound to the manager's own value and not copied, so the later size check
    // through it also shows that forgetting did not destroy or overwrite that value.
    const Json::Value& oldSheet = manager.getSheet(sheetFile);
    {
        StderrCapture quiet;
        // This failed request leaves a remembered failure under the name before the file exists,
        // which sets up the last check of the test.
        EXPECT_EQ(manager.getTexture(missing), &manager.missingTexture);
    }

    // The new files differ from the old in size, colour or sprite count, so each later check can
    // tell which version it is looking at.
    saveImage(dir, "a.png", 8, 2, [](unsigned, unsigned) { return sf::Color::Blue; });
    dir.write("sheet.json", R"({ "sprites": [ [ 0, 0, 1, 1 ], [ 1, 0, 1, 1 ] ] })");
    saveImage(dir, "later.png", 2, 2, [](unsigned, unsigned) { return sf::Color::Green; });
    // The same call serves a texture name, a sheet name and a name that failed to load.
    for (const std::string& file : {picture, sheetFile, missing}) {
        manager.forgetFile(file);
    }
    // A name that was never requested must be accepted without disturbing the others. There is no
    // direct check, only that the test carries on and the checks below hold.
    manager.forgetFile(dir.file("never-asked.png"));

    zeph::SharedTexture* newTexture = manager.getTexture(picture);
    // Different addresses are guaranteed here only because the old object is still alive; a freed
    // one could have its address reused.
    ASSERT_NE(newTexture, oldTexture);
    EXPECT_EQ(newTexture->copyToImage().getPixel(0, 0), sf::Color::Blue);
    EXPECT_EQ(oldTexture->getSize(), sf::Vector2u(4, 4));
    EXPECT_EQ(oldTexture->copyToImage().getPixel(0, 0), sf::Color::Red);
    EXPECT_EQ(manager.getSheet(sheetFile)["sprites"].size(), 2u);
    EXPECT_EQ(oldSheet["sprites"].size(), 1u);
    zeph::SharedTexture* appeared = manager.getTexture(missing);
    ASSERT_NE(appeared, &manager.missingTexture) << "a remembered failure is forgotten too";
    EXPECT_EQ(appeared->copyToImage().getPixel(0, 0), sf::Color::Green);
}

TEST(ResourceManagerTest, EachNameIsLoadedOnceAndKeptWithLibraryDefaults) {
    keepGraphicsOpen();
    TempDir dir;
    const std::string path =
        saveImage(dir, "a.png", 4, 4, [](unsigned, unsigned) { return sf::Color::Red; });
    ResourceManager manager;
    zeph::SharedTexture* first = manager.getTexture(path);
    ASSERT_NE(first, &manager.missingTexture);
    EXPECT_EQ(first->getSize(), sf::Vector2u(4, 4));
    EXPECT_FALSE(first->isRepeated());
    EXPECT_FALSE(first->isSmooth());

    // A different picture under the same name is not read again...
    saveImage(dir, "a.png", 8, 2, [](unsigned, unsigned) { return sf::Color::Blue; });
    // The file on disk is now 8 by 2 and blue, so the same pointer with the old size and colour
    // shows that the answer came from the manager's stored entry.
    EXPECT_EQ(manager.getTexture(path), first);
    EXPECT_EQ(first->getSize(), sf::Vector2u(4, 4));
    EXPECT_EQ(first->copyToImage().getPixel(0, 0), sf::Color::Red);

    // ...but another spelling of the same file is a separate entry, loaded from disk.
    const std::string doubled = dir.path.string() + "//a.png";
    // Entries go by the text of the name, not by the file it leads to. The size of 8 by 2 below
    // proves that this request read the replaced file.
    zeph::SharedTexture* other = manager.getTexture(doubled);
    EXPECT_NE(other, first);
    EXPECT_EQ(other->getSize(), sf::Vector2u(8, 2));
    EXPECT_EQ(manager.textures.size(), 2u);
}

TEST(ResourceManagerTest, PicturesBecomeGraphicsTexturesAtTheirFirstUse) {
    keepGraphicsOpen();
    TempDir dir;
    const std::string path = saveImage(dir, "b.png", 3, 2, [](unsigned x, unsigned) {
        return x == 0 ? sf::Color::Green : sf::Color::Red;
    });
    ResourceManager manager;
    zeph::SharedTexture* picture = manager.getTexture(path);
    ASSERT_NE(picture, &manager.missingTexture);
    EXPECT_FALSE(picture->uploaded()) << "loading decodes the file and makes no texture";
    EXPECT_FALSE(manager.missingTexture.uploaded());

    // Set before any texture exists, so the setting has to be held by the picture and applied when
    // the texture is made.
    picture->setRepeated(true);
    const sf::Texture* texture = picture->texture();
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(picture->uploaded());
    EXPECT_EQ(texture->getSize(), sf::Vector2u(3, 2));
    EXPECT_TRUE(texture->isRepeated());
    // Only column 0 was painted green, so (0, 1) also confirms that the columns arrived in the
    // right place.
    EXPECT_EQ(texture->copyToImage().getPixel(0, 1), sf::Color::Green);
    EXPECT_EQ(picture->texture(), texture) << "made once";

    // A later change of the settings reaches the same texture at its next use.
    picture->setRepeated(false);
    picture->setSmooth(true);
    // This call has to come before the two checks below, since it is what carries the changed
    // settings over to the sf::Texture they read.
    EXPECT_EQ(picture->texture(), texture);
    EXPECT_FALSE(texture->isRepeated());
    EXPECT_TRUE(texture->isSmooth());
}

TEST(ResourceManagerTest, PictureTooLargeForTheDriverIsRefusedAtLoadOrAtFirstUse) {
    keepGraphicsOpen();
    const unsigned maximum = sf::Texture::getMaximumSize();
    TempDir dir;
    sf::Image wide;
    // One pixel over the limit in width is enough to be refused, and a height of 1 keeps the image
    // small.
    wide.create(maximum + 1, 1, sf::Color::Red);
    const std::string path = dir.file("wide.png");
    ASSERT_TRUE(wide.saveToFile(path));

    // The limit known (as the application sets it): refused while loading.
    {
        ResourceManager manager;
        // The limit must be set before the request, because it is applied while the file loads.
        manager.maximumTextureSize = maximum;
        StderrCapture capture;
        EXPECT_EQ(manager.getTexture(path), &manager.missingTexture);
        EXPECT_EQ(capture.text(), "Could not load texture from file (" + path + ")\n");
    }
    // Unknown (no window yet): decoded, then drawn as the checkerboard with one line.
    ResourceManager manager;
    zeph::SharedTexture* picture = manager.getTexture(path);
    ASSERT_NE(picture, &manager.missingTexture);
    // The size is known from the decoded picture, although no texture of that size can be made.
    EXPECT_EQ(picture->getSize(), sf::Vector2u(maximum + 1, 1));
    StderrCapture capture;
    const sf::Texture* shown = picture->texture();
    EXPECT_EQ(shown, manager.missingTexture.texture());
    EXPECT_EQ(picture->texture(), shown);
    // A search is used here instead of an exact match because the graphics library may print its
    // own complaint to the same stream.
    EXPECT_NE(capture.text().find("Could not load texture from file (" + path + ")\n"),
              std::string::npos)
        << capture.text();
    const std::string once = "Could not load texture from file";
    // The first and last places where the text occurs are the same only if it occurs once,
    // although texture() was called twice under this capture.
    EXPECT_EQ(capture.text().find(once), capture.text().rfind(once)) << "one line only";
}

TEST(ResourceManagerTest, FailedNamesGetTheFallbackAndOneMessageEach) {
    keepGraphicsOpen();
    TempDir dir;
    const std::string notAnImage = dir.write("notes.png", "this is not a picture");
    const std::string missing = dir.file("missing.png");
    ResourceManager manager;
    for (const std::string& name : {missing, std::string(), notAnImage}) {
        SCOPED_TRACE(name);
        // Declared outside the inner block so the text outlives the first capture, which must end
        // before the second one starts.
        std::string firstMessages;
        {
            StderrCapture capture;
            EXPECT_EQ(manager.getTexture(name), &manager.missingTexture);
            firstMessages = capture.text();
        }
        EXPECT_NE(firstMessages.find("Could not load texture from file (" + name + ")\n"),
                  std::string::npos)
            << firstMessages;
        StderrCapture again;
        EXPECT_EQ(manager.getTexture(name), &manager.missingTexture);
        EXPECT_EQ(again.text(), "");
    }
    // All three failures hold an entry of their own, and that is what keeps the repeated requests
    // silent.
    EXPECT_EQ(manager.textures.size(), 3u);
}

// The checkerboard that cannot be made into a graphics texture (a driver that refuses it) says
// so in its own line, once; the manager goes on handing it out, empty, and other pictures still
// become textures. A file's picture the driver refuses keeps the line that names the file.
TEST(ResourceManagerTest, AFallbackThatCannotBecomeATextureSaysSoOnceAndTheManagerGoesOn) {
    keepGraphicsOpen();
    TempDir dir;
    const auto red = [](unsigned, unsigned) { return sf::Color::Red; };
    const std::string good = saveImage(dir, "good.png", 2, 2, red);
    const std::string refused = saveImage(dir, "refused.png", 2, 2, red);
    // Takes the place of the step that copies a picture into a texture, reporting failure without
    // touching either argument.
    const auto fail = [](sf::Texture&, const sf::Image&) { return false; };

    ResourceManager manager;
    // Installed before the first texture() call, because a texture made earlier would be kept and
    // the failure never reached.
    manager.missingTexture.setUpload(fail);
    {
        // Swallows the line for missing.png, so the capture opened below starts empty and can be
        // compared exactly.
        StderrCapture quiet;
        EXPECT_EQ(manager.getTexture(dir.file("missing.png")), &manager.missingTexture);
    }
    StderrCapture capture;
    EXPECT_EQ(manager.missingTexture.texture(), nullptr);
    EXPECT_EQ(capture.text(), "Couldn't loadFromImage missing texture\n");
    EXPECT_EQ(manager.missingTexture.texture(), nullptr);
    EXPECT_EQ(manager.getTexture(dir.file("other.png")), &manager.missingTexture);

    zeph::SharedTexture* picture = manager.getTexture(refused);
    ASSERT_NE(picture, &manager.missingTexture);
    // The replacement belongs to this one picture, so good.png below still goes through the normal
    // step.
    picture->setUpload(fail);
    EXPECT_EQ(picture->texture(), nullptr) << "the empty fallback";
    const sf::Texture* shown = manager.getTexture(good)->texture();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->copyToImage().getPixel(1, 1), sf::Color::Red);
    // The whole output in order: the checkerboard's line appears once despite the repeated use,
    // then one line for the file that could not be read, then one for the picture that was
    // refused.
    EXPECT_EQ(capture.text(), "Couldn't loadFromImage missing texture\n"
                              "Could not load texture from file (" +
                                  dir.file("other.png") + ")\n" +
                                  "Could not load texture from file (" + refused + ")\n");
}

TEST(ResourceManagerTest, ShaderProgramsAreSharedByTheirSourcesAndFailuresRemembered) {
    keepGraphicsOpen();
    ASSERT_TRUE(sf::Shader::isAvailable());
    const std::string vertex = "void main() { gl_Position = ftransform(); }";
    const std::string red = "void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }";
    const std::string green = "void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }";
    ResourceManager manager;
    sf::Shader* first = manager.getShader(vertex, red);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(manager.getShader(vertex, red), first);
    // Only the fragment text differs from the first request, so a new program shows that both
    // texts take part in the lookup.
    sf::Shader* edited = manager.getShader(vertex, green);
    ASSERT_NE(edited, nullptr);
    EXPECT_NE(edited, first);
    // The program really is the one built from its own texts.
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(4, 4));
    // As a triangle strip these corners make two triangles that cover the whole 4 by 4 target. The
    // vertices keep their default white, so a green pixel can only come from the shader.
    const sf::Vertex quad[4] = {sf::Vertex({0, 0}), sf::Vertex({4, 0}), sf::Vertex({0, 4}),
                                sf::Vertex({4, 4})};
    target.draw(quad, 4, sf::TriangleStrip, sf::RenderStates(edited));
    // Finishes the drawing; without it the target's texture may not yet hold the result that is
    // read below.
    target.display();
    EXPECT_EQ(target.getTexture().copyToImage().getPixel(1, 1), sf::Color::Green);

    const std::string broken = "void main() { not a shader }";
    StderrCapture capture;
    EXPECT_EQ(manager.getShader(vertex, broken), nullptr);
    EXPECT_EQ(manager.getShader(vertex, broken), nullptr);
    // One entry each for the red, green and broken programs. The broken one is stored as a
    // failure, and repeating a request adds nothing.
    EXPECT_EQ(manager.shaders.size(), 3u);
}

TEST(ResourceManagerTest, GlobalManagerIsCreatedOnFirstUseAndKept) {
    keepGraphicsOpen();
    ResourceManager* manager = getResourceManager();
    ASSERT_NE(manager, nullptr);
    // The global pointer is read only after getResourceManager has run, since that call is what
    // fills it in.
    EXPECT_EQ(resourceManager, manager);
    EXPECT_EQ(getResourceManager(), manager);
}

} // namespace
