# A game's program: the runner's entry point, the game's compiled scripts and events, and the
# runner linked in whole. docs/making-games.md shows it in use.
#
# runner_add_game(<program> <sources...> [LIBS <libraries...>])
#   makes the program <program> from the game's sources (the files that declare its compiled
#   code with TWL_SCRIPT, TWL_OBJECT_EVENT, ...) and links the script libraries named after LIBS
#   (statekit, ...). The program's compiled-code table and the manifest the packer reads are
#   made from those sources and libraries (twl_compiled_code); the manifest is
#   <top build folder>/compiled_code/<program>/code.manifest. Building the program builds the
#   packer too (the pack command, <runner's build folder>/tools/pack/pack).
#
# It works in the runner's own tree (the test games) and in a game's own tree that adds the
# runner's with add_subdirectory(<runner's tree> runner EXCLUDE_FROM_ALL). There the runner's
# folder options do not reach the game's folder, so the program takes them over: C++20, the
# warnings, -ffp-contract=off (rollback needs bit-identical floating point), and whatever the
# runner's configuration adds (the sanitizers and the test builds' definition), so that the game's
# sources are compiled as the runner's own are.

function(runner_add_game program)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  if(NOT ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "runner_add_game(${program}) names no source of the game")
  endif()
  # The runner's tree holds this file, wherever the function is called from.
  cmake_path(GET CMAKE_CURRENT_FUNCTION_LIST_DIR PARENT_PATH runner_dir)
  add_executable(${program} ${runner_dir}/src/runner/shell/Main.cpp ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${program} PRIVATE runnercore ${ARG_LIBS})
  set_target_properties(${program} PROPERTIES CXX_STANDARD 20 CXX_STANDARD_REQUIRED ON CXX_EXTENSIONS OFF)
  foreach(property COMPILE_OPTIONS COMPILE_DEFINITIONS LINK_OPTIONS)
    get_directory_property(values DIRECTORY ${runner_dir} ${property})
    if(values)
      set_property(TARGET ${program} APPEND PROPERTY ${property} ${values})
    endif()
  endforeach()
  add_dependencies(${program} pack_command)
  twl_compiled_code(${program})
endfunction()
