# The hardening a Debian package is built with, for the optimised builds (Release,
# RelWithDebInfo, MinSizeRel): fortified C library calls, a stack protector, and a read-only
# relocation table bound at start (full RELRO); every build makes position-independent
# programs. A distribution's own flags (CXXFLAGS and LDFLAGS, which CMake takes into
# CMAKE_CXX_FLAGS and CMAKE_EXE_LINKER_FLAGS) are kept: these come after them on the command
# line, so whatever those flags already choose is left out here rather than overridden: a
# build that wants none of it says so in them (-U_FORTIFY_SOURCE, -fno-stack-protector, -no-pie,
# -Wl,-z,norelro,-z,lazy). Include this after the KAVLOR_SANITIZE and KAVLOR_FUZZ options and
# before the targets.

include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
include(CheckPIESupported)

string(JOIN " " kavlor_given_compile_flags ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_RELEASE}
    ${CMAKE_CXX_FLAGS_RELWITHDEBINFO} ${CMAKE_CXX_FLAGS_MINSIZEREL})
string(JOIN " " kavlor_given_link_flags ${CMAKE_EXE_LINKER_FLAGS}
    ${CMAKE_EXE_LINKER_FLAGS_RELEASE} ${CMAKE_EXE_LINKER_FLAGS_RELWITHDEBINFO}
    ${CMAKE_EXE_LINKER_FLAGS_MINSIZEREL})
set(kavlor_optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")

# Fortified calls need optimisation, hence the optimised builds only. The sanitizers check the
# same calls themselves and report more than the fortified versions would.
if(NOT kavlor_given_compile_flags MATCHES "_FORTIFY_SOURCE"
   AND NOT KAVLOR_SANITIZE AND NOT KAVLOR_FUZZ)
    # Some compilers define it by default; undefining it first keeps one definition.
    add_compile_options("$<${kavlor_optimised}:-U_FORTIFY_SOURCE>"
        "$<${kavlor_optimised}:-D_FORTIFY_SOURCE=2>")
endif()

if(NOT kavlor_given_compile_flags MATCHES "-f(no-)?stack-protector")
    check_cxx_compiler_flag(-fstack-protector-strong KAVLOR_HAVE_STACK_PROTECTOR)
    if(KAVLOR_HAVE_STACK_PROTECTOR)
        add_compile_options("$<${kavlor_optimised}:-fstack-protector-strong>")
    endif()
endif()

if(NOT kavlor_given_compile_flags MATCHES "-f(no-)?(pie|PIE)|-no-pie"
   AND NOT kavlor_given_link_flags MATCHES "-no-pie")
    check_pie_supported(LANGUAGES CXX)
    if(CMAKE_CXX_LINK_PIE_SUPPORTED)
        set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    endif()
endif()

check_linker_flag(CXX "LINKER:-z,relro,-z,now" KAVLOR_HAVE_RELRO_NOW)
if(KAVLOR_HAVE_RELRO_NOW)
    if(NOT kavlor_given_link_flags MATCHES "-z[ ,]*(no)?relro")
        add_link_options("$<${kavlor_optimised}:LINKER:-z,relro>")
    endif()
    if(NOT kavlor_given_link_flags MATCHES "-z[ ,]*(now|lazy)")
        add_link_options("$<${kavlor_optimised}:LINKER:-z,now>")
    endif()
endif()
