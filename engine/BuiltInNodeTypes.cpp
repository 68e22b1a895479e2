// The engine's own node types, registered and described from the top of the engine: this is the
// one file that may include every engine layer (scene, nodes, core, editor), so the lower layers
// never name a type above them. NodeFactory's registry calls registerEngineNodeTypes when it is
// first built (see NodeFactory.h); the scene checker, the format reference, the JSON Schema and
// the scene viewer read the descriptions through engineNodeTypes and engineKeyGroups
// (NodeTypeCatalogue.h), as they read a game's. Each key group sits with the class that reads
// it, and its words are the reference's: edit them here.

#include "engine/editor/ObjectPlacer.h"
#include "engine/nodes/ButtonNode.h"
#include "engine/nodes/LightNode.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/SoundNode.h"
#include "engine/nodes/SpriteNode.h"
#include "engine/nodes/TextNode.h"
#include "engine/scene/Node.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/NodeTypeCatalogue.h"

#include <string>
#include <vector>

namespace zeph {

namespace {

using K = ValueKind;

// Read by Node::load for every node, and by the body, fixture and joint builders it calls.
// check-sizes: table
std::vector<KeyGroup> nodeKeyGroups() {
    // An entry is filled by position: key name, kind, a reference, default, unit, description,
    // example, then where needed a range. The reference holds the choices of an enum, as in
    // "dynamic|static|kinematic", or the name of the group describing a nested object: "body"
    // leads to the body group, its "shapes" to shape and its "joint" to joint. Examples are JSON
    // text, so a string needs its own escaped quotes and 2.5 does not. Masks are inverted against
    // Box2D: 12 here means 65535 - 12 = 65523 there.
    return {
        {"loader",
         "Loading keys",
         "Read by the loader itself for every node description.",
         {
             {"type", K::NodeType, "", "\"node\"", "",
              "Node type, looked up in the registry of node types (exact, case-sensitive).",
              "\"sprite\""},
             {"childData", K::Include, "", "no include", "",
              "Base description: a file name (its root object) or an inline object. The "
              "description's own keys are merged over it.",
              "\"assets/scripts/player.json\""},
             {"children", K::NodeList, "", "no children", "",
              "Child node descriptions, created in order and attached to this node.",
              "[ { \"type\": \"sprite\" } ]"},
         }},
        {"common",
         "Common node keys",
         "Read by every node type except the object placer.",
         {
             {"opaque", K::Boolean, "", "true", "",
              "Reads the other way round from the word: true (the default) lets light pass "
              "through the node's body, false makes the body cast shadows. A wall that should "
              "throw a shadow: \"opaque\": false.",
              "false"},
             {"size", K::Point, "", "unchanged (0, 0)", "pixels", "Width and height.",
              "[ 64, 64 ]"},
             {"despawn", K::Number, "", "never", "seconds",
              "Lifetime: the node removes itself once it has run out.", "2.5"},
             {"render", K::Boolean, "", "true", "",
              "Whether the node draws itself (its children are drawn regardless).", "false"},
             {"active", K::Boolean, "", "true", "",
              "Whether the node and its subtree are updated and drawn.", "false"},
             {"flipped", K::Boolean, "", "false", "",
              "Mirrors sprites left to right and box shape angles.", "true"},
             {"identifier", K::String, "", "\"\"", "", "Name by which game code finds the node.",
              "\"score\""},
             {"origin", K::Origin, "", "unchanged (0, 0)", "pixels",
              "Point of the node that sits at its position and about which it rotates: a "
              "point, or an alignment name that places it from the size (any other name "
              "selects the centre).",
              "\"center\""},
             {"rotation", K::Number, "", "0", "degrees",
              "Rotation, clockwise (y points down); with a body it is the body's angle.", "90"},
             {"position", K::Point, "", "unchanged (0, 0)", "pixels",
              "Position in the parent; with a body it is the body's position.", "[ 360, 300 ]"},
             {"body", K::Object, "body", "no body", "", "Physics body, see Body.",
              "{ \"type\": \"static\" }"},
         }},
        {"body",
         "Body",
         "A node's \"body\": one rigid body in the World's physics world. A node's "
         "\"rotation\" and \"position\", when given, replace the body's \"angle\" and "
         "\"position\".",
         {
             {"active", K::Boolean, "", "true", "", "Whether the body takes part in the physics.",
              "false"},
             {"allowSleep", K::Boolean, "", "true", "", "Whether the body may fall asleep.",
              "false"},
             {"angle", K::Number, "", "0", "degrees", "Initial angle.", "45"},
             {"angularDamping", K::Number, "", "0", "", "Damping of the rotation.", "1",
              Range::NonNegative},
             {"angularVelocity", K::Number, "", "0", "degrees per second",
              "Initial rotation speed.", "-45"},
             {"awake", K::Boolean, "", "true", "", "Whether the body starts awake.", "false"},
             {"bullet", K::Boolean, "", "false", "",
              "Continuous collision against dynamic bodies too.", "true"},
             {"fixedRotation", K::Boolean, "", "false", "", "Prevents rotation.", "true"},
             {"gravityScale", K::Number, "", "1", "", "Factor on the World's gravity.", "-0.2"},
             {"linearDamping", K::Number, "", "0", "", "Damping of the motion.", "6",
              Range::NonNegative},
             {"linearVelocity", K::Point, "", "(0, 0)", "pixels per second", "Initial velocity.",
              "[ 0, 120 ]"},
             {"position", K::Point, "", "(0, 0)", "pixels",
              "Position, relative to the parent's body when the parent has one.", "[ 100, 50 ]"},
             {"type", K::Enum, "dynamic|static|kinematic", "\"dynamic\"", "",
              "Body type; any other string (\"Dynamic\" too) makes a static body.",
              "\"kinematic\""},
             {"shapes", K::ObjectList, "shape", "no fixtures", "",
              "One fixture per element, see Shape.",
              "[ { \"type\": \"circle\", \"radius\": 22 } ]"},
             {"joint", K::Object, "joint", "a revolute joint", "",
              "Joint to the parent node's body, made once per fixture when the parent has a "
              "body; see Joint.",
              "{ \"type\": \"weld\" }"},
         }},
        {"shape",
         "Shape",
         "One element of \"shapes\": a fixture. \"type\" selects the geometry, whose keys "
         "follow. Coordinates are pixels relative to the body origin.",
         {
             {"type", K::Enum, "box|polygon|circle|edge|chain", "\"box\"", "", "Geometry.",
              "\"circle\""},
             {"category", K::Integer, "", "1", "", "Collision category bits (low 16 bits).", "4"},
             {"mask", K::Integer, "", "0", "",
              "Categories this fixture does NOT collide with (low 16 bits): the opposite of "
              "Box2D's mask bits, which list the categories it does collide with. 0 (the "
              "default) collides with everything; \"mask\": 12 ignores categories 4 and 8; "
              "65535 collides with nothing.",
              "12"},
             {"density", K::Number, "", "0", "kilograms per square metre", "Density.", "2",
              Range::NonNegative},
             {"friction", K::Number, "", "0.2", "", "Friction coefficient.", "0.5",
              Range::NonNegative},
             {"restitution", K::Number, "", "0", "", "Bounciness.", "0.3", Range::NonNegative},
             {"isSensor", K::BooleanOrNumber, "", "false", "",
              "A sensor reports contacts but does not collide.", "true"},
         }},
        {"box",
         "Box shape",
         "\"type\": \"box\".",
         {
             {"width", K::Number, "", "1", "pixels", "Width.", "80", Range::Positive},
             {"height", K::Number, "", "1", "pixels", "Height.", "40", Range::Positive},
             {"angle", K::Number, "", "0", "degrees",
              "Angle of the box (negated when the node is flipped).", "30"},
             {"origin", K::Point, "", "[ 0, 0 ]", "pixels", "Centre of the box.", "[ 512, -20 ]"},
         }},
        {"polygon",
         "Polygon shape",
         "\"type\": \"polygon\".",
         {
             {"points", K::PointList, "", "none (required)", "pixels",
              "3 to 8 points enclosing an area; their convex hull is used.",
              "[ [ 0, 0 ], [ 40, 0 ], [ 20, 30 ] ]"},
         }},
        {"circle",
         "Circle shape",
         "\"type\": \"circle\".",
         {
             {"x", K::Number, "", "0", "pixels", "Centre x.", "0"},
             {"y", K::Number, "", "0", "pixels", "Centre y.", "0"},
             {"radius", K::Number, "", "0.5", "pixels", "Radius.", "22", Range::Positive},
         }},
        {"edge",
         "Edge shape",
         "\"type\": \"edge\": one segment.",
         {
             {"points", K::PointList, "", "none (required)", "pixels", "Exactly 2 points.",
              "[ [ 0, 0 ], [ 100, 0 ] ]"},
             {"prev", K::GhostVertex, "", "none", "pixels",
              "Ghost vertex before the edge, for smooth collisions.", "{ \"x\": -100, \"y\": 0 }"},
             {"next", K::GhostVertex, "", "none", "pixels", "Ghost vertex after the edge.",
              "{ \"x\": 200, \"y\": 0 }"},
         }},
        {"chain",
         "Chain shape",
         "\"type\": \"chain\": an open chain of segments.",
         {
             {"points", K::PointList, "", "none (required)", "pixels",
              "At least 2 points, neighbours not closer than 0.005 metres.",
              "[ [ 0, 0 ], [ 100, 0 ], [ 200, 40 ] ]"},
             {"prev", K::GhostVertex, "", "none", "pixels", "Ghost vertex before the chain.",
              "{ \"x\": -100, \"y\": 0 }"},
             {"next", K::GhostVertex, "", "none", "pixels", "Ghost vertex after the chain.",
              "{ \"x\": 300, \"y\": 40 }"},
         }},
        {"joint",
         "Joint",
         "The body's \"joint\" to the parent node's body (only made when the parent has a "
         "body; children of a \"children\" array are loaded with the World as parent, which "
         "has none).",
         {
             {"type", K::Enum, "revolute|distance|weld", "\"revolute\"", "",
              "Joint type; any other string makes no joint.", "\"weld\""},
             {"anchor", K::Anchor, "", "[ 0, 0 ]", "pixels",
              "Anchor relative to the parent body, or a pair [[ax, ay], [bx, by]] whose second "
              "point is relative to this node's body.",
              "[ [ 0, 0 ], [ 0, 40 ] ]"},
         }},
    };
}

// SpriteNode::load and the sprite, sprite sheet and animation readers.
std::vector<KeyGroup> spriteKeyGroups() {
    // The groups nest by reference: "sprite-node" holds the one key the node reads, "sprite"
    // describes the object under it, and that in turn names "animation" for the members of
    // "animations". The "sheet" key leaves its reference empty, as its value may be a file name as
    // well as an object, and points to the sheet group in its wording. Cell numbers count from 0
    // through a sheet's "sprites", so the two-cell example allows 0 and 1. "speed" is a duration,
    // so a larger value plays slower: four frames at 0.08 take 0.32 seconds a round.
    return {
        {"sprite-node",
         "Sprite keys",
         "Read by the sprite and every type built on it.",
         {
             {"sprite", K::Object, "sprite", "no picture", "",
              "Picture and animations, see Sprite.", "{ \"texture\": \"assets/images/sun.png\" }"},
         }},
        {"sprite",
         "Sprite",
         "A node's \"sprite\": a whole image, a rectangle of one, or a cell of a sprite sheet "
         "with animations.",
         {
             {"texture", K::TextureFile, "", "none", "",
              "Image file; when given, only \"rect\" is read besides it.",
              "\"assets/images/sun.png\""},
             {"rect", K::Rect, "", "the whole image", "texture pixels",
              "With \"texture\": the part of the image shown.", "[ 0, 0, 32, 32 ]"},
             {"sheet", K::SheetRef, "", "none", "",
              "Without \"texture\": a sprite sheet file or an inline sheet, see Sprite sheet.",
              "\"assets/scripts/sheets/player.json\""},
             {"index", K::Integer, "", "0", "", "Sheet cell shown after loading.", "2",
              Range::NonNegative},
             {"animations", K::ObjectMap, "animation", "no animations", "",
              "Named animations over the sheet's cells, see Animation.",
              "{ \"default\": { \"frames\": [ 0, 1 ], \"speed\": 0.3 } }"},
             {"animation", K::String, "", "\"default\"", "", "Animation started after loading.",
              "\"default\""},
         }},
        {"sheet",
         "Sprite sheet",
         "A sprite sheet file, or the inline \"sheet\" object of a sprite.",
         {
             {"texture", K::TextureFile, "", "none", "", "Image file of the sheet.",
              "\"assets/images/player.png\""},
             {"sprites", K::RectList, "", "no cells", "texture pixels",
              "The cells, addressed by index: rectangles [left, top, width, height].",
              "[ [ 0, 0, 32, 32 ], [ 32, 0, 32, 32 ] ]"},
         }},
        {"animation",
         "Animation",
         "One member of a sprite's \"animations\".",
         {
             {"frames", K::IntegerList, "", "none (required)", "",
              "Sheet cell indices, in play order.", "[ 0, 1, 2, 3 ]"},
             {"speed", K::Number, "", "1", "seconds per frame",
              "How long each frame stays on screen.", "0.08", Range::NonNegative},
             {"loop", K::Boolean, "", "true", "", "Start again after the last frame.", "false"},
         }},
    };
}

// TextNode::load.
std::vector<KeyGroup> textKeyGroups() {
    // "text-node" is what the text type lists among its groups, while "text" describes the object
    // under its one key, which has a "text" key of its own. The size entry adds a maximum after
    // its range, taken from TextNode::kMaxCharacterSize, but 1000 is also spelt out in the
    // description and must be edited along with the constant. Short colours are filled up
    // differently from a light's: [ 255 ] is opaque red here, whereas as a light's colour it would
    // be (255, 255, 255, 255), white.
    return {
        {"text-node",
         "Text keys",
         "",
         {
             {"text", K::Object, "text", "nothing shown", "", "The text, see Text.",
              "{ \"font\": \"assets/fonts/DejaVuSans.ttf\", \"text\": \"Score: 0\" }"},
         }},
        {"text",
         "Text",
         "A text node's \"text\" object.",
         {
             {"font", K::FontFile, "", "\"\" (draws nothing)", "", "Font file.",
              "\"assets/fonts/DejaVuSans.ttf\""},
             {"size", K::Integer, "", "30", "pixels",
              "Character size, 0 to 1000; a size outside is replaced by 30.", "32",
              Range::NonNegative, TextNode::kMaxCharacterSize},
             {"color", K::Color, "", "white", "",
              "[r, g, b, a], where a missing channel is 0 for r, g and b and 255 for a (unlike a "
              "light's colour): [ 255 ] is opaque red (255, 0, 0, 255).",
              "[ 255, 246, 214 ]"},
             {"align", K::Enum, "left|center|right", "\"left\"", "",
              "Which end of the line (or its middle) sits at the node's position.", "\"center\""},
             {"bold", K::Boolean, "", "false", "", "Bold style.", "true"},
             {"italic", K::Boolean, "", "false", "", "Italic style.", "true"},
             {"underlined", K::Boolean, "", "false", "", "Underlined style.", "true"},
             {"strikethrough", K::Boolean, "", "false", "", "Struck-through style.", "true"},
             {"text", K::String, "", "\"\"", "", "The string shown.", "\"Score: 0\""},
         }},
    };
}

// SoundNode::load.
std::vector<KeyGroup> soundKeyGroups() {
    // The keys sit directly on the node, so one group is enough and no entry refers to another.
    // The "group" key is a mixer group and has nothing to do with KeyGroup; its reference field
    // lists the two words. "volume" is one factor among several, so 80 is the final loudness only
    // while the group and master volumes are both full. "pitch" changes length together with tone:
    // at 2 a ten-second sound lasts five seconds, and at 0.5 it lasts twenty.
    return {
        {"sound-node",
         "Sound keys",
         "A sound node plays at the first tick in which it is updated, and again whenever it "
         "is updated after a tick in which it was not (it, or a node above it, was "
         "inactive): a \"death\" child switched on plays the sounds inside it. A looping "
         "sound stops at the end of a tick in which its node was not updated; deleting the "
         "node, or replacing its scene, stops its sound. A file that cannot be played is "
         "reported in one line and the node stays silent.",
         {
             {"file", K::SoundFile, "", "\"\" (silent)", "",
              "Sound file: WAV, OGG or FLAC, mono or stereo. Decoded whole unless streamed "
              "(at most 16 MB and 60 seconds).",
              "\"assets/sounds/eat_chicken.ogg\""},
             {"volume", K::Number, "", "100", "percent",
              "Loudness from 0 to 100, before the group and master volumes.", "80",
              Range::NonNegative},
             {"pitch", K::Number, "", "1", "",
              "Playback speed factor (1/16 to 16); 2 plays an octave higher.", "1.5",
              Range::Positive},
             {"loop", K::Boolean, "", "false", "", "Start again at the end while the node runs.",
              "true"},
             {"stream", K::Boolean, "", "false", "",
              "Read the file from disk while playing instead of decoding it whole: for music.",
              "true"},
             {"group", K::Enum, "effects|music", "\"effects\"", "",
              "Which of the mixer's volumes applies besides the master volume.", "\"music\""},
             {"positional", K::Boolean, "", "false", "",
              "Pan between the speakers by the node's x across the view (mono sounds).", "true"},
         }},
    };
}

// LightNode::load.
std::vector<KeyGroup> lightKeyGroups() {
    // The cone is given by its starting edge, so aiming it takes a subtraction: angle = direction
    // - openingAngle / 2. Straight down is 90, and a cone 70 wide therefore starts at 90 - 35 =
    // 55. The rim count follows from the arc length: a full circle of radius 200 is about 1257
    // pixels round and gets some 62 vertices, whereas radius 10 over 90 degrees is about 16
    // pixels, less than one step of 20.
    return {
        {"light-node",
         "Light keys",
         "",
         {
             {"color", K::ColorOrInteger, "", "white", "",
              "Colour at the centre, fading to black at the rim: [r, g, b, a], where a missing "
              "channel is 255 (unlike a text colour): [ 255, 0 ] is (255, 0, 255, 255). One "
              "number n is (n, n, n, n) (unlike the ambient colour): 128 is (128, 128, 128, "
              "128).",
              "[ 255, 238, 180, 255 ]"},
             {"radius", K::Number, "", "200", "pixels", "Reach of the light.", "150",
              Range::NonNegative},
             {"angle", K::Number, "", "0", "degrees",
              "Where the cone starts, not its direction: the light covers the angles from "
              "\"angle\" to \"angle\" + \"openingAngle\", clockwise (0 points right, 90 "
              "down). \"angle\": 55 with \"openingAngle\": 70 points straight down.",
              "55"},
             {"openingAngle", K::Number, "", "360", "degrees",
              "Width of the cone; more than 360 is cut to a full circle. The light has one rim "
              "vertex per 20 pixels of arc: a cone with fewer than 2 (\"radius\": 10, "
              "\"openingAngle\": 90) draws nothing.",
              "70", Range::NonNegative},
         }},
    };
}

// ParticleSystem::load.
std::vector<KeyGroup> particleKeyGroups() {
    // "burst" decides which other keys matter: a burst releases the whole pool, 18 particles with
    // the example's "particleCount", while "rate" governs a continuous system, where 16 means one
    // particle every 0.0625 seconds. The velocity defaults are written as factors of the World's
    // pixelToMeter, so they stay at 0.5 and 1 metre per second whatever the scale; at 80 they are
    // [ 40, 40, 0 ] and [ 80, 80, 0 ]. The third component is spin, hence two units in one field.
    // The limit of 100000 stands in the description and in the maximum; change both.
    return {
        {"particlesystem",
         "Particle system keys",
         "",
         {
             {"particleConfig", K::ParticleConfig, "", "none (no particles)", "",
              "Description of one particle: a file name or an inline node description. "
              "Particles are ordinary nodes, usually with a body.",
              "\"assets/scripts/particles/smoke.json\""},
             {"rate", K::Number, "", "1", "particles per second",
              "Emission rate of a continuous system.", "16"},
             {"burst", K::Boolean, "", "false", "",
              "Fire the whole pool at once, the first time the system is active.", "true"},
             {"load", K::Boolean, "", "false", "",
              "With \"burst\": build the pool while loading instead of at the first update.",
              "true"},
             {"particleCount", K::Integer, "", "10", "", "Size of the particle pool (0 to 100000).",
              "18", Range::NonNegative, 100000},
             {"angle", K::Number, "", "0", "degrees",
              "Start of the emission directions, not their middle: particles leave at angles "
              "from \"angle\" to \"angle\" + \"spread\" (0 right, 90 down). \"angle\": 45 "
              "with \"spread\": 90 sends them downwards.",
              "45"},
             {"spread", K::Number, "", "360", "degrees", "Width of the emission directions.", "90"},
             {"minVelocity", K::Velocity, "", "[ 0.5 × pixelToMeter, 0.5 × pixelToMeter, 0 ]",
              "pixels per second, degrees per second",
              "Lowest speeds along x and y and lowest spin of an emitted particle.",
              "[ 40, 40, -90 ]"},
             {"maxVelocity", K::Velocity, "", "[ pixelToMeter, pixelToMeter, 0 ]",
              "pixels per second, degrees per second",
              "Highest speeds along x and y and highest spin of an emitted particle.",
              "[ 100, 100, 90 ]"},
         }},
    };
}

// ObjectPlacer::load.
std::vector<KeyGroup> placerKeyGroups() {
    // The placer type lists the loader group and this one, without "common"; adding "common" there
    // would make the reference offer keys such as "position" that the placer does not read.
    // "objects" is a list of file names, unlike "children", which holds node descriptions. An
    // empty name takes no place in the selection order: of three names with the second empty, two
    // objects can be selected.
    return {
        {"placer",
         "Object placer keys",
         "The placer reads no common keys: it stays at the origin with default properties.",
         {
             {"objects", K::FileList, "", "no objects", "",
              "Object description files to place, in selection order; empty names are "
              "skipped.",
              "[ \"assets/scripts/objects/rock.json\" ]"},
         }},
    };
}

// World::load, for the root of a scene file.
std::vector<KeyGroup> worldKeyGroups() {
    // The World stands outside the table of node types: no entry of makeEngineNodeTypes names this
    // group, so "children" is listed here afresh. Two scales meet in these keys: "size" is in
    // pixels but "gravity" in metres per second squared, so with "pixelToMeter" at 80 the example
    // level measures 12.8 by 7.2 metres and a gravity of 3 accelerates by 240 pixels per second
    // squared. The "light" group holds the light map's settings; the node type named "light"
    // refers to "light-node" instead.
    return {
        {"world",
         "World keys",
         "The root of a scene file. The World reads no common node keys.",
         {
             {"size", K::Point, "", "(0, 0)", "pixels",
              "Extent of the level: objects spawn across its width and are removed below it.",
              "[ 1024, 576 ]"},
             {"gravity", K::Point, "", "(0, 0)", "metres per second squared",
              "Gravity of the physics world.", "[ 0, 3.0 ]"},
             {"pixelToMeter", K::Number, "", "80", "pixels per metre",
              "Scale between node space and physics space.", "80", Range::Positive},
             {"debug", K::Boolean, "", "false", "",
              "Draws every fixture over the scene, its colour added to the picture beneath: "
              "polygons and circles filled, edges and chains as lines; green for static bodies, "
              "blue kinematic, pink awake dynamic, grey sleeping, dark yellow disabled.",
              "true"},
             {"light", K::Object, "light", "lighting unchanged", "",
              "Light map settings, see Light settings.",
              "{ \"enabled\": true, \"ambient\": [ 40, 40, 60 ] }"},
             {"ui", K::NodeList, "", "no overlay", "",
              "Node descriptions of the overlay fixed to the screen, drawn above everything.",
              "[ { \"type\": \"text\", \"identifier\": \"score\" } ]"},
             {"children", K::NodeList, "", "no children", "", "The scene's nodes.",
              "[ { \"childData\": \"assets/scripts/player.json\" } ]"},
         }},
        {"light",
         "Light settings",
         "The World's \"light\" object; read only when it is not empty.",
         {
             {"enabled", K::Boolean, "", "true", "", "Whether the light map darkens the scene.",
              "false"},
             {"ambient", K::ColorOrInteger, "", "unchanged", "",
              "Colour of the light map where no light shines: [r, g, b, a], where a missing "
              "channel is 255 ([ 40, 40, 60 ] is (40, 40, 60, 255)). One number n is (0, 0, n, "
              "0), a dim blue and not a grey (unlike a light's colour): write [ n, n, n ] for a "
              "grey.",
              "[ 168, 176, 214 ]"},
         }},
    };
}

// A type as a scene names it, with the class that makes it.
struct EngineNodeType {
    // Its first string is the name a scene writes in "type" and the one handed to the registry,
    // matched exactly: "objectPlacer" has a capital, "particlesystem" none. The group names at its
    // end must match the first field of groups built in this file.
    NodeTypeSpec description;
    // Makes a node of the class given as the template argument in the table. The class name in the
    // description is separate text that the compiler does not compare with it, so the two have to
    // be changed together.
    NodeCreator creator;
};

// In the order of the format reference's table of node types.
std::vector<EngineNodeType> makeEngineNodeTypes() {
    // Only "node" uses this list as it stands; the text, light, sound and particle entries spell
    // out the same two names before their own group.
    const std::vector<std::string> plain = {"loader", "common"};
    // Shared by the sprite and the button, because the button adds no key of its own: its three
    // states are picked by animation name, so they are ordinary members of "animations".
    const std::vector<std::string> sprite = {"loader", "common", "sprite-node"};
    // One entry supplies both the registration and the description, so a type added here becomes
    // loadable and documented together. A new type needs its header included above, an entry here
    // and, if it reads new keys, a function returning their groups that is added to the list in
    // makeEngineKeyGroups. Without that last step the entry would name a group that
    // engineKeyGroups does not hold.
    return {
        {{"node", "Node", "A plain node: a transform, an optional body and children.", plain},
         &createNodeOfType<Node>},
        {{"sprite", "SpriteNode", "A textured rectangle the size of the node, with animations.",
          sprite},
         &createNodeOfType<SpriteNode>},
        {{"text", "TextNode", "One line of text.", {"loader", "common", "text-node"}},
         &createNodeOfType<TextNode>},
        {{"light",
          "LightNode",
          "A point light or cone of light, stopped by bodies whose node has \"opaque\": false.",
          {"loader", "common", "light-node"}},
         &createNodeOfType<LightNode>},
        {{"button", "ButtonNode",
          "A sprite that stays where it is placed and reacts to the mouse over it: it plays its "
          "\"default\", \"hover\" (mouse over it) and \"active\" (left button held over it) "
          "animations, and a click (pressed and released over it) calls the button's onClick, "
          "which game code sets (a scene file cannot).",
          sprite},
         &createNodeOfType<ButtonNode>},
        {{"particlesystem",
          "ParticleSystem",
          "Emits physical particles built from one particle description.",
          {"loader", "common", "particlesystem"}},
         &createNodeOfType<ParticleSystem>},
        {{"sound",
          "SoundNode",
          "Plays a sound file when it starts running; sound effects and music.",
          {"loader", "common", "sound-node"}},
         &createNodeOfType<SoundNode>},
        {{"objectPlacer",
          "ObjectPlacer",
          "Editor node placing objects from a list of files and saving them to out.json.",
          {"loader", "placer"}},
         &createNodeOfType<ObjectPlacer>},
    };
}

// Built once, on first use (possibly from another translation unit's static initialiser, as
// the registry is), and never changed: pointers into it stay valid.
const std::vector<EngineNodeType>& engineTypes() {
    // Static in the function rather than at namespace scope, because the order in which
    // translation units initialise their globals is not fixed: an early caller could find a global
    // vector still empty, while this one is filled before the first call returns. Concurrent first
    // calls wait for the one that is filling it.
    static const std::vector<EngineNodeType> all = makeEngineNodeTypes();
    return all;
}

// In the order of the format reference: the scene file's, then the node types' and their
// sub-objects', each group after the ones it builds on.
std::vector<KeyGroup> makeEngineKeyGroups() {
    // The concatenation puts "world" and "light" at positions 0 and 1, the ten node groups at 2 to
    // 11, the sprite groups at 12 to 15, the text groups at 16 and 17, and then "light-node",
    // "sound-node", "particlesystem" and "placer" at 18 to 21. Group names have to stay distinct
    // across these functions, since a reference is nothing but the name.
    std::vector<KeyGroup> all;
    // This list fixes the order of the result. A function left out of it still compiles, but its
    // groups never reach engineKeyGroups.
    for (std::vector<KeyGroup> (*share)() :
         {&worldKeyGroups, &nodeKeyGroups, &spriteKeyGroups, &textKeyGroups, &lightKeyGroups,
          &soundKeyGroups, &particleKeyGroups, &placerKeyGroups}) {
        // share() returns a temporary vector, which the loop keeps alive until it ends. The
        // temporary is not const, so its groups can be moved out, and what they leave behind is
        // destroyed with it.
        for (KeyGroup& group : share()) {
            all.push_back(std::move(group));
        }
    }
    return all;
}

} // namespace

// Fills the table it is handed and asks for no registry itself, since the registry is still being
// built when it makes this call. If the shared list of types does not exist yet, engineTypes
// builds it here, so no other call has to come first.
void registerEngineNodeTypes(NodeTypeTable& table) {
    for (const EngineNodeType& type : engineTypes()) {
        // Only the name and the creator go into the table; the class name, sentence and key groups
        // stay behind for engineNodeTypes.
        addNodeType(table, type.description.name, type.creator);
    }
}

// Hands out the descriptions without their creators, for callers that explain the types rather
// than make them. Position i here is position i of engineTypes: "node" at 0, "sprite" at 1,
// "objectPlacer" at 7.
const std::vector<NodeTypeSpec>& engineNodeTypes() {
    // The lambda runs once, on the first call, and calls engineTypes from inside, so the source
    // list is complete before it is copied, whichever public function is called first.
    static const std::vector<NodeTypeSpec> all = [] {
        std::vector<NodeTypeSpec> descriptions;
        for (const EngineNodeType& type : engineTypes()) {
            // Copied, not moved: the source list is const, and registerEngineNodeTypes may still
            // read names from it later.
            descriptions.push_back(type.description);
        }
        return descriptions;
    }();
    return all;
}

// Returns the groups that a type's description refers to by name. To explain "button", a reader
// takes "loader", "common" and "sprite-node" from its entry and finds them here, then follows the
// references on to "sprite" and "animation". The first two groups, "world" and "light", are named
// by no type.
const std::vector<KeyGroup>& engineKeyGroups() {
    // Independent of the static in engineTypes, so groups and types may be asked for in either
    // order. Nothing changes the vector afterwards, so pointers to its groups stay valid.
    static const std::vector<KeyGroup> all = makeEngineKeyGroups();
    return all;
}

} // namespace zeph
