# The version and the date of this release: those of the newest entry of packaging/changelog,
# which a release adds, so that it changes them in that one place. The project, the
# programs' --version, the packages and the man pages take them from here. Include this
# before project(), which takes the version.
#
# Sets kavlor_release_version (as 1.0.0) and kavlor_release_date (as 2026-12-20: the day
# written in the entry's trailer line).

set(kavlor_changelog ${CMAKE_CURRENT_LIST_DIR}/../packaging/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${kavlor_changelog})
file(STRINGS ${kavlor_changelog} kavlor_changelog_heads REGEX "^kavlor \\(")
file(STRINGS ${kavlor_changelog} kavlor_changelog_trailers REGEX "^ -- ")
list(GET kavlor_changelog_heads 0 kavlor_changelog_head)
list(GET kavlor_changelog_trailers 0 kavlor_changelog_trailer)
if(NOT kavlor_changelog_head MATCHES "^kavlor \\(([0-9]+\\.[0-9]+\\.[0-9]+)\\) ")
    message(FATAL_ERROR "packaging/changelog: the newest entry gives no version of the form "
        "1.2.3: ${kavlor_changelog_head}")
endif()
set(kavlor_release_version ${CMAKE_MATCH_1})
if(NOT kavlor_changelog_trailer MATCHES
        "  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    message(FATAL_ERROR "packaging/changelog: the newest entry's trailer line gives no date "
        "as \"Sun, 20 Dec 2026 08:00:00 +0000\": ${kavlor_changelog_trailer}")
endif()
set(kavlor_day ${CMAKE_MATCH_1})
set(kavlor_month_name ${CMAKE_MATCH_2})
set(kavlor_year ${CMAKE_MATCH_3})
set(kavlor_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND kavlor_months ${kavlor_month_name} kavlor_month)
if(kavlor_month LESS 0)
    message(FATAL_ERROR "packaging/changelog: no month ${kavlor_month_name}: "
        "${kavlor_changelog_trailer}")
endif()
string(REGEX REPLACE "^0" "" kavlor_day ${kavlor_day})
math(EXPR kavlor_month "${kavlor_month} + 1")
foreach(field kavlor_month kavlor_day)
    if(${field} LESS 10)
        string(PREPEND ${field} 0)
    endif()
endforeach()
set(kavlor_release_date ${kavlor_year}-${kavlor_month}-${kavlor_day})
