# Programs on the page: each a WebAssembly module built from the program's own sources, and one
# site (index.html and the page's scripts) that lists them all.
#
#   orbilo_add_web_program(NAME SOURCES file... LIBRARIES lib... [TITLE text] [LENGTH seconds])
#   orbilo_add_web_site(DIR)
#
# NAME.js and NAME.wasm go into the site; TITLE names the program on the page, LENGTH (the
# emulated seconds of its natural run, where it has one) gives the time line its span. The site
# gets the page's files, page_programs.js (the list), and a gzip and a brotli copy of each file
# (web_compress.js), which static hosts and the local server hand to browsers that take them.

set(orbilo_web_dir ${CMAKE_CURRENT_LIST_DIR})
set(orbilo_web_page_files index.html page.js page.css page_keys.js page_time.js page_player.js page_view.js)

function(orbilo_add_web_program name)
  cmake_parse_arguments(PARSE_ARGV 1 web "" "TITLE;LENGTH" "SOURCES;LIBRARIES")
  if(NOT web_SOURCES)
    message(FATAL_ERROR "orbilo_add_web_program(${name}): no SOURCES")
  endif()
  add_executable(web_${name} ${web_SOURCES})
  target_link_libraries(web_${name} PRIVATE ${web_LIBRARIES} orbilo_host_web)
  target_link_options(web_${name} PRIVATE ${web_link_options})
  set_target_properties(web_${name} PROPERTIES OUTPUT_NAME ${name} SUFFIX ".js"
                        LINK_DEPENDS ${orbilo_web_dir}/module_helpers.js)
  if(NOT web_TITLE)
    set(web_TITLE ${name})
  endif()
  set(entry "{name: '${name}', title: '${web_TITLE}'")
  if(web_LENGTH)
    string(APPEND entry ", length: ${web_LENGTH}")
  endif()
  string(APPEND entry "}")
  set_property(GLOBAL APPEND PROPERTY orbilo_web_programs ${name})
  set_property(GLOBAL APPEND PROPERTY orbilo_web_entries "${entry}")
endfunction()

function(orbilo_add_web_site dir)
  get_property(names GLOBAL PROPERTY orbilo_web_programs)
  get_property(entries GLOBAL PROPERTY orbilo_web_entries)
  list(JOIN entries ",\n  " list)
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/page_programs.js CONTENT
"// The programs of this site, made by the build (web_program.cmake).
export const Programs = [
  ${list},
];
")
  set(outputs)
  foreach(name ${names})
    set_target_properties(web_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${dir})
    list(APPEND outputs ${dir}/${name}.js ${dir}/${name}.wasm)
  endforeach()
  set(copied)
  foreach(file ${orbilo_web_page_files})
    add_custom_command(OUTPUT ${dir}/${file}
                       COMMAND ${CMAKE_COMMAND} -E copy ${orbilo_web_dir}/${file} ${dir}/${file}
                       DEPENDS ${orbilo_web_dir}/${file})
    list(APPEND copied ${dir}/${file})
  endforeach()
  add_custom_command(OUTPUT ${dir}/page_programs.js
                     COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_BINARY_DIR}/page_programs.js ${dir}/page_programs.js
                     DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/page_programs.js)
  list(APPEND copied ${dir}/page_programs.js)
  list(TRANSFORM names PREPEND web_ OUTPUT_VARIABLE targets)
  add_custom_target(web_page ALL DEPENDS ${copied})
endfunction()
