# The engine's public headers: what a game includes, and all that is installed. Every other
# header under engine/ is private to the library. Each of these compiles on its own against the
# installed tree (scripts/build-example.sh checks it) and is documented (scripts/api-docs.sh).
set(ZEPH_PUBLIC_HEADERS
  # Running a scene: the application with its window and two threads, the World at a scene's
  # root, contact handlers, input listeners, scene roots of a game's own.
  engine/core/Application.h
  engine/core/ContactHandlers.h
  engine/core/InputListeners.h
  engine/core/SceneTypes.h
  engine/core/UniformRandom.h
  engine/core/World.h
  # Held by value by Application and World, so a game's compiler needs them; not for direct use.
  engine/core/ContactListener.h
  engine/core/KeyboardState.h
  engine/core/PreSolveHandlerList.h
  engine/core/SceneTransition.h
  engine/core/TickClock.h
  engine/nodes/DebugDraw.h
  engine/nodes/LightingPass.h
  engine/scene/SpriteBatch.h
  # The engine's node types and resources.
  engine/nodes/Animation.h
  engine/nodes/ButtonNode.h
  engine/nodes/ColorFromJson.h
  engine/nodes/LightNode.h
  engine/nodes/ParticleSystem.h
  engine/nodes/ResourceManager.h
  engine/nodes/SharedFont.h
  engine/nodes/SharedTexture.h
  engine/nodes/SpriteNode.h
  engine/nodes/TextNode.h
  # The scene tree, loading, node type registration, diagnostics and units.
  engine/scene/Diagnostics.h
  engine/scene/JsonFiles.h
  engine/scene/JsonRead.h
  engine/scene/Node.h
  engine/scene/NodeDestroyListener.h
  engine/scene/NodeFactory.h
  engine/scene/NodeType.h
  engine/scene/NodeTypeCatalogue.h
  engine/scene/NodeTypeKeys.h
  engine/scene/OriginAlignment.h
  engine/scene/Units.h
)
