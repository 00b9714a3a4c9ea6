# Packages of the install tree: a Debian package and a .tar.gz, made by `cpack` in a build
# folder after the build. Include this at the end of the top CMakeLists.txt, after the
# install rules.

set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_PACKAGE_NAME "kavlor")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "kavlor developers")
set(CPACK_PACKAGE_CONTACT "kavlor developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "roll random profiles with dice and describe them in words")
# The binaries are built with debug information; the packages carry them without it.
set(CPACK_STRIP_FILES ON)

# kavlor_1.0.0_amd64.deb, installing under /usr.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "kavlor developers")
set(CPACK_DEBIAN_PACKAGE_SECTION "misc")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# The dependencies are read off the binaries where dpkg-shlibdeps (package dpkg-dev) is at
# hand; without it, the libraries a C++ program of this toolchain may need.
find_program(KAVLOR_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(KAVLOR_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6")
endif()

include(CPack)
