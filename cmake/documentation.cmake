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
# the date and the version out of their .TH line (.TH NAME SECTION "" "kavlor" TITLE); the
# installed ones, in man/ of the build folder, have the release's (packaging_release.cmake),
# so that a release changes them in one place. The tests lint both.
set(kavlor_man_pages man/kavlor.1 man/kavlor-check.1 man/kavlor.str.5)
set(kavlor_built_man_pages "")
set(kavlor_doc_files "")
foreach(page ${kavlor_man_pages})
    set(source ${PROJECT_SOURCE_DIR}/${page})
    set(built ${PROJECT_BINARY_DIR}/${page})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    file(READ ${source} text)
    string(REGEX REPLACE "(^|\n)(\\.TH [^ \n]+ [1-9]) \"\" \"kavlor\" "
        "\\1\\2 ${kavlor_release_date} \"kavlor ${PROJECT_VERSION}\" " stamped "${text}")
    if(stamped STREQUAL text)
        message(FATAL_ERROR "${page}: its .TH line must read .TH NAME SECTION \"\" \"kavlor\" "
            "TITLE, where the build puts the date and the version")
    endif()
    # Written only when it changes, so that the build does not compress it again for nothing.
    set(before "")
    if(EXISTS ${built})
        file(READ ${built} before)
    endif()
    if(NOT before STREQUAL stamped)
        file(WRITE ${built} "${stamped}")
    endif()
    list(APPEND kavlor_built_man_pages ${built})
    kavlor_install_form(${built} form)
    string(REGEX MATCH "[1-9]$" section ${page})
    install(FILES ${form} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
    list(APPEND kavlor_doc_files ${form})
endforeach()
kavlor_install_form(${PROJECT_SOURCE_DIR}/packaging/changelog kavlor_changelog)
add_custom_target(kavlor_docs ALL DEPENDS ${kavlor_doc_files} ${kavlor_changelog})

install(FILES packaging/copyright ${kavlor_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Tab completes the options of both programs in bash, wherever bash-completion looks for
# them: share/bash-completion/completions/ under the prefix, each file named for its program.
foreach(program kavlor kavlor-check)
    install(FILES completion/${program}.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${program})
endforeach()
