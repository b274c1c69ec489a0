# Read by CPack once per generator: the archive is relocatable, so it holds
# the install tree without the /usr the Debian package installs under.
if(CPACK_GENERATOR STREQUAL "TGZ")
  set(CPACK_PACKAGING_INSTALL_PREFIX "/")
endif()
