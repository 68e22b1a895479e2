/*
 * Registers Spinner under the name "spinner", with a text description of its "speed" and "color"
 * keys.
 */
#include "HelloTypes.h"

#include "Spinner.h"

#include "engine/scene/NodeTypeCatalogue.h"

namespace hello {

void registerHelloTypes() {
    using zeph::ValueKind;
    // The defaults "90" and "black" are texts that repeat Spinner.h's initialisers, so a change
    // there is needed here too.
    zeph::registerNodeType<Spinner>(
        {"spinner",
         "Spinner",
         "A coloured square that turns about its centre.",
         {"loader", "common", "spinner"}},
        {{"spinner",
          "Spinner keys",
          "",
          {
              {"speed", ValueKind::Number, "", "90", "degrees per second",
               "Turning speed; negative turns anticlockwise.", "-45"},
              {"color", ValueKind::Color, "", "black", "", "Fill colour [r, g, b, a].",
               "[ 200, 40, 40, 255 ]"},
          }}});
}

} // namespace hello
