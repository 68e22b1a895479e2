/*
 * Turns the beginning of each contact between the floor and a spinner into a higher count and,
 * where the overlay has the text, a new label.
 */
#include "Landings.h"

#include "Spinner.h"

#include "engine/core/World.h"
#include "engine/nodes/TextNode.h"
#include "engine/scene/NodeOf.h"

#include <box2d/box2d.h>
#include <string>

using namespace zeph;

namespace hello {

// Declared last, the registration is built after the count and the reference that contact uses.
Landings::Landings(World& world) : world(world), registration(world, *this) {}

void Landings::contact(b2Contact* contact, bool begin) {
    Node* a = nodeOf(contact->GetFixtureA());
    Node* b = nodeOf(contact->GetFixtureB());
    if (!begin || a == nullptr || b == nullptr) {
        return;
    }
    const bool floorA = a->identifier == "floor";
    const bool floorB = b->identifier == "floor";
    // Equal flags mean neither or both are the floor.
    if (floorA == floorB || dynamic_cast<Spinner*>(floorA ? b : a) == nullptr) {
        return;
    }
    ++count;
    if (auto* text = world.ui != nullptr ? dynamic_cast<TextNode*>(world.ui->findChild("landings"))
                                         : nullptr) {
        text->setText("Landings: " + std::to_string(count));
    }
}

} // namespace hello
