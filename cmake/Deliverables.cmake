# fog_plugin(<target> OUTPUT_DIR <dir> EXPORTS <version script>)
# A host-loaded MODULE named "fog" (no "lib" prefix) whose dynamic symbol table
# holds only the entry points the version script lists. The host's operations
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
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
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
