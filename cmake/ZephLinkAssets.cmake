# Gives a game's build folder an assets folder that follows the source's (run by the target
# zeph_add_tools makes for ASSETS):
#   cmake -DSOURCE=<assets folder> -DDESTINATION=<build>/assets -DSHADERS=<shader folder> -P ...
# Each file of SOURCE becomes a link in DESTINATION, so an edited scene, picture or sound is
# read by the next run of the game, its checker and its viewer without building anything; a new
# file gets its link at the next build, and the link of a removed file goes. The engine's
# shaders are copied into DESTINATION/shader unless the game has shaders of the same name.
cmake_policy(VERSION 3.16)
foreach(variable SOURCE DESTINATION SHADERS)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "ZephLinkAssets.cmake needs -D${variable}=...")
  endif()
endforeach()

file(GLOB_RECURSE links RELATIVE ${DESTINATION} LIST_DIRECTORIES false ${DESTINATION}/*)
foreach(name ${links})
  if(IS_SYMLINK ${DESTINATION}/${name} AND NOT EXISTS ${DESTINATION}/${name})
    file(REMOVE ${DESTINATION}/${name})
  endif()
endforeach()

file(GLOB_RECURSE files RELATIVE ${SOURCE} LIST_DIRECTORIES false ${SOURCE}/*)
foreach(name ${files})
  set(link ${DESTINATION}/${name})
  if(NOT IS_SYMLINK ${link})
    get_filename_component(folder ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    # A copy an earlier build made gives way to the link.
    file(REMOVE ${link})
    file(CREATE_LINK ${SOURCE}/${name} ${link} SYMBOLIC)
  endif()
endforeach()

file(GLOB shaders RELATIVE ${SHADERS} ${SHADERS}/*)
foreach(name ${shaders})
  set(copy ${DESTINATION}/shader/${name})
  if(NOT IS_SYMLINK ${copy})
    file(MAKE_DIRECTORY ${DESTINATION}/shader)
    configure_file(${SHADERS}/${name} ${copy} COPYONLY)
  endif()
endforeach()
