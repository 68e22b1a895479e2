#pragma once

#include <json/value.h>
#include <memory>
#include <string>

class b2Shape;

namespace zeph {
class PresentKeys;

// What every shape builder needs from the body it builds for.
struct ShapeContext {
    // Pixels per metre of the body's World; positive and finite.
    float pixelToMeter;
    // The node's "flipped": box angles are mirrored.
    bool flipped;
    // The shape description's members when the caller has already found them, else null.
    const PresentKeys* members = nullptr;
};

// The geometry of one shape description of type `type` ("box", "polygon", "circle", "edge" or
// "chain"), in metres relative to the body origin; null after printing one line on why it
// cannot be built. Each kind has its own builder (BoxShapeBuilder.h and its siblings); what
// they return never makes the physics library abort.
std::unique_ptr<b2Shape> buildShape(const std::string& type, const Json::Value& shape,
                                    const ShapeContext& context);

} // namespace zeph
