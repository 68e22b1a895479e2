# Installs the engine as a library for other games: the public headers under include/engine/...
# (cmake/ZephPublicHeaders.cmake; the rest stay private), the static library, the libraries of
# the tools, the shaders the lighting reads (share/zeph-engine/shader), and a CMake package:
# `find_package(zeph)` gives the targets `zeph::engine`, `zeph::check`, `zeph::view` and the
# function `zeph_add_tools`.
#
# With ZEPH_INSTALL_GAME (the default) the game comes too: zeph (in ZEPH_INSTALL_GAMEDIR), its
# data in share/zeph (where the game looks for it, ../share/zeph beside its folder), a menu entry
# with its icon, and the game's zeph-check and zeph-view (which know the engine's node types and
# the game's). Without the game, or with ZEPH_INSTALL_ENGINE_TOOLS (the Debian packages), bin/
# zeph-check and bin/zeph-view are the engine's own tools, which know its node types alone.
# Each program gets a manual page written from its --help. The tests stay out.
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
set(ZEPH_MANUAL_PAGES "")
if(ZEPH_INSTALL_GAME)
  include(${CMAKE_CURRENT_LIST_DIR}/ZephInstallGame.cmake)
endif()
if(ZEPH_INSTALL_GAME AND NOT ZEPH_INSTALL_ENGINE_TOOLS)
  set(ZEPH_INSTALLED_TOOLS zeph-check zeph-view)
else()
  set(ZEPH_INSTALLED_TOOLS zeph-engine-check zeph-engine-view)
endif()
install(TARGETS ${ZEPH_INSTALLED_TOOLS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
list(APPEND ZEPH_MANUAL_PAGES ${ZEPH_INSTALLED_TOOLS})
foreach(header ${ZEPH_PUBLIC_HEADERS} ${ZEPH_INSTALLED_DETAIL_HEADERS})
  get_filename_component(directory ${header} DIRECTORY)
  install(FILES ${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${directory})
endforeach()
# The lighting reads its blur shader from assets/shader below the data directory; a game copies
# these next to its own assets (zeph_add_tools ASSETS does). They have a folder of their own,
# apart from the game's data, so that the engine's files and the game's can be installed apart.
set(ZEPH_INSTALL_SHADERDIR ${CMAKE_INSTALL_DATADIR}/zeph-engine/shader)
install(FILES assets/shader/fullpass.vert assets/shader/blur.frag
  DESTINATION ${ZEPH_INSTALL_SHADERDIR})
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
  ${CMAKE_CURRENT_LIST_DIR}/ZephLinkAssets.cmake
  ${CMAKE_CURRENT_LIST_DIR}/ZephPublicHeaders.cmake
  DESTINATION ${ZEPH_INSTALL_CMAKEDIR})

# The manual pages, written from each program's --help once it is built: zeph(6) for the game,
# zeph-check(1) and zeph-view(1) for the tools installed.
set(ZEPH_MAN_DIR ${CMAKE_CURRENT_BINARY_DIR}/man)
set(ZEPH_MAN_PAGE_FILES "")
foreach(target ${ZEPH_MANUAL_PAGES})
  get_target_property(program ${target} OUTPUT_NAME)
  if(NOT program)
    set(program ${target})
  endif()
  if(program STREQUAL "zeph")
    set(section 6)
  else()
    set(section 1)
  endif()
  set(page ${ZEPH_MAN_DIR}/${program}.${section})
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DSECTION=${section}
            -DOUTPUT=${page} -P ${PROJECT_SOURCE_DIR}/packaging/ManPage.cmake
    DEPENDS ${target} ${PROJECT_SOURCE_DIR}/packaging/ManPage.cmake
    COMMENT "Manual page ${program}(${section}) from ${program} --help"
    VERBATIM)
  list(APPEND ZEPH_MAN_PAGE_FILES ${page})
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
add_custom_target(zeph_man_pages ALL DEPENDS ${ZEPH_MAN_PAGE_FILES})
