# Headers every plug-in compiles against: the host contracts and the small
# helpers both plug-ins share.
set(FOG_PLUGIN_INCLUDE_DIRS ${CMAKE_SOURCE_DIR}/interfaces ${CMAKE_SOURCE_DIR}/shared)

# fog_export_map(<header> <output> [EARLIER])
# Writes the linker version script of a plug-in from its exports header: one
# global name per FOG_EXPORT declaration (its first line names it), all else
# local. With EARLIER, declarations inside the header's
# `#if !defined(FOG_EARLIER_BUILD)` block are left out.
function(fog_export_map header output)
  cmake_parse_arguments(ARG "EARLIER" "" "" ${ARGN})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
  file(STRINGS ${header} lines)
  set(names "")
  set(skipping OFF)
  foreach(line IN LISTS lines)
    if(line MATCHES "^#if !defined\\(FOG_EARLIER_BUILD\\)")
      set(skipping ${ARG_EARLIER})
    elseif(line MATCHES "^#endif")
      set(skipping OFF)
    elseif(NOT skipping AND line MATCHES "^FOG_EXPORT [^(;]*[ *&]([A-Za-z_][A-Za-z0-9_]*) *[(;]")
      string(APPEND names "    ${CMAKE_MATCH_1};\n")
    endif()
  endforeach()
  if(names STREQUAL "")
    message(FATAL_ERROR "${header} declares no FOG_EXPORT")
  endif()
  file(CONFIGURE OUTPUT ${output} CONTENT "{\n  global:\n${names}  local: *;\n};\n" @ONLY)
endfunction()

# fog_plugin_objects(<target>)
# Code compiled for a plug-in: its symbols, inline functions' included, are
# hidden unless marked FOG_EXPORT, so that the plug-in's own calls bind
# inside it. Static libraries of the same objects serve the tests, which
# link them into programs, where hidden symbols change nothing.
function(fog_plugin_objects target)
  set_target_properties(${target} PROPERTIES
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# fog_plugin(<target> OUTPUT_DIR <dir> EXPORTS <version script>)
# A host-loaded MODULE named "fog" (no "lib" prefix), made of objects
# compiled with fog_plugin_objects, whose dynamic symbol table holds only
# the entry points the version script lists. The host's operations
# stay undefined, to be resolved from the process that loads the plug-in, so
# the plug-in names no host library and carries no search path of its own;
# a test checks that every undefined symbol is a host operation of its
# contract or a system library's.
function(fog_plugin target)
  cmake_parse_arguments(ARG "" "OUTPUT_DIR;EXPORTS" "" ${ARGN})
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME fog
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIR}
    SKIP_BUILD_RPATH ON
    INSTALL_RPATH ""
    LINK_DEPENDS ${ARG_EXPORTS})
  target_link_options(${target} PRIVATE -Wl,--version-script=${ARG_EXPORTS})
endfunction()

# fog_program_location(<target>)
# A program of the tools: built into the build tree's bin/ and finding the
# stand-in libraries relative to its own location, in the build tree and
# installed alike.
function(fog_program_location target)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${FOG_PROGRAM_DIR}
    SKIP_BUILD_RPATH OFF
    BUILD_WITH_INSTALL_RPATH ON
    INSTALL_RPATH "${FOG_PROGRAM_RPATH}")
endfunction()

# fog_relative_to_programs(<variable> <folder>)
# The path of <folder> relative to the programs' folder, to be resolved
# against the running program's own location.
function(fog_relative_to_programs variable folder)
  file(RELATIVE_PATH relative ${FOG_PROGRAM_DIR} ${folder})
  set(${variable} ${relative} PARENT_SCOPE)
endfunction()
