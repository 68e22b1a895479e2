# Installs the engine as a library for other games: the headers under include/engine/..., the
# static library, the shaders the lighting reads, and a CMake package so that
# `find_package(zeph)` gives the target `zeph::engine`. The game, tests and tools stay out.
include(CMakePackageConfigHelpers)

set(ZEPH_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/zeph)

set_target_properties(zeph_engine PROPERTIES EXPORT_NAME engine)
# The headers need C++17, so a game built against the installed engine does too.
target_compile_features(zeph_engine PUBLIC cxx_std_17)
install(TARGETS zeph_engine
  EXPORT zephTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY engine
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  FILES_MATCHING PATTERN "*.h")
# The lighting reads its blur shader from assets/shader below the working directory; a game
# copies these next to its own assets.
install(DIRECTORY assets/shader
  DESTINATION ${CMAKE_INSTALL_DATADIR}/zeph)
install(EXPORT zephTargets
  NAMESPACE zeph::
  DESTINATION ${ZEPH_INSTALL_CMAKEDIR})

set(ZEPH_INSTALL_SHADERDIR ${CMAKE_INSTALL_DATADIR}/zeph/shader)
configure_package_config_file(cmake/zephConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/zephConfig.cmake
  INSTALL_DESTINATION ${ZEPH_INSTALL_CMAKEDIR}
  PATH_VARS ZEPH_INSTALL_SHADERDIR)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/zephConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES
  ${CMAKE_CURRENT_BINARY_DIR}/zephConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/zephConfigVersion.cmake
  DESTINATION ${ZEPH_INSTALL_CMAKEDIR})
