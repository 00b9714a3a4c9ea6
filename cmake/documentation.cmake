# The man pages, the shell completions, the licence and the changelog, installed where
# Debian wants them. The pages and the changelog go in gzipped: -9 for the smallest file, -n
# so that no file name or time stamp makes two builds differ. Without gzip (not on a system
# that has man), they go in as they are.

find_program(KAVLOR_GZIP gzip)

# Sets OUTPUT_VAR to the file to install for FILE (a full path): its gzipped copy in the
# build folder, made by the build, or FILE itself where there is no gzip.
function(kavlor_install_form file output_var)
    if(NOT KAVLOR_GZIP)
        set(${output_var} ${file} PARENT_SCOPE)
        return()
    endif()
    cmake_path(GET file FILENAME name)
    set(copy ${PROJECT_BINARY_DIR}/gzipped/${name})
    # gzip gives the .gz the source's time; the touch keeps the output newer than the source.
    add_custom_command(OUTPUT ${copy}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${file} ${copy}
        COMMAND ${KAVLOR_GZIP} -9nf ${copy}
        COMMAND ${CMAKE_COMMAND} -E touch ${copy}.gz
        DEPENDS ${file}
        COMMENT "Compressing ${name}"
        VERBATIM)
    set(${output_var} ${copy}.gz PARENT_SCOPE)
endfunction()

# Every man page, each installed in the section its name ends in. The pages in man/ leave
# the date and the version out of their .TH line (.TH NAME SECTION "" "kavlor" TITLE), show
# the shipped string files under /usr/local, the usual prefix, and say so in one line of
# their own (kavlor_man_prefix_note). The installed ones have the release's date and version
# (packaging_release.cmake), so that a release changes them in one place, and the folder of
# the shipped files under the prefix they are installed with, which the install fills in,
# without that line. man/ of the build folder holds each page as installed under the
# configured prefix; the tests lint both.
set(kavlor_man_shipped_folder /usr/local/share/kavlor)
set(kavlor_man_prefix_note [[In this page, \fI/usr/local\fP stands for the prefix that kavlor is
installed under: an installed page names its own.]])
set(kavlor_man_pages man/kavlor.1 man/kavlor-check.1 man/kavlor.str.5)
set(kavlor_built_man_pages "")

# Writes TEXT to FILE unless FILE holds it already, so that nothing that depends on it is
# made again for nothing.
function(kavlor_write_if_changed file text)
    set(before "")
    if(EXISTS ${file})
        file(READ ${file} before)
    endif()
    if(NOT before STREQUAL text)
        file(WRITE ${file} "${text}")
    endif()
endfunction()

# The folder of the shipped string files as a man page writes it: a backslash and a minus
# escaped for roff, as the install code below does too. Sets OUTPUT_VAR.
function(kavlor_man_folder folder output_var)
    string(REPLACE "\\" "\\e" folder "${folder}")
    string(REPLACE "-" "\\-" folder "${folder}")
    set(${output_var} "${folder}" PARENT_SCOPE)
endfunction()

kavlor_man_folder("${CMAKE_INSTALL_FULL_DATADIR}/kavlor" kavlor_configured_man_folder)
foreach(page ${kavlor_man_pages})
    set(source ${PROJECT_SOURCE_DIR}/${page})
    cmake_path(GET page FILENAME name)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    file(READ ${source} text)
    string(REGEX REPLACE "(^|\n)(\\.TH [^ \n]+ [1-9]) \"\" \"kavlor\" "
        "\\1\\2 ${kavlor_release_date} \"kavlor ${PROJECT_VERSION}\" " stamped "${text}")
    if(stamped STREQUAL text)
        message(FATAL_ERROR "${page}: its .TH line must read .TH NAME SECTION \"\" \"kavlor\" "
            "TITLE, where the build puts the date and the version")
    endif()
    # The note goes, and every /usr/local left must be the shipped files' folder, which the
    # install fills in.
    string(REPLACE "\n${kavlor_man_prefix_note}\n" "\n" template "${stamped}")
    string(REPLACE "${kavlor_man_shipped_folder}" "" rest "${template}")
    if(template STREQUAL stamped OR rest MATCHES "/usr/local")
        message(FATAL_ERROR "${page}: it must name the shipped string files in "
            "${kavlor_man_shipped_folder}, say so in the line \"${kavlor_man_prefix_note}\" and "
            "name /usr/local nowhere else, so that the install can fill in its own folder")
    endif()
    kavlor_write_if_changed(${PROJECT_BINARY_DIR}/man/templates/${name} "${template}")
    string(REPLACE "${kavlor_man_shipped_folder}" "${kavlor_configured_man_folder}" configured
        "${template}")
    kavlor_write_if_changed(${PROJECT_BINARY_DIR}/${page} "${configured}")
    list(APPEND kavlor_built_man_pages ${PROJECT_BINARY_DIR}/${page})
