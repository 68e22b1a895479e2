# The Debian package, made by CPack from the installation (scripts/package.sh):
# zeph_<version>_amd64.deb with the game, its tools and data, and the engine's development
# files. Its dependencies are what dpkg-shlibdeps finds the programs linked against, not a
# list kept by hand.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zeph)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Zeph developers <zeph@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade game of a sky dragon, and the 2D engine it runs on")
# The long description under the summary line; CPack indents it and marks the empty line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Zeph is a small arcade game: steer a little sky dragon through a sky of
falling things, eat the animals and dodge the rest. It runs on Zeph, a
data-driven 2D engine (SFML, Box2D, JsonCpp) whose scenes are JSON files.

The package holds the game (zeph), the scene checker (zeph-check), the
scene viewer (zeph-view), the game's data, and the engine's headers,
static libraries and CMake package for building other games on it.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Building a game on the engine needs the libraries' headers as well.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libsfml-dev, libbox2d-dev, libjsoncpp-dev")
set(CPACK_STRIP_FILES ON)
include(CPack)
