# The man pages, the licence and the changelog, installed where Debian wants them. The pages
# and the changelog go in gzipped: -9 for the smallest file, -n so that no file name or time
# stamp makes two builds differ. Without gzip (not on a system that has man), they go in as
# they are.

find_program(KAVLOR_GZIP gzip)

# Sets OUTPUT_VAR to the file to install for SOURCE (relative to the top folder): its gzipped
# copy in the build folder, made by the build, or SOURCE itself where there is no gzip.
function(kavlor_install_form source output_var)
    if(NOT KAVLOR_GZIP)
        set(${output_var} ${PROJECT_SOURCE_DIR}/${source} PARENT_SCOPE)
        return()
    endif()
    cmake_path(GET source FILENAME name)
    set(copy ${PROJECT_BINARY_DIR}/gzipped/${name})
    # gzip gives the .gz the source's time; the touch keeps the output newer than the source.
    add_custom_command(OUTPUT ${copy}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/${source} ${copy}
        COMMAND ${KAVLOR_GZIP} -9nf ${copy}
        COMMAND ${CMAKE_COMMAND} -E touch ${copy}.gz
        DEPENDS ${PROJECT_SOURCE_DIR}/${source}
        COMMENT "Compressing ${source}"
        VERBATIM)
    set(${output_var} ${copy}.gz PARENT_SCOPE)
endfunction()

# Every man page, each installed in the section its name ends in; the tests lint the same list.
set(kavlor_man_pages man/kavlor.1 man/kavlor-check.1 man/kavlor.str.5)

set(kavlor_doc_files "")
foreach(page ${kavlor_man_pages})
    kavlor_install_form(${page} form)
    string(REGEX MATCH "[1-9]$" section ${page})
    install(FILES ${form} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
    list(APPEND kavlor_doc_files ${form})
endforeach()
kavlor_install_form(packaging/changelog kavlor_changelog)
add_custom_target(kavlor_docs ALL DEPENDS ${kavlor_doc_files} ${kavlor_changelog})

install(FILES packaging/copyright ${kavlor_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
