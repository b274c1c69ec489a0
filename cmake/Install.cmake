# Install rules and packages. Components:
#   viewer          the layer plug-in with its resources, in lib/fog/viewer/
#   viewer-earlier  the earlier build of it, in lib/fog/viewer-earlier/
#   cad             the texture module, in lib/fog/cad/
#   tools           the stand-in host libraries (lib/fog/), fogviewer and
#                   fogrender (bin/), the example materials and the README
# Each plug-in folder is one a host's plug-in folder can point at directly.
# Installed programs find the libraries and plug-ins relative to themselves.

function(fog_install_layer_plugin target folder component)
  install(TARGETS ${target} LIBRARY DESTINATION ${FOG_INSTALL_LIBDIR}/${folder}
          COMPONENT ${component})
  install(DIRECTORY ${FOG_LAYER_RESOURCES_DIR}/ DESTINATION ${FOG_INSTALL_LIBDIR}/${folder}/resources
          COMPONENT ${component})
endfunction()

fog_install_layer_plugin(fog_viewer_plugin viewer viewer)
fog_install_layer_plugin(fog_viewer_plugin_earlier viewer-earlier viewer-earlier)
install(TARGETS fog_texture_plugin LIBRARY DESTINATION ${FOG_INSTALL_LIBDIR}/cad COMPONENT cad)

install(TARGETS viewerhost cadhost cadrender LIBRARY DESTINATION ${FOG_INSTALL_LIBDIR}
        COMPONENT tools)
install(TARGETS fogviewer fogrender RUNTIME DESTINATION ${FOG_INSTALL_BINDIR} COMPONENT tools)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/materials/
        DESTINATION ${FOG_INSTALL_DOCDIR}/examples/materials COMPONENT tools)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${FOG_INSTALL_DOCDIR} COMPONENT tools)

# Packages: one Debian package and one .tar.gz holding every component.
set(CPACK_PACKAGE_NAME fog)
set(CPACK_PACKAGE_VENDOR "the fog project")
set(CPACK_PACKAGE_CONTACT "fog maintainers <fog@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Fog plug-ins for a terrain scene viewer and a CAD renderer, with stand-in hosts")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB TGZ)
# The Debian package installs under /usr; the archive holds the install tree
# itself (bin/, lib/fog/, share/), to be unpacked anywhere.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/PackageGenerators.cmake)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
set(CPACK_DEB_COMPONENT_INSTALL OFF)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# What fogviewer and fogrender need on a clean machine: the shared libraries
# they and the plug-ins link (the list and versions dpkg-shlibdeps gives for
# them), Mesa's EGL driver and software renderer for the viewer's off-screen
# drawing, and the bold sans face the layer stack's labels are drawn with.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6 (>= 2.35), libstdc++6 (>= 11), libgcc-s1 (>= 3.0), libopengl0, libglu1-mesa | libglu1, libegl1, libegl-mesa0, libgl1-mesa-dri, libpng16-16 (>= 1.6.2-1), libwebp7 (>= 1.2.4), libwebpmux3 (>= 1.2.4), libxpm4, libfreetype6 (>= 2.2.1), fonts-dejavu-core")
include(CPack)
