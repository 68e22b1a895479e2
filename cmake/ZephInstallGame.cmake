# The game's part of the installation (included by ZephInstall.cmake with ZEPH_INSTALL_GAME):
# zeph in ZEPH_INSTALL_GAMEDIR (bin, or games for Debian); the data below share/zeph, laid out as
# in the source tree (share/zeph/assets/...), since the scene files name each other that way,
# its font a link to DejaVu Sans as the system installs it; the menu entry and its icon (drawn by
# tools/artgen); the game's manual page.
install(TARGETS zeph RUNTIME DESTINATION ${ZEPH_INSTALL_GAMEDIR})
install(DIRECTORY assets
  DESTINATION ${CMAKE_INSTALL_DATADIR}/zeph)
install(FILES packaging/zeph.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES assets/images/icon.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps
  RENAME zeph.png)
list(APPEND ZEPH_MANUAL_PAGES zeph)
