# Installs packaging/changelog as <docdir>/changelog.gz, compressed as Debian
# ships it. When the package's maintainer is given (FOG_PACKAGE_MAINTAINER,
# see PackageGenerators.cmake), the entries are signed by that maintainer
# instead of the placeholder, as the package's control file names them.
# Run at install time (and so when CPack makes the packages) with
# FOG_CHANGELOG, FOG_CHANGELOG_DIR and FOG_PLACEHOLDER_MAINTAINER set.
file(READ ${FOG_CHANGELOG} text)
if(NOT "$ENV{FOG_PACKAGE_MAINTAINER}" STREQUAL "")
  string(REPLACE "${FOG_PLACEHOLDER_MAINTAINER}" "$ENV{FOG_PACKAGE_MAINTAINER}" text "${text}")
endif()
set(dir "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${FOG_CHANGELOG_DIR}")
file(MAKE_DIRECTORY ${dir})
message(STATUS "Installing: ${dir}/changelog.gz")
file(WRITE ${dir}/changelog "${text}")
# No name or time stamp in the archive: the same text gives the same bytes.
execute_process(COMMAND gzip -9 -n -f ${dir}/changelog RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot compress ${dir}/changelog")
endif()
list(APPEND CMAKE_INSTALL_MANIFEST_FILES ${dir}/changelog.gz)
