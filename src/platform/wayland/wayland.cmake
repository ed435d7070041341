# SPDX-License-Identifier: GPL-3.0-or-later
# The Wayland clipboard backend of the platform library: libwayland-client, and the protocol code
# wayland-scanner writes from the descriptions beside this file (src/platform/CMakeLists.txt
# includes it).
find_package(PkgConfig REQUIRED)
pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET GLOBAL wayland-client)
pkg_get_variable(WAYLAND_SCANNER_PATH wayland-scanner wayland_scanner)
find_program(WAYLAND_SCANNER NAMES wayland-scanner HINTS "${WAYLAND_SCANNER_PATH}" REQUIRED)

set(tiv_wayland_gen "${CMAKE_BINARY_DIR}/wayland-protocols")
file(MAKE_DIRECTORY "${tiv_wayland_gen}")
set(tiv_wayland_generated)
foreach(protocol wlr-data-control-unstable-v1 ext-data-control-v1)
    set(xml "${CMAKE_CURRENT_LIST_DIR}/${protocol}.xml")
    add_custom_command(
        OUTPUT "${tiv_wayland_gen}/${protocol}-client.h" "${tiv_wayland_gen}/${protocol}.c"
        COMMAND "${WAYLAND_SCANNER}" client-header "${xml}" "${tiv_wayland_gen}/${protocol}-client.h"
        COMMAND "${WAYLAND_SCANNER}" private-code "${xml}" "${tiv_wayland_gen}/${protocol}.c"
        DEPENDS "${xml}"
        COMMENT "wayland-scanner ${protocol}.xml"
        VERBATIM)
    list(APPEND tiv_wayland_generated
         "${tiv_wayland_gen}/${protocol}-client.h" "${tiv_wayland_gen}/${protocol}.c")
endforeach()
set_source_files_properties(${tiv_wayland_generated} PROPERTIES SKIP_AUTOGEN ON)

file(GLOB tiv_wayland_srcs CONFIGURE_DEPENDS
     "${CMAKE_CURRENT_LIST_DIR}/*.cpp" "${CMAKE_CURRENT_LIST_DIR}/*.h")
target_sources(tiv_platform PRIVATE ${tiv_wayland_srcs} ${tiv_wayland_generated})
target_include_directories(tiv_platform PRIVATE "${tiv_wayland_gen}")
target_compile_definitions(tiv_platform PRIVATE TIV_WAYLAND)
target_link_libraries(tiv_platform PUBLIC PkgConfig::WAYLAND_CLIENT)
