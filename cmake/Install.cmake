# Install rules and packages. Components:
#   viewer          the layer plug-in with its resources, in lib/fog/viewer/
#   viewer-earlier  the earlier build of it, in lib/fog/viewer-earlier/
#   cad             the texture module, in lib/fog/cad/
#   tools           the stand-in host libraries (lib/fog/), fogviewer and
#                   fogrender (bin/) with their manual pages, the example
#                   materials, the README and the changelog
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
include(${CMAKE_CURRENT_LIST_DIR}/ManPages.cmake)

# The changelog, in Debian's form; its newest entry must be of this version.
# It is installed compressed, signed by the maintainer of the package being
# made (cmake/install_changelog.cmake).
set(FOG_PLACEHOLDER_MAINTAINER "fog maintainers <fog@localhost>")
set(FOG_CHANGELOG ${CMAKE_SOURCE_DIR}/packaging/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${FOG_CHANGELOG})
file(STRINGS ${FOG_CHANGELOG} newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^fog \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog: the newest entry is not of version ${PROJECT_VERSION}")
endif()
install(CODE "set(FOG_CHANGELOG \"${FOG_CHANGELOG}\")
set(FOG_CHANGELOG_DIR \"${FOG_INSTALL_DOCDIR}\")
set(FOG_PLACEHOLDER_MAINTAINER \"${FOG_PLACEHOLDER_MAINTAINER}\")
include(\"${CMAKE_CURRENT_LIST_DIR}/install_changelog.cmake\")"
        COMPONENT tools)

# Packages: one Debian package and one .tar.gz holding every component.
set(CPACK_PACKAGE_NAME fog)
set(CPACK_PACKAGE_VENDOR "the fog project")
# The maintainer is set when the package is made, from the environment
# variable FOG_PACKAGE_MAINTAINER (cmake/PackageGenerators.cmake); this
# placeholder stands when it is not set.
set(CPACK_PACKAGE_CONTACT "${FOG_PLACEHOLDER_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "plug-ins that draw fog in a terrain viewer and a CAD renderer")
# The extended description; CPack puts the summary before it and indents it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Two plug-ins that put fog into 3-D scenes. The Mist layer plug-in gives a
terrain scene viewer a layer type drawn with OpenGL as a slab of
translucent fog planes over the ground, with a tint when the eye is inside
it; an earlier build of it is included. The fog texture module gives a CAD
application's renderer a procedural texture of drifting fractal noise that
follows the host's animation clock.

Stand-in hosts for both are included, with two programs that load the
plug-ins: fogviewer runs command scripts against a terrain scene and draws
views off screen to PNG, and fogrender draws the texture's preview and ray
casts a small scene in fog, as one picture or as an animation whose ranges
of frames can be rendered on many machines and put together.")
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
# drawing, SDL2 and Mesa's GLX for the window, and the bold sans face the
# layer stack's labels are drawn with.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6 (>= 2.35), libstdc++6 (>= 11), libgcc-s1 (>= 3.0), libopengl0, libglu1-mesa | libglu1, libegl1, libegl-mesa0, libgl1-mesa-dri, libpng16-16 (>= 1.6.2-1), libwebp7 (>= 1.2.4), libwebpmux3 (>= 1.2.4), libxpm4, libfreetype6 (>= 2.2.1), libgdal32 (>= 3.6.2+dfsg), libsdl2-2.0-0 (>= 2.0.18), libstb0, libgl1, libglx-mesa0, fonts-dejavu-core")
include(CPack)
