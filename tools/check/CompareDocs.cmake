# Regenerates the format reference and the schema into OUT_DIR and fails when the committed
# copies under SOURCE_DIR/docs differ. Run by ctest (check.docs_up_to_date).
file(REMOVE_RECURSE "${OUT_DIR}")
file(MAKE_DIRECTORY "${OUT_DIR}")
execute_process(COMMAND "${ZEPH_CHECK}" --write-docs "${OUT_DIR}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "zeph-check --write-docs failed")
endif()
foreach(name scene-format.md scene.schema.json)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
                  "${OUT_DIR}/${name}" "${SOURCE_DIR}/docs/${name}" RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "docs/${name} is out of date: run zeph-check --write-docs docs "
                        "from the repository root and commit the result")
  endif()
endforeach()