endforeach()

# At install time, each page with the folder under the prefix of the install (gzipped where
# there is gzip), in man/installed/ of the build folder, and then in place. In CPack's
# staging folder for an archive, which is unpacked anywhere, the pages name the configured
# prefix, as the programs do; the Debian package is staged under /usr with DESTDIR.
if(IS_ABSOLUTE "${CMAKE_INSTALL_MANDIR}")
    set(kavlor_man_destination "${CMAKE_INSTALL_MANDIR}")
else()
    set(kavlor_man_destination "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_DATADIR}")
    set(kavlor_man_datadir "${CMAKE_INSTALL_DATADIR}")
else()
    set(kavlor_man_datadir "\${kavlor_prefix}/${CMAKE_INSTALL_DATADIR}")
endif()
set(kavlor_man_gzip "")
if(KAVLOR_GZIP)
    set(kavlor_man_gzip "${KAVLOR_GZIP}")
endif()
string(CONFIGURE [=[
set(kavlor_prefix "${CMAKE_INSTALL_PREFIX}")
if(kavlor_prefix MATCHES "/_CPack_Packages/")
    set(kavlor_prefix "@CMAKE_INSTALL_PREFIX@")
endif()
set(kavlor_folder "@kavlor_man_datadir@/kavlor")
string(REPLACE "\\" "\\e" kavlor_folder "${kavlor_folder}")
string(REPLACE "-" "\\-" kavlor_folder "${kavlor_folder}")
foreach(kavlor_page @kavlor_man_pages@)
    cmake_path(GET kavlor_page FILENAME kavlor_name)
    string(REGEX MATCH "[1-9]$" kavlor_section "${kavlor_name}")
    file(READ "@PROJECT_BINARY_DIR@/man/templates/${kavlor_name}" kavlor_text)
    string(REPLACE "@kavlor_man_shipped_folder@" "${kavlor_folder}" kavlor_text "${kavlor_text}")
    set(kavlor_installed "@PROJECT_BINARY_DIR@/man/installed/${kavlor_name}")
    file(WRITE "${kavlor_installed}" "${kavlor_text}")
    if(NOT "@kavlor_man_gzip@" STREQUAL "")
        execute_process(COMMAND "@kavlor_man_gzip@" -9nc "${kavlor_installed}"
            OUTPUT_FILE "${kavlor_installed}.gz" RESULT_VARIABLE kavlor_status)
        if(NOT kavlor_status EQUAL 0)
            message(FATAL_ERROR "gzip could not compress ${kavlor_installed}")
        endif()
        string(APPEND kavlor_installed .gz)
    endif()
    file(INSTALL DESTINATION "@kavlor_man_destination@/man${kavlor_section}" TYPE FILE
        FILES "${kavlor_installed}")
endforeach()
]=] kavlor_man_install_code @ONLY)
install(CODE "${kavlor_man_install_code}")

kavlor_install_form(${PROJECT_SOURCE_DIR}/packaging/changelog kavlor_changelog)
add_custom_target(kavlor_docs ALL DEPENDS ${kavlor_changelog})

install(FILES packaging/copyright ${kavlor_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Tab completes the options of both programs in bash, wherever bash-completion looks for
# them: share/bash-completion/completions/ under the prefix, each file named for its program.
foreach(program kavlor kavlor-check)
    install(FILES completion/${program}.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${program})
endforeach()
