# Compiled-code tables. Every compiled function declares its entry with a macro at the start of
# a line (TWL_SCRIPT, TWL_CONSTRUCTOR, TWL_OBJECT_EVENT, TWL_GLOBAL_SCRIPT: src/script/Frame.h).
#
# twl_script_library(<name> SOURCES <files...> [LIBRARIES <script libraries it calls>]
#                    [FOLDER <the library's folder; default: the calling list file's>])
#   makes a static library of compiled scripts (scripts/<name>/: a state-machine library, the
#   game). It links the kit and the script libraries named, carries its sources for the
#   programs that link it, and gets the header of declarations of its own entries and those of
#   the libraries it calls. Its headers are included from the folder above its own
#   ("statekit/Names.h").
#
# twl_compiled_code(<program> [SOURCES <files...>])
#   adds the build step that reads the declarations from the program's sources (or the files
#   given) and from the sources of every script library the program links, and writes
#   - CompiledCodeTable.cpp, compiled into the program: the runner's compiled-code table and each
#     entry's own link, which the compiled functions refer to (a program without its table does
#     not link);
#   - code.manifest, the text the packer reads to write code indices;
#   - CompiledEntries.h, the declaration of every entry, which script/Kit.h includes: code calls
#     a compiled function of any source or library without declaring it.
#   The manifest's path reaches the program's code as TWL_CODE_MANIFEST_PATH.
#
# Table, manifest and declarations come from one sorted list (order in CompiledCodeTable.cmake),
# so the position of an entry is its code index and nobody numbers entries by hand. A name
# declared twice fails the step. The steps are made at the end of the configuration, when every
# library a program links is known.

# The absolute paths of the .cpp files among sources, relative ones read from base.
function(twl_compiled_code_paths_ out base)
  set(paths "")
  foreach(source IN LISTS ARGN)
    if(source MATCHES "\\.cpp$")
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${base} NORMALIZE OUTPUT_VARIABLE path)
      list(APPEND paths ${path})
    endif()
  endforeach()
  set(${out} ${paths} PARENT_SCOPE)
endfunction()

function(twl_compiled_code_defer_ target)
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL twl_compiled_code_step_ [[${target}]])")
endfunction()

function(twl_script_library name)
  cmake_parse_arguments(ARG "" "FOLDER" "SOURCES;LIBRARIES" ${ARGN})
  set(folder ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARG_FOLDER)
    set(folder ${ARG_FOLDER})
  endif()
  twl_compiled_code_paths_(paths ${folder} ${ARG_SOURCES})
  add_library(${name} STATIC ${paths})
  target_link_libraries(${name} PUBLIC script ${ARG_LIBRARIES})
  cmake_path(GET folder PARENT_PATH include_root)
  target_include_directories(${name} PUBLIC ${include_root})
  set_target_properties(${name} PROPERTIES TWL_SCRIPT_SOURCES "${paths}")
  set_property(GLOBAL PROPERTY TWL_CODE_SOURCES_${name} "${paths}")
  set_property(GLOBAL PROPERTY TWL_CODE_TABLE_${name} OFF)
  twl_compiled_code_defer_(${name})
endfunction()

function(twl_compiled_code target)
  cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
  set(paths "")
  if(ARG_SOURCES)
    twl_compiled_code_paths_(paths ${CMAKE_CURRENT_SOURCE_DIR} ${ARG_SOURCES})
  endif()
  set_property(GLOBAL PROPERTY TWL_CODE_SOURCES_${target} "${paths}")
  set_property(GLOBAL PROPERTY TWL_CODE_TABLE_${target} ON)
  twl_compiled_code_defer_(${target})
endfunction()

# The sources of every script library that target links, directly or through other targets.
function(twl_linked_script_sources_ target out)
  set(sources "")
  set(seen ${target})
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    set(linked "")
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(items ${current} ${property})
      if(items)
        list(APPEND linked ${items})
      endif()
    endforeach()
    foreach(item IN LISTS linked)
      if(item MATCHES "^\\$<LINK_ONLY:(.+)>$")
        set(item ${CMAKE_MATCH_1})
      endif()
      if(NOT TARGET ${item} OR item IN_LIST seen)
        continue()
      endif()
      list(APPEND seen ${item})
      get_target_property(imported ${item} IMPORTED)
      if(imported)
        continue()
      endif()
      get_target_property(aliased ${item} ALIASED_TARGET)
      if(aliased)
        set(item ${aliased})
      endif()
      get_target_property(library_sources ${item} TWL_SCRIPT_SOURCES)
      if(library_sources)
        list(APPEND sources ${library_sources})
      endif()
      list(APPEND pending ${item})
    endforeach()
  endwhile()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# The step of one program or script library (deferred to the end of the configuration).
function(twl_compiled_code_step_ target)
  set(generator ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/CompiledCodeTable.cmake)
  get_property(own GLOBAL PROPERTY TWL_CODE_SOURCES_${target})
  get_property(with_table GLOBAL PROPERTY TWL_CODE_TABLE_${target})
  if(NOT own)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    twl_compiled_code_paths_(own ${source_dir} ${sources})
  endif()
  twl_linked_script_sources_(${target} linked)
  set(paths ${own} ${linked})
  list(REMOVE_DUPLICATES paths)

  set(dir ${CMAKE_BINARY_DIR}/compiled_code/${target})
  set(list_file ${dir}/sources.txt)
  set(declarations ${dir}/include/CompiledEntries.h)
  list(JOIN paths "\n" content)
  # Written only when the list changes, so configuring again does not rebuild the table.
  file(CONFIGURE OUTPUT ${list_file} CONTENT "${content}\n" @ONLY)

  set(outputs ${declarations})
  set(arguments -DLIST=${list_file} -DDECLARATIONS=${declarations})
  if(with_table)
    set(table ${dir}/CompiledCodeTable.cpp)
    set(manifest ${dir}/code.manifest)
    list(APPEND outputs ${table} ${manifest})
    list(APPEND arguments -DTABLE=${table} -DMANIFEST=${manifest})
  endif()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} ${arguments} -P ${generator}
    DEPENDS ${paths} ${list_file} ${generator}
    COMMENT "Compiled-code declarations and table of ${target}"
    VERBATIM)
  # The step lives in the top directory; a target of its own carries it to the target, wherever
  # that was made.
  add_custom_target(${target}_code_table DEPENDS ${outputs})
  add_dependencies(${target} ${target}_code_table)
  target_include_directories(${target} PRIVATE ${dir}/include)
  if(with_table)
    target_sources(${target} PRIVATE ${table})
    target_compile_definitions(${target} PRIVATE TWL_CODE_MANIFEST_PATH="${manifest}")
  endif()
endfunction()

# The kit's test binary, when this build makes it (its target is made after the kit's folder),
# with a script library of its own; the kit reaches the variable built-ins of the library by
# name, so the tests register them.
# The test run also checks that the step rejects an entry declared twice.
function(twl_compiled_code_for_kit_programs)
  set(generator ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/CompiledCodeTable.cmake)
  if(TARGET script_tests)
    # A script library of the tests' own, which their scripts call across the library's edge.
    twl_script_library(kit_test_lanes FOLDER ${PROJECT_SOURCE_DIR}/tests/script/lanes SOURCES Lanes.cpp)
    target_link_libraries(script_tests PRIVATE scriptlib kit_test_lanes)
    set_property(GLOBAL PROPERTY TWL_CODE_TABLE_script_tests ON)
    twl_compiled_code_step_(script_tests)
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
