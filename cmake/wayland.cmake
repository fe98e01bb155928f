# The Wayland backend: libwayland-client, xkbcommon, and the client code of the protocols it
# speaks, generated at build time from the files Debian's wayland-protocols ships.
pkg_check_modules(WAYLAND_CLIENT IMPORTED_TARGET wayland-client)
if(NOT WAYLAND_CLIENT_FOUND)
  message(FATAL_ERROR "wayland-client not found: install the Debian package 'libwayland-dev' (scripts/install-deps.sh)")
endif()
pkg_check_modules(WAYLAND_CURSOR IMPORTED_TARGET wayland-cursor)
if(NOT WAYLAND_CURSOR_FOUND)
  message(FATAL_ERROR "wayland-cursor not found: install the Debian package 'libwayland-dev' (scripts/install-deps.sh)")
endif()
pkg_check_modules(XKBCOMMON IMPORTED_TARGET xkbcommon)
if(NOT XKBCOMMON_FOUND)
  message(FATAL_ERROR "xkbcommon not found: install the Debian package 'libxkbcommon-dev' (scripts/install-deps.sh)")
endif()
pkg_check_modules(WAYLAND_PROTOCOLS wayland-protocols)
if(NOT WAYLAND_PROTOCOLS_FOUND)
  message(FATAL_ERROR "wayland-protocols not found: install the Debian package 'wayland-protocols' (scripts/install-deps.sh)")
endif()
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
pkg_check_modules(WAYLAND_SCANNER wayland-scanner)
if(WAYLAND_SCANNER_FOUND)
  pkg_get_variable(WAYLAND_SCANNER_PROGRAM wayland-scanner wayland_scanner)
endif()
if(NOT WAYLAND_SCANNER_PROGRAM)
  message(FATAL_ERROR "wayland-scanner not found: install the Debian package 'libwayland-bin' (scripts/install-deps.sh)")
endif()

enable_language(C)
set(WAYLAND_GENERATED ${CMAKE_BINARY_DIR}/generated/wayland)
set(WAYLAND_PROTOCOL_SOURCES)
foreach(xml ext-session-lock/ext-session-lock-v1.xml xdg-output/xdg-output-unstable-v1.xml)
  get_filename_component(name ${xml} NAME_WE)
  # A protocol moves from unstable or staging to stable as it matures.
  unset(protocol_xml)
  foreach(stage stable staging unstable)
    if(NOT protocol_xml AND EXISTS ${WAYLAND_PROTOCOLS_DIR}/${stage}/${xml})
      set(protocol_xml ${WAYLAND_PROTOCOLS_DIR}/${stage}/${xml})
    endif()
  endforeach()
  if(NOT protocol_xml)
    message(FATAL_ERROR "${xml} is not in ${WAYLAND_PROTOCOLS_DIR}: wayland-protocols is too old")
  endif()
  add_custom_command(
    OUTPUT ${WAYLAND_GENERATED}/${name}-client-protocol.h ${WAYLAND_GENERATED}/${name}-protocol.c
    COMMAND ${CMAKE_COMMAND} -E make_directory ${WAYLAND_GENERATED}
    COMMAND ${WAYLAND_SCANNER_PROGRAM} client-header ${protocol_xml} ${WAYLAND_GENERATED}/${name}-client-protocol.h
    COMMAND ${WAYLAND_SCANNER_PROGRAM} private-code ${protocol_xml} ${WAYLAND_GENERATED}/${name}-protocol.c
    DEPENDS ${protocol_xml}
    COMMENT "Generating the client code of ${name}")
  list(APPEND WAYLAND_PROTOCOL_SOURCES ${WAYLAND_GENERATED}/${name}-client-protocol.h ${WAYLAND_GENERATED}/${name}-protocol.c)
endforeach()

marivelle_platform_library(platform_wayland FOLDERS platform/backend/wayland LINKS platform_backend)
target_sources(platform_wayland PRIVATE ${WAYLAND_PROTOCOL_SOURCES})
target_include_directories(platform_wayland PRIVATE ${WAYLAND_GENERATED})
target_link_libraries(platform_wayland PRIVATE PkgConfig::WAYLAND_CLIENT PkgConfig::WAYLAND_CURSOR PkgConfig::XKBCOMMON)
