# Installs the build into a fresh prefix and checks what a user gets: each
# component's files, the installed programs drawing the same pictures as the
# build tree's, no build-tree path in any installed file's dynamic section,
# plug-ins that name no stand-in library, and hosts that provide the host
# operations themselves driving the installed plug-ins; and, of the release
# build, the Debian package as a distribution checks it (lintian), with its
# maintainer from the environment and manual pages that man finds.
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DVIEWER_SELFHOST=... -DCAD_SELFHOST=...
#         -DFOGVIEWER=... -DFOGRENDER=... -DVERSION=... -DSANITIZED=ON|OFF
#         -DCPACK=... -P install_test.cmake
cmake_minimum_required(VERSION 3.25)

set(failures 0)
macro(fail what)
  message(SEND_ERROR "${what}")
  math(EXPR failures "${failures} + 1")
endmacro()

# run(<output variable> <command...>): runs a command that must succeed.
function(run output)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}\n${out}\n${err}")
  endif()
  set(${output} "${out}" PARENT_SCOPE)
endfunction()

# This test is about layout and pictures; leaks are the other tests' business.
# In the sanitized build, LeakSanitizer's own exit-time tracer crashes in
# fogviewer for some output folders (signal 11 inside the sanitizer runtime,
# not a finding in our code), which would fail a run whose programs did
# everything right.
if(SANITIZED)
  if(DEFINED ENV{ASAN_OPTIONS} AND NOT "$ENV{ASAN_OPTIONS}" STREQUAL "")
    set(ENV{ASAN_OPTIONS} "$ENV{ASAN_OPTIONS}:detect_leaks=0")
  else()
    set(ENV{ASAN_OPTIONS} "detect_leaks=0")
  endif()
endif()

set(work ${BUILD_DIR}/install_test)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})

# ---- each component installs exactly its files
set(component_viewer
    lib/fog/viewer/fog.so lib/fog/viewer/resources/fog.bmp lib/fog/viewer/resources/vlfog.uis)
set(component_viewer-earlier
    lib/fog/viewer-earlier/fog.so lib/fog/viewer-earlier/resources/fog.bmp
    lib/fog/viewer-earlier/resources/vlfog.uis)
set(component_cad lib/fog/cad/fog.so)
set(component_tools
    bin/fogrender bin/fogviewer lib/fog/libcadhost.so lib/fog/libcadrender.so
    lib/fog/libviewerhost.so share/doc/fog/README.md share/doc/fog/changelog.gz
    share/doc/fog/examples/materials/drifting_fog.txt
    share/doc/fog/examples/materials/valley_fog.txt share/man/man1/fogrender.1.gz
    share/man/man1/fogviewer.1.gz)
