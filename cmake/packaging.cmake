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

# kavlor_VERSION_amd64.deb, installing under /usr. A utility rather than a game: Debian keeps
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

# cpack labels the .deb with the architecture dpkg gives for this machine, which a cross
# build's programs are not for: dpkg-architecture (dpkg-dev) names theirs from the compiler's
# GNU triplet (aarch64-linux-gnu: arm64). dpkg-shlibdeps then reads the dependencies off the
# libraries of that architecture, which Debian's multiarch installs beside the host's
# (libc6:arm64; scripts/install-deps --arm64).
if(CMAKE_CROSSCOMPILING AND NOT CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
    find_program(KAVLOR_DPKG_ARCHITECTURE dpkg-architecture)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine
        OUTPUT_VARIABLE kavlor_target_triplet OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE kavlor_dumpmachine_status)
    set(kavlor_deb_architecture "")
    if(KAVLOR_DPKG_ARCHITECTURE AND kavlor_dumpmachine_status EQUAL 0)
        execute_process(COMMAND ${KAVLOR_DPKG_ARCHITECTURE} -t ${kavlor_target_triplet}
                -qDEB_HOST_ARCH
            OUTPUT_VARIABLE kavlor_deb_architecture OUTPUT_STRIP_TRAILING_WHITESPACE
            ERROR_QUIET)
    endif()
    if(kavlor_deb_architecture)
        set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${kavlor_deb_architecture})
    else()
        message(WARNING "The Debian architecture of ${kavlor_target_triplet} is unknown "
            "(dpkg-architecture, in dpkg-dev, tells it): the .deb would be labelled with "
            "this machine's. Set CPACK_DEBIAN_PACKAGE_ARCHITECTURE to make it.")
    endif()
endif()

# The programs name the string file of the prefix they were configured for, and the .deb
# installs under /usr: cpack says so when the two differ.
set(CPACK_KAVLOR_CONFIGURED_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/cmake/packaging_check.cmake")

include(CPack)
