# orbilo_add_dos_program(NAME SOURCE.c... [INCLUDE_DIRECTORIES DIR...] [DEFINES NAME[=VALUE]...]
#                        [MODEL tiny|small|medium|compact|large|huge] [OPTIONS ORBILO-CC-OPTION...]):
# a DOS C program, built as it
# stands. Its sources are translated by orbilo-cc into C++ in the build folder (again whenever one
# of them, a header of the program's own that they include, or the translator changes), and the
# C++ is built into the program NAME with the library and the front ends: it takes --headless,
# --keys, --snapshot, --record and the other options of the front end. Headers named among the
# sources (gfx.h) are the program's own and need no more; the sources' own folders and
# INCLUDE_DIRECTORIES are where its #include "..." are found.
#
# Works in this project's own tree and for a project that did find_package(orbilo).

function(orbilo_add_dos_program name)
  cmake_parse_arguments(PARSE_ARGV 1 dos "" "MODEL" "INCLUDE_DIRECTORIES;DEFINES;OPTIONS")
  set(sources "")
  foreach(source IN LISTS dos_UNPARSED_ARGUMENTS)
    if(NOT source MATCHES "\\.[hH]$")
      get_filename_component(path ${source} ABSOLUTE)
      list(APPEND sources ${path})
    endif()
  endforeach()
  if(NOT sources)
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
  set(options "")
  foreach(dir IN LISTS dos_INCLUDE_DIRECTORIES)
    get_filename_component(dir ${dir} ABSOLUTE)
    list(APPEND options -I ${dir})
  endforeach()
  foreach(define IN LISTS dos_DEFINES)
    list(APPEND options -D ${define})
  endforeach()
  if(dos_MODEL)
    list(APPEND options --model=${dos_MODEL})
  endif()
  list(APPEND options ${dos_OPTIONS})
  # The C++ of each source is named as the driver names it: the source's name without .c, with -2,
  # -3... for a second source of that name.
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${name}.dos)
  set(translated "")
  set(stems "")
  foreach(path IN LISTS sources)
    get_filename_component(stem ${path} NAME_WE)
    set(unique ${stem})
    set(n 2)
    while(unique IN_LIST stems)
      set(unique ${stem}-${n})
      math(EXPR n "${n} + 1")
    endwhile()
    list(APPEND stems ${unique})
    list(APPEND translated ${folder}/${unique}.cpp)
  endforeach()
  add_custom_command(OUTPUT ${translated}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${translator} --translate-only --name ${name} ${options} ${sources} -o ${folder}/
            --depfile ${folder}/translated.d
    DEPENDS ${sources} ${translator} ${parse_headers}
    DEPFILE ${folder}/translated.d
    COMMENT "orbilo-cc: translating the sources of ${name}"
    VERBATIM)
  add_executable(${name} ${translated})
  target_link_libraries(${name} PRIVATE ${libraries})
  # The program's own warnings are its author's, of another compiler's C; the translator has
  # already turned what it cannot translate into errors. Signed arithmetic wraps, as the 8086's
  # did and the DOS compilers let it.
  target_compile_options(${name} PRIVATE -w -fwrapv)
endfunction()
