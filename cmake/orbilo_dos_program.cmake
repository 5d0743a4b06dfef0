# orbilo_add_dos_program(NAME SOURCE.c...): a DOS C program, built as it stands. Each source is
# translated by orbilo-cc into C++ in the build folder (again whenever it or the translator
# changes), and the C++ is built into the program NAME with the library and the front ends: it
# takes --headless, --keys, --snapshot, --record and the other options of the front end.
#
# Works in this project's own tree and for a project that did find_package(orbilo).

function(orbilo_add_dos_program name)
  if(ARGC LESS 2)
    message(FATAL_ERROR "orbilo_add_dos_program(${name}): no source given")
  endif()
  if(TARGET orbilo-cc)
    set(translator orbilo-cc)
    set(libraries orbilo_host orbilo_platform)
    file(GLOB parse_headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/orbilo-cc/include/*.h)
  else()
    set(translator orbilo::orbilo-cc)
    set(libraries orbilo::orbilo)
    set(parse_headers "")
  endif()
  set(translated "")
  foreach(source IN LISTS ARGN)
    get_filename_component(path ${source} ABSOLUTE)
    get_filename_component(stem ${source} NAME_WE)
    set(cxx ${CMAKE_CURRENT_BINARY_DIR}/${name}.dos/${stem}.cpp)
    add_custom_command(OUTPUT ${cxx}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/${name}.dos
      COMMAND ${translator} --translate-only --name ${name} ${path} -o ${cxx}
      DEPENDS ${path} ${translator} ${parse_headers}
      COMMENT "orbilo-cc: translating ${source}"
      VERBATIM)
    list(APPEND translated ${cxx})
  endforeach()
  add_executable(${name} ${translated})
  target_link_libraries(${name} PRIVATE ${libraries})
  # The program's own warnings are its author's, of another compiler's C; the translator has
  # already turned what it cannot translate into errors. Signed arithmetic wraps, as the 8086's
  # did and the DOS compilers let it.
  target_compile_options(${name} PRIVATE -w -fwrapv)
endfunction()
