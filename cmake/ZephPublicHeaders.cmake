# The engine's public headers: what a game includes, and all that is installed. Every other
# header under engine/ is private to the library. Each of these compiles on its own against the
# installed tree (scripts/build-example.sh checks it) and is documented (scripts/api-docs.sh).
set(ZEPH_PUBLIC_HEADERS
  # Running a scene: the application with its window and two threads, the World at a scene's
  # root, loading a scene in one call, contact handlers and their registration, input
  # listeners and gamepads, the letterboxed view, scene roots of a game's own, user folders,
  # the data folder, whether a window can be opened, the command line and the version.
  engine/core/Application.h
  engine/core/ContactHandlers.h
  engine/core/ContactRegistration.h
  engine/core/files/DataDirectory.h
  engine/core/DisplayCheck.h
  engine/core/input/Gamepad.h
  engine/core/input/InputListeners.h
  engine/core/input/ListenerRegistration.h
  engine/core/input/KeyNames.h
  engine/core/Letterbox.h
  engine/core/LoadScene.h
  engine/core/ProgramOptions.h
  engine/core/SceneTypes.h
  engine/core/files/UserDirectories.h
  engine/core/Version.h
  engine/core/World.h
  # Held by value by Application, World and Node, so a game's compiler needs them; not for
  # direct use.
  engine/core/ContactListener.h
  engine/core/input/KeyboardState.h
  engine/core/input/LogicInput.h
  engine/core/input/MouseReading.h
  engine/core/PauseScreen.h
  engine/core/PreSolveHandlerList.h
  engine/core/SceneTransition.h
  engine/core/TickClock.h
  engine/scene/SpriteBatch.h
  # The engine's node types, resources and sound.
  engine/nodes/Animation.h
  engine/nodes/ButtonNode.h
  engine/nodes/LightNode.h
  engine/nodes/audio/Mixer.h
  engine/nodes/ParticleSystem.h
  engine/nodes/ResourceManager.h
  engine/nodes/SharedFont.h
  engine/nodes/SharedTexture.h
  engine/nodes/SoundNode.h
  engine/nodes/SpriteNode.h
  engine/nodes/TextNode.h
  # The scene tree, loading, node type registration, the node of a body, a pointer that
  # forgets a destroyed node, randomness, diagnostics and units.
  engine/scene/Diagnostics.h
  engine/scene/JsonFiles.h
  engine/scene/JsonRead.h
  engine/scene/Node.h
  engine/scene/NodeDestroyListener.h
  engine/scene/NodeFactory.h
  engine/scene/NodeOf.h
  engine/scene/NodeType.h
  engine/scene/NodeTypeCatalogue.h
  engine/scene/NodeTypeKeys.h
  engine/scene/OriginAlignment.h
  engine/scene/UniformRandom.h
  engine/scene/Units.h
  engine/scene/WatchedNode.h
)

# Installed only because a public header includes them (the application's window holder, its
# full screen switch and the view it hands the render thread, which Application holds by
# value): they compile on their own like the public headers, but are details of Application,
# not part of the API reference.
set(ZEPH_INSTALLED_DETAIL_HEADERS
  engine/core/AppWindow.h
  engine/core/FullscreenSwitch.h
  engine/core/ViewPublisher.h
)
