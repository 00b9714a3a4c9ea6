# Packages of the install tree: a Debian package and a .tar.gz, made by `cpack` in a build
# folder after the build. Include this at the end of the top CMakeLists.txt, after the
# install rules. The package's texts and files are in packaging/.

set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_PACKAGE_NAME "kavlor")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The kavlor authors")
set(CPACK_PACKAGE_CONTACT "The kavlor authors <kavlor@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "roll random profiles with dice and describe them in words")
set(CPACK_PACKAGE_DESCRIPTION_FILE "${PROJECT_SOURCE_DIR}/packaging/description.txt")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
# The binaries are built with debug information; the packages carry them without it.
set(CPACK_STRIP_FILES ON)

# kavlor_1.0.0_amd64.deb, installing under /usr. A utility rather than a game: Debian keeps
# games in /usr/games, and the package has the same tree as `cmake --install`.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# The dependencies are read off the binaries where dpkg-shlibdeps (package dpkg-dev) and file
# are at hand; without them, the C library the programs link.
find_program(KAVLOR_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(KAVLOR_FILE file)
if(KAVLOR_DPKG_SHLIBDEPS AND KAVLOR_FILE)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6")
endif()

# The programs name the string file of the prefix they were configured for, and the .deb
# installs under /usr: cpack says so when the two differ.
set(CPACK_KAVLOR_CONFIGURED_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/cmake/packaging_check.cmake")

include(CPack)
