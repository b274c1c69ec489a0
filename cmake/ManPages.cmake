# Manual pages of the programs, in section 1, made at build time from the
# built programs themselves (cmake/man_page.cmake), so that an option added or
# changed is in the page of the next build. They lie in the build tree where
# they are installed (share/man/man1/), so `man -M build/default/share/man`
# reads them before any install.
find_program(HELP2MAN help2man REQUIRED)
set(FOG_MAN_DIR ${CMAKE_BINARY_DIR}/share/man/man1)
file(MAKE_DIRECTORY ${FOG_MAN_DIR})

# fog_man_page(<program target> <one-line summary>)
function(fog_man_page program summary)
  set(page ${FOG_MAN_DIR}/${program}.1.gz)
  add_custom_command(
    OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DNAME=${program}
            "-DSUMMARY=${summary}" -DBUILD_DIR=${CMAKE_BINARY_DIR} -DPREFIX=/usr
            -DOUTPUT=${page} -P ${CMAKE_SOURCE_DIR}/cmake/man_page.cmake
    DEPENDS ${program} ${CMAKE_SOURCE_DIR}/cmake/man_page.cmake
    COMMENT "Manual page of ${program}"
    VERBATIM)
  add_custom_target(${program}_man_page ALL DEPENDS ${page})
  install(FILES ${page} DESTINATION ${FOG_INSTALL_MANDIR} COMPONENT tools)
endfunction()

fog_man_page(fogviewer "stand-in terrain scene viewer that draws Mist fog layers")
fog_man_page(fogrender "stand-in CAD renderer that shades surfaces with the fog texture")