foreach(component IN ITEMS viewer viewer-earlier cad tools)
  set(prefix ${work}/component-${component})
  run(ignored ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --component ${component})
  file(GLOB_RECURSE files RELATIVE ${prefix} ${prefix}/*)
  list(SORT files)
  set(expected ${component_${component}})
  list(SORT expected)
  if(NOT files STREQUAL expected)
    fail("component ${component} installs\n  ${files}\nexpected\n  ${expected}")
  endif()
endforeach()

# ---- the whole install, stripped as the packages are
set(prefix ${work}/prefix)
run(ignored ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --strip)

# ---- the installed programs draw what the build tree's draw
run(viewer_out ${prefix}/bin/fogviewer --out ${work}/viewer-installed --no)
if(NOT viewer_out MATCHES "layer plug-in ${prefix}/lib/fog/viewer/fog.so")
  fail("the installed fogviewer did not load the installed plug-in:\n${viewer_out}")
endif()
run(ignored ${FOGVIEWER} --out ${work}/viewer-built --no)
run(render_help ${prefix}/bin/fogrender --help)
if(NOT render_help MATCHES "${prefix}/lib/fog/cad")
  fail("the installed fogrender's textures folder is not the installed one:\n${render_help}")
endif()
run(ignored ${prefix}/bin/fogrender --out ${work}/render-installed)
run(ignored ${FOGRENDER} --out ${work}/render-built)

foreach(program IN ITEMS viewer render)
  file(GLOB_RECURSE built RELATIVE ${work}/${program}-built ${work}/${program}-built/*.png)
  file(GLOB_RECURSE installed RELATIVE ${work}/${program}-installed
       ${work}/${program}-installed/*.png)
  list(SORT built)
  list(SORT installed)
  if(NOT built OR NOT built STREQUAL installed)
    fail("${program}: pictures differ in name:\n  built: ${built}\n  installed: ${installed}")
  endif()
  foreach(picture IN LISTS built)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${work}/${program}-built/${picture}
                            ${work}/${program}-installed/${picture}
                    RESULT_VARIABLE differs)
    if(NOT differs EQUAL 0)
      fail("${program}: ${picture} differs between the build tree and the install")
    endif()
  endforeach()
endforeach()

foreach(program IN ITEMS fogviewer fogrender)
  run(version ${prefix}/bin/${program} --version)
  string(STRIP "${version}" version)
  if(NOT version STREQUAL "${program} ${VERSION}")
    fail("${program} --version says \"${version}\", expected \"${program} ${VERSION}\"")
  endif()
endforeach()

# ---- no build-tree path in a dynamic section (nor, stripped, anywhere in a
# file, except where the sanitizers record source files for their reports);
# plug-ins name no stand-in
file(GLOB_RECURSE installed_files ${prefix}/*)
if(NOT SANITIZED)
  foreach(file IN LISTS installed_files)
    file(STRINGS ${file} texts)
    foreach(tree IN ITEMS ${BUILD_DIR} ${SOURCE_DIR})
      string(FIND "${texts}" "${tree}" at)
      if(NOT at EQUAL -1)
        fail("${file} holds the path ${tree}")
      endif()
    endforeach()
  endforeach()
endif()
set(elf_files 0)
foreach(file IN LISTS installed_files)
  file(READ ${file} magic LIMIT 4 HEX)
  if(NOT magic STREQUAL "7f454c46")
    continue()
  endif()
  math(EXPR elf_files "${elf_files} + 1")
  run(dynamic readelf -d ${file})
  foreach(tree IN ITEMS ${BUILD_DIR} ${SOURCE_DIR})
    string(FIND "${dynamic}" "${tree}" at)
    if(NOT at EQUAL -1)
      fail("${file}: its dynamic section names ${tree}:\n${dynamic}")
    endif()
  endforeach()
  get_filename_component(name ${file} NAME)
  if(name STREQUAL "fog.so")
    if(dynamic MATCHES "NEEDED[^\n]*lib(viewerhost|cadhost|cadrender)")
      fail("${file} needs a stand-in library:\n${dynamic}")
    endif()
    if(dynamic MATCHES "R(UN)?PATH")
      fail("${file} carries a search path:\n${dynamic}")
    endif()
  endif()
endforeach()
if(NOT elf_files EQUAL 8)
  fail("expected 8 installed programs and libraries, found ${elf_files}")
endif()

# ---- hosts of their own drive the installed plug-ins
foreach(build IN ITEMS viewer viewer-earlier)
  file(MAKE_DIRECTORY ${work}/selfhost-${build})
  run(ignored ${VIEWER_SELFHOST} ${prefix}/lib/fog/${build}/fog.so ${work}/selfhost-${build})
endforeach()
run(ignored ${CAD_SELFHOST} ${prefix}/lib/fog/cad/fog.so ${work}/selfhost-parameters.txt
    ${work}/selfhost-preview.png)
foreach(pair IN ITEMS "selfhost-parameters.txt;render-built/fog_parameters.txt"
                      "selfhost-preview.png;render-built/texture_preview.png")
  list(GET pair 0 mine)
  list(GET pair 1 theirs)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${work}/${mine} ${work}/${theirs}
                  RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    fail("${mine} from a host of its own differs from the stand-in's ${theirs}")
  endif()
endforeach()

# ---- the Debian package, made as `./run package` makes it. Lintian finds
# nothing but the missing copyright file (the licence is the owner's to
# choose) and, unless FOG_PACKAGE_MAINTAINER names one, the placeholder
# maintainer. The sanitized build is never packaged.
if(NOT SANITIZED)
  find_program(LINTIAN lintian REQUIRED)
  # package(<.deb variable> <folder> [maintainer]): the package, made anew.
  function(package output folder maintainer)
    set(ENV{FOG_PACKAGE_MAINTAINER} "${maintainer}")
    run(ignored ${CPACK} --config ${BUILD_DIR}/CPackConfig.cmake -G DEB -B ${folder})
    unset(ENV{FOG_PACKAGE_MAINTAINER})
    file(GLOB deb ${folder}/*.deb)
    list(LENGTH deb count)
    if(NOT count EQUAL 1)
      message(FATAL_ERROR "expected one package in ${folder}, found: ${deb}")
    endif()
    set(${output} ${deb} PARENT_SCOPE)
  endfunction()
  macro(lint deb allowed)
    execute_process(COMMAND ${LINTIAN} --fail-on error,warning --suppress-tags "${allowed}" ${deb}
                    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT status EQUAL 0)
      fail("lintian finds more in ${deb} than ${allowed}:\n${out}${err}")
    endif()
  endmacro()

  package(deb ${work}/package "")
  lint(${deb} "no-copyright-file,bogus-mail-host,bogus-mail-host-in-debian-changelog")
  set(maintainer "Jane Doe <jane.doe@example.org>")
  package(maintained ${work}/package-maintained "${maintainer}")
  lint(${maintained} "no-copyright-file")
  run(field dpkg-deb --field ${maintained} Maintainer)
  string(STRIP "${field}" field)
  if(NOT field STREQUAL maintainer)
    fail("FOG_PACKAGE_MAINTAINER=\"${maintainer}\" made a package maintained by \"${field}\"")
  endif()

  # The manual pages, where man looks for them once the package is installed.
  run(ignored dpkg-deb --extract ${deb} ${work}/package-root)
  foreach(program IN ITEMS fogviewer fogrender)
    run(page man -M ${work}/package-root/usr/share/man -P cat ${program})
    string(TOUPPER ${program} title)
    if(NOT page MATCHES "^${title}\\(1\\)" OR NOT page MATCHES "--version")
      fail("man ${program} shows no manual page of it:\n${page}")
    endif()
    string(FIND "${page}" "${BUILD_DIR}" at)
    if(NOT at EQUAL -1)
      fail("man ${program} names the build tree:\n${page}")
    endif()
  endforeach()
  if(NOT page MATCHES "fogrender assemble" OR NOT page MATCHES "/usr/lib/fog/cad")
    fail("man fogrender has no section of each subcommand, or not the installed textures folder:\n${page}")
  endif()
endif()

if(failures EQUAL 0)
  file(REMOVE_RECURSE ${work})
  message(STATUS "install test: every check held")
endif()
