# Compiled-code tables. Every compiled function declares its entry with a macro at the start of
# a line (TWL_SCRIPT, TWL_CONSTRUCTOR, TWL_OBJECT_EVENT, TWL_GLOBAL_SCRIPT: src/script/Frame.h).
# twl_compiled_code(<target> [SOURCES <files...>]) adds a build step that reads those
# declarations from the target's sources (or the files given) and writes
#   - CompiledCodeTable.cpp, compiled into the target: the runner's compiled-code table and each
#     entry's own link, which the compiled functions refer to (a program without its table does
#     not link);
#   - code.manifest, the text the packer reads to write code indices.
# Both come from one sorted list (order in CompiledCodeTable.cmake), so the position of an entry
# is its code index and nobody numbers entries by hand. A name declared twice fails the step.
# The manifest's path reaches the target's code as TWL_CODE_MANIFEST_PATH.

function(twl_compiled_code target)
  set(generator ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/CompiledCodeTable.cmake)
  cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
  set(sources ${ARG_SOURCES})
  if(NOT sources)
    get_target_property(sources ${target} SOURCES)
  endif()
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(paths "")
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE path)
    list(APPEND paths ${path})
  endforeach()

  set(dir ${CMAKE_BINARY_DIR}/compiled_code/${target})
  set(list_file ${dir}/sources.txt)
  set(table ${dir}/CompiledCodeTable.cpp)
  set(manifest ${dir}/code.manifest)
  list(JOIN paths "\n" content)
  # Written only when the list changes, so configuring again does not rebuild the table.
  file(CONFIGURE OUTPUT ${list_file} CONTENT "${content}\n" @ONLY)

  add_custom_command(
    OUTPUT ${table} ${manifest}
    COMMAND ${CMAKE_COMMAND} -DLIST=${list_file} -DTABLE=${table} -DMANIFEST=${manifest}
            -P ${generator}
    DEPENDS ${paths} ${list_file} ${generator}
    COMMENT "Compiled-code table and manifest of ${target}"
    VERBATIM)
  # The step lives in the directory that calls this; a target of its own carries it to a
  # program made in another directory.
  add_custom_target(${target}_code_table DEPENDS ${table} ${manifest})
  add_dependencies(${target} ${target}_code_table)
  target_sources(${target} PRIVATE ${table})
  target_compile_definitions(${target} PRIVATE TWL_CODE_MANIFEST_PATH="${manifest}")
endfunction()

# The kit's own programs: the test binary and the call benchmark, when this build makes them.
# The test run also checks that the step rejects an entry declared twice.
function(twl_compiled_code_for_kit_programs)
  set(generator ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/CompiledCodeTable.cmake)
  foreach(target script_tests bench_scriptcall)
    if(TARGET ${target})
      twl_compiled_code(${target})
    endif()
  endforeach()
  if(TARGET script_tests)
    set(dir ${CMAKE_BINARY_DIR}/compiled_code/duplicate_check)
    file(CONFIGURE OUTPUT ${dir}/sources.txt
         CONTENT "${PROJECT_SOURCE_DIR}/tests/script/fixtures/DuplicateEntry.txt\n" @ONLY)
    add_test(NAME CompiledCode.DuplicateEntryFailsTheStep
             COMMAND ${CMAKE_COMMAND} -DLIST=${dir}/sources.txt -DTABLE=${dir}/table.cpp
                     -DMANIFEST=${dir}/code.manifest -P ${generator})
    set_tests_properties(CompiledCode.DuplicateEntryFailsTheStep PROPERTIES
                         WILL_FAIL TRUE LABELS unit)
    add_test(NAME CompiledCode.DuplicateEntryIsNamed
             COMMAND ${CMAKE_COMMAND} -DLIST=${dir}/sources.txt -DTABLE=${dir}/table.cpp
                     -DMANIFEST=${dir}/code.manifest -P ${generator})
    set_tests_properties(CompiledCode.DuplicateEntryIsNamed PROPERTIES
                         PASS_REGULAR_EXPRESSION "twl_Script_lane_spawn is declared twice" LABELS unit)
  endif()
endfunction()
