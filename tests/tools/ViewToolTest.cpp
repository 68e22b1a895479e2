// The viewer's --view-size value: "WxH" in whole pixels, each side from 1 to kMaxViewSide.
#include "tools/view/ViewTool.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace zeph;

namespace {

// An empty size marks a text that must be refused, so one table holds accepted and refused texts
// alike.
struct ViewSizeCase {
    std::string text;
    std::optional<sf::Vector2u> size;
};

TEST(ViewSizeTest, TakesWidthByHeightInWholePixelsAndRefusesAnythingElse) {
    const std::optional<sf::Vector2u> refused;
    // The rows lie on both sides of the limits: 16384 is taken and 16385 is not, and 0 is refused
    // for width and for height. 4294967297 is 2^32 + 1, which would pass as 1 if it wrapped round
    // in 32 bits.
    const ViewSizeCase cases[] = {
        {"1024x576", sf::Vector2u(1024, 576)},
        {"480x640", sf::Vector2u(480, 640)},
        {"1x1", sf::Vector2u(1, 1)},
        {"16384x16384", sf::Vector2u(kMaxViewSide, kMaxViewSide)},
        {"0640x0480", sf::Vector2u(640, 480)},
        {"16385x100", refused},
        {"100x99999", refused},
        {"0x576", refused},
        {"1024x0", refused},
        {"1024", refused},
        {"1024x", refused},
        {"x576", refused},
        {"1024X576", refused},
        {"1024 x 576", refused},
        {"-1x576", refused},
        {"+1024x576", refused},
        {"1024x576x2", refused},
        {"10.5x576", refused},
        {"4294967297x1", refused},
        {"", refused},
    };
    for (const ViewSizeCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseViewSize(c.text), c.size);
    }
}

} // namespace
