# Installing the program, the examples, the library and what a consumer needs to build with it:
# the public headers, a CMake package (find_package(orbilo), target orbilo::orbilo) and a
# pkg-config file. The library is installed static only: a program links the one emulated PC it
# runs on into itself, and nothing is gained from sharing it.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Installed under include/orbilo/ and reached as <orbilo/libs.h>, so that none of their names
# can stand for a system header in a consumer's program.
set(orbilo_public_headers
  gfx/include/orbilo/libs.h
  platform/seam/orbilo/dos.h platform/seam/orbilo/dos_rand.h platform/seam/orbilo/far_ptr.h
  platform/seam/orbilo/memory_bus.h platform/seam/orbilo/needs_cxx20.h platform/seam/orbilo/pc_services.h
  platform/seam/orbilo/regs.h platform/seam/orbilo/dos_c.h platform/seam/orbilo/dos_arithmetic.h
  host/include/orbilo/pc_run.h)

foreach(target orbilo_platform orbilo_host_base orbilo_host orbilo_gfx)
  target_include_directories(${target} INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
endforeach()
# A port finds the old header names (conio.h, dos.h, ...) through orbilo::compat, or with
# -I<prefix>/include/orbilo/compat.
target_include_directories(orbilo_compat INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/orbilo/compat>)
set_target_properties(orbilo_compat PROPERTIES EXPORT_NAME compat)
file(GLOB orbilo_compat_headers ${PROJECT_SOURCE_DIR}/platform/compat/*.h)

add_library(orbilo_library INTERFACE)
set_target_properties(orbilo_library PROPERTIES EXPORT_NAME orbilo)
target_link_libraries(orbilo_library INTERFACE orbilo_gfx orbilo_host orbilo_platform)
target_compile_features(orbilo_library INTERFACE cxx_std_20)

install(TARGETS orbilo ${orbilo_example_targets} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The window's module, where every program on the library looks for it (host/choice/window_module.cpp).
install(TARGETS orbilo_window LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/orbilo)
install(TARGETS orbilo_platform orbilo_host_base orbilo_host orbilo_gfx orbilo_compat orbilo_library EXPORT orbiloTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})

install(FILES ${orbilo_public_headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/orbilo)
install(FILES ${orbilo_compat_headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/orbilo/compat)
install(FILES docs/orbilo.6 docs/fire.6 docs/modez_pages.6 docs/sprites_layers.6 docs/double_buffer_frames.6
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES docs/pcxview.1 docs/pcxload.1 docs/orbilo-cc.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(EXPORT orbiloTargets NAMESPACE orbilo:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/orbilo)
configure_package_config_file(cmake/orbiloConfig.cmake.in ${PROJECT_BINARY_DIR}/orbiloConfig.cmake
                              INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/orbilo)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/orbiloConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/orbiloConfig.cmake ${PROJECT_BINARY_DIR}/orbiloConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/orbilo)

# The pkg-config file finds the prefix from where it lies, so any --prefix of cmake --install works.
file(RELATIVE_PATH orbilo_pc_to_prefix /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
configure_file(cmake/orbilo.pc.in ${PROJECT_BINARY_DIR}/orbilo.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/orbilo.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# orbilo-cc: the driver, the DOS headers its parser reads, the flags of its build step (with
# ${prefix} for wherever the installation lands), the runtime header of the programs it
# translates, and orbilo_add_dos_program for find_package(orbilo).
install(TARGETS orbilo-cc EXPORT orbiloTargets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
file(GLOB orbilo_cc_parse_headers ${PROJECT_SOURCE_DIR}/tools/orbilo-cc/include/*.h)
install(FILES ${orbilo_cc_parse_headers} DESTINATION ${CMAKE_INSTALL_DATADIR}/orbilo/dos-include)
install(FILES ${PROJECT_BINARY_DIR}/tools/orbilo-cc/installed/orbilo-cc.flags DESTINATION ${CMAKE_INSTALL_DATADIR}/orbilo)
install(FILES cmake/orbilo_dos_program.cmake DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/orbilo)

# Last, once everything is in place: a build with debug information (RelWithDebInfo, the
# default) keeps it in the build tree; what is installed goes without it, as a distribution's
# package does (debug information is a package of its own there). The symbol tables stay: the
# libraries still link, and a program's fault still names its routine.
# ORBILO_INSTALL_DEBUG_INFO=ON installs the files as built.
option(ORBILO_INSTALL_DEBUG_INFO "Install the programs and libraries with their debug information" OFF)
if(NOT ORBILO_INSTALL_DEBUG_INFO AND CMAKE_STRIP)
  foreach(target orbilo ${orbilo_example_targets} orbilo-cc)
    list(APPEND orbilo_installed_binaries "${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${target}>")
  endforeach()
  foreach(target orbilo_platform orbilo_host_base orbilo_host orbilo_gfx)
    list(APPEND orbilo_installed_binaries "${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:${target}>")
  endforeach()
  foreach(file ${orbilo_installed_binaries})
    install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug
                                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${file}\" COMMAND_ERROR_IS_FATAL ANY)")
  endforeach()
endif()
