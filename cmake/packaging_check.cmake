# Read by cpack for each package it makes (CPACK_PROJECT_CONFIG_FILE in packaging.cmake).
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_KAVLOR_CONFIGURED_PREFIX STREQUAL "/usr")
    message(WARNING "This build was configured for ${CPACK_KAVLOR_CONFIGURED_PREFIX}, "
        "the .deb installs under /usr: its programs will point to the wrong string file. "
        "Configure the build with --install-prefix /usr to make the package.")
endif()
