# Read by CPack once per generator, when the packages are made.

# The archive is relocatable, so it holds the install tree without the /usr
# the Debian package installs under.
if(CPACK_GENERATOR STREQUAL "TGZ")
  set(CPACK_PACKAGING_INSTALL_PREFIX "/")
endif()

# The maintainer of the package as made now: "Full Name <address>".
set(maintainer "$ENV{FOG_PACKAGE_MAINTAINER}")
if(NOT maintainer STREQUAL "")
  if(NOT maintainer MATCHES "^[^<>@\n]*[^<>@ \n] <[^<>@ \n]+@[^<>@ \n]+>$")
    message(FATAL_ERROR
            "FOG_PACKAGE_MAINTAINER must read \"Full Name <address>\", not \"${maintainer}\"")
  endif()
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${maintainer}")
  set(CPACK_PACKAGE_CONTACT "${maintainer}")
endif()
