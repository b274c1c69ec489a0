# Makes one program's manual page from the program itself: help2man reads its
# --help and --version, and the --help of every subcommand its help lists is
# added as a section of its own, so the page says what the program says.
# Paths of the build tree are written as the installed ones. The page is
# compressed as Debian ships manual pages.
#   cmake -DPROGRAM=<built program> -DNAME=<name> -DSUMMARY=<one line>
#         -DBUILD_DIR=<build tree> -DPREFIX=<install prefix> -DOUTPUT=<page.1.gz>
#         -P man_page.cmake
cmake_minimum_required(VERSION 3.25)

find_program(HELP2MAN help2man REQUIRED)
find_program(GZIP gzip REQUIRED)
# Only the help is wanted of a sanitized build's program, not its leak report.
set(ENV{ASAN_OPTIONS} "detect_leaks=0")

function(run output)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}\n${out}\n${err}")
  endif()
  set(${output} "${out}" PARENT_SCOPE)
endfunction()

# Text as roff that shows it as it stands, line for line.
function(as_roff text output)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${output} "${text}" PARENT_SCOPE)
endfunction()

run(help ${PROGRAM} --help)
# The main help's last paragraph, which every subcommand's help repeats.
string(FIND "${help}" "\n\n" last_break REVERSE)
string(SUBSTRING "${help}" ${last_break} -1 footer)
set(include "")
set(in_subcommands OFF)
string(REPLACE "\n" ";" lines "${help}")
foreach(line IN LISTS lines)
  if(line MATCHES "^[A-Za-z]")
    set(in_subcommands OFF)
    if(line MATCHES "^Subcommands:")
      set(in_subcommands ON)
    endif()
  elseif(in_subcommands AND line MATCHES "^  ([a-z][a-z0-9-]*)")
    set(subcommand ${CMAKE_MATCH_1})
    run(sub_help ${PROGRAM} ${subcommand} --help)
    string(FIND "${sub_help}" "${footer}" at REVERSE)
    if(at GREATER 0)
      string(SUBSTRING "${sub_help}" 0 ${at} sub_help)
      string(APPEND sub_help "\n")
    endif()
    as_roff("${sub_help}" sub_help)
    string(APPEND include ".SS \"${NAME} ${subcommand}\"\n.nf\n${sub_help}.fi\n")
  endif()
endforeach()
if(NOT include STREQUAL "")
  set(include "[SUBCOMMANDS]\n${include}")
endif()
string(APPEND include "[FILES]\nThe program finds its plug-ins and libraries relative to its own folder; \
the paths shown are those of an install under ${PREFIX}.\n")

get_filename_component(work ${OUTPUT} DIRECTORY)
set(include_file ${work}/${NAME}.h2m)
set(page ${work}/${NAME}.1)
file(WRITE ${include_file} "${include}")
run(ignored ${HELP2MAN} --no-info --no-discard-stderr --name=${SUMMARY} --section=1
    --include=${include_file} --output=${page} ${PROGRAM})
file(READ ${page} text)
# help2man writes each hyphen as \-, so a build tree whose path has one is
# found in that form.
string(REPLACE "-" "\\-" build_dir_as_roff "${BUILD_DIR}")
foreach(build_dir IN ITEMS "${BUILD_DIR}" "${build_dir_as_roff}")
  string(REPLACE "${build_dir}/bin/" "" text "${text}")
  string(REPLACE "${build_dir}" "${PREFIX}" text "${text}")
endforeach()
file(WRITE ${page} "${text}")
# No name or time stamp in the archive: the same page gives the same bytes.
execute_process(COMMAND ${GZIP} -9 -n -c ${page} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot compress ${page}")
endif()
file(REMOVE ${include_file} ${page})
