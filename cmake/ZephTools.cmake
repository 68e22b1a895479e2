# zeph_add_tools(<prefix> [REGISTER <function>] [LIBRARIES <target>...] [ASSETS <folder>]
#                [VIEW_SIZE <width>x<height>])
#
# Builds <prefix>-check and <prefix>-view: zeph-check and zeph-view that know a game's own node
# types. <function> (a function taking no arguments and returning void, named with its
# namespaces, e.g. mygame::registerTypes) is called before the tool starts; it registers the
# game's node types with zeph::registerNodeType, so the checker, the format reference, the
# schema and the viewer know their keys. LIBRARIES are the game's targets that define it. The
# tools take the game's name from their own (<prefix>-check reads MYGAME_DATA, the viewer's
# window is titled "Mygame view - FILE").
#
# ASSETS names the game's assets folder (relative to the current source folder): the build
# folder then gets an assets folder of links to its files, with the engine's shaders in
# assets/shader (target <prefix>-assets, built by default), so the game, the checker and the
# viewer run from the build folder and read an edited file at their next run, without a build.
#
# VIEW_SIZE is the game's view in pixels, as its Application is made with (for example 480x640):
# the viewer shows scenes through it, as the game does. Without it the viewer uses the engine's
# default view; `<prefix>-view --view-size WxH` chooses another for one run.
#
# Without REGISTER the tools know the engine's types only (these are installed as zeph-check and
# zeph-view).
set(ZEPH_TOOL_MAIN_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/ZephToolMain.cpp.in)
set(ZEPH_LINK_ASSETS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/ZephLinkAssets.cmake)

function(zeph_add_tools prefix)
  cmake_parse_arguments(PARSE_ARGV 1 ZEPH_TOOLS "" "REGISTER;ASSETS;VIEW_SIZE" "LIBRARIES")
  set(ZEPH_TOOL_VIEW_PARAMETERS "")
  set(ZEPH_TOOL_VIEW_ARGUMENTS "")
  if(DEFINED ZEPH_TOOLS_VIEW_SIZE)
    # Each side from 1 to 16384 pixels, as zeph-view's --view-size takes it.
    if(NOT ZEPH_TOOLS_VIEW_SIZE MATCHES "^([1-9][0-9]?[0-9]?[0-9]?[0-9]?)x([1-9][0-9]?[0-9]?[0-9]?[0-9]?)$"
       OR CMAKE_MATCH_1 GREATER 16384 OR CMAKE_MATCH_2 GREATER 16384)
      message(FATAL_ERROR "zeph_add_tools(${prefix} VIEW_SIZE ${ZEPH_TOOLS_VIEW_SIZE}): "
                          "give the view as <width>x<height> in pixels, each from 1 to 16384, "
                          "such as 1024x576")
    endif()
    string(REGEX MATCH "^([0-9]+)x([0-9]+)$" matched "${ZEPH_TOOLS_VIEW_SIZE}")
    set(ZEPH_TOOL_VIEW_PARAMETERS ", unsigned viewWidth, unsigned viewHeight")
    set(ZEPH_TOOL_VIEW_ARGUMENTS ", ${CMAKE_MATCH_1}u, ${CMAKE_MATCH_2}u")
  endif()
  set(ZEPH_TOOL_PREFIX ${prefix})
  if(ZEPH_TOOLS_REGISTER)
    set(function ${ZEPH_TOOLS_REGISTER})
    string(FIND "${function}" "::" last REVERSE)
    if(last EQUAL -1)
      set(ZEPH_TOOL_REGISTER_DECLARATION "void ${function}();")
    else()
      string(SUBSTRING "${function}" 0 ${last} scope)
      math(EXPR start "${last} + 2")
      string(SUBSTRING "${function}" ${start} -1 name)
      set(ZEPH_TOOL_REGISTER_DECLARATION "namespace ${scope} {\nvoid ${name}();\n}")
    endif()
    set(ZEPH_TOOL_REGISTER_CALL "${function}();")
    set(ZEPH_TOOL_REGISTER_TEXT "${function}")
  else()
    set(ZEPH_TOOL_REGISTER_DECLARATION "")
    set(ZEPH_TOOL_REGISTER_CALL "")
    set(ZEPH_TOOL_REGISTER_TEXT "nothing")
  endif()
  foreach(kind check view)
    set(ZEPH_TOOL_KIND ${kind})
    if(kind STREQUAL "check")
      set(ZEPH_TOOL_RUN runCheckTool)
      set(ZEPH_TOOL_RUN_PARAMETERS "")
      set(ZEPH_TOOL_RUN_ARGUMENTS "")
    else()
      set(ZEPH_TOOL_RUN runViewTool)
      set(ZEPH_TOOL_RUN_PARAMETERS "${ZEPH_TOOL_VIEW_PARAMETERS}")
      set(ZEPH_TOOL_RUN_ARGUMENTS "${ZEPH_TOOL_VIEW_ARGUMENTS}")
    endif()
    set(main ${CMAKE_CURRENT_BINARY_DIR}/zeph-tools/${prefix}-${kind}.cpp)
    configure_file(${ZEPH_TOOL_MAIN_TEMPLATE} ${main} @ONLY)
    add_executable(${prefix}-${kind} ${main})
    target_link_libraries(${prefix}-${kind} PRIVATE ${ZEPH_TOOLS_LIBRARIES} zeph::${kind})
  endforeach()
  if(ZEPH_TOOLS_ASSETS)
    if(NOT zeph_SHADER_DIR)
      message(FATAL_ERROR "zeph_add_tools(${prefix} ASSETS ...) needs find_package(zeph)")
    endif()
    get_filename_component(source ${ZEPH_TOOLS_ASSETS} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    add_custom_target(${prefix}-assets ALL
      COMMAND ${CMAKE_COMMAND} -DSOURCE=${source} -DDESTINATION=${CMAKE_CURRENT_BINARY_DIR}/assets
              -DSHADERS=${zeph_SHADER_DIR} -P ${ZEPH_LINK_ASSETS_SCRIPT}
      COMMENT "Linking ${prefix}'s assets into the build folder"
      VERBATIM)
    add_dependencies(${prefix}-check ${prefix}-assets)
    add_dependencies(${prefix}-view ${prefix}-assets)
  endif()
endfunction()
