# Installs the engine as a library for other games: the public headers under include/engine/...
# (cmake/ZephPublicHeaders.cmake; the rest stay private), the static library, the libraries of
# the tools, the shaders the lighting reads, and a CMake package: `find_package(zeph)` gives the
# targets `zeph::engine`, `zeph::check`, `zeph::view` and the function `zeph_add_tools`.
#
# With ZEPH_INSTALL_GAME (the default) the game comes too: bin/zeph, its zeph-check and
# zeph-view (which know the engine's node types and the game's), the data in share/zeph (where
# the programs look for it, ../share/zeph beside their folder), a menu entry with its icon and a
# manual page for each program (written from its --help). Without it, bin/zeph-check and
# bin/zeph-view are the tools for the engine's own node types, for other games' developers.
# The tests stay out.
include(CMakePackageConfigHelpers)
include(${CMAKE_CURRENT_LIST_DIR}/ZephPublicHeaders.cmake)

set(ZEPH_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/zeph)

set_target_properties(zeph_engine PROPERTIES EXPORT_NAME engine)
set_target_properties(zeph_check PROPERTIES EXPORT_NAME check)
set_target_properties(zeph_view PROPERTIES EXPORT_NAME view)
# The headers need C++17, so a game built against the installed engine does too.
target_compile_features(zeph_engine PUBLIC cxx_std_17)
install(TARGETS zeph_engine zeph_check zeph_view
  EXPORT zephTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
if(ZEPH_INSTALL_GAME)
  include(${CMAKE_CURRENT_LIST_DIR}/ZephInstallGame.cmake)
else()
  install(TARGETS zeph-engine-check zeph-engine-view
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
foreach(header ${ZEPH_PUBLIC_HEADERS} ${ZEPH_INSTALLED_DETAIL_HEADERS})
  get_filename_component(directory ${header} DIRECTORY)
  install(FILES ${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${directory})
endforeach()
# The lighting reads its blur shader from assets/shader below the data directory; a game copies
# these next to its own assets. (With the game, they come with its data.)
set(ZEPH_INSTALL_SHADERDIR ${CMAKE_INSTALL_DATADIR}/zeph/assets/shader)
if(NOT ZEPH_INSTALL_GAME)
  install(DIRECTORY assets/shader
    DESTINATION ${CMAKE_INSTALL_DATADIR}/zeph/assets)
endif()
install(EXPORT zephTargets
  NAMESPACE zeph::
  DESTINATION ${ZEPH_INSTALL_CMAKEDIR})

configure_package_config_file(cmake/zephConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/zephConfig.cmake
  INSTALL_DESTINATION ${ZEPH_INSTALL_CMAKEDIR}
  PATH_VARS ZEPH_INSTALL_SHADERDIR)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/zephConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES
  ${CMAKE_CURRENT_BINARY_DIR}/zephConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/zephConfigVersion.cmake
  ${CMAKE_CURRENT_LIST_DIR}/ZephTools.cmake
  ${CMAKE_CURRENT_LIST_DIR}/ZephToolMain.cpp.in
  ${CMAKE_CURRENT_LIST_DIR}/ZephPublicHeaders.cmake
  DESTINATION ${ZEPH_INSTALL_CMAKEDIR})
