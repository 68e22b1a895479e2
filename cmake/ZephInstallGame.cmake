# The game's part of the installation (included by ZephInstall.cmake with ZEPH_INSTALL_GAME):
# bin/zeph, bin/zeph-check and bin/zeph-view; the data below share/zeph, laid out as in the
# source tree (share/zeph/assets/...), since the scene files name each other that way; the menu
# entry and its icon (drawn by tools/artgen); a manual page per program.
install(TARGETS zeph zeph-check zeph-view
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY assets
  DESTINATION ${CMAKE_INSTALL_DATADIR}/zeph)
install(FILES packaging/zeph.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES assets/images/icon.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps
  RENAME zeph.png)

# The manual pages, written from each program's --help once it is built: zeph(6) for the game,
# zeph-check(1) and zeph-view(1) for the tools.
set(ZEPH_MAN_DIR ${CMAKE_CURRENT_BINARY_DIR}/man)
set(ZEPH_MAN_PAGES "")
foreach(program zeph zeph-check zeph-view)
  if(program STREQUAL "zeph")
    set(section 6)
  else()
    set(section 1)
  endif()
  set(page ${ZEPH_MAN_DIR}/${program}.${section})
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DSECTION=${section}
            -DOUTPUT=${page} -P ${PROJECT_SOURCE_DIR}/packaging/ManPage.cmake
    DEPENDS ${program} ${PROJECT_SOURCE_DIR}/packaging/ManPage.cmake
    COMMENT "Manual page ${program}(${section}) from ${program} --help"
    VERBATIM)
  list(APPEND ZEPH_MAN_PAGES ${page})
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
add_custom_target(zeph_man_pages ALL DEPENDS ${ZEPH_MAN_PAGES})
