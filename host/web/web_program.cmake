# Programs on the page: each a WebAssembly module built from the program's own sources, and one
# site (index.html and the page's scripts) that lists them all.
#
#   orbilo_add_web_program(NAME SOURCES file... LIBRARIES lib... [TITLE text] [LENGTH seconds]
#                          [KEYS code...] [EXCLUDE_FROM_ALL])
#   orbilo_add_web_site(TARGET DIR PROGRAMS name... [EXCLUDE_FROM_ALL])
#
# NAME.js and NAME.wasm go into the site; TITLE names the program on the page, LENGTH (the
# emulated seconds of its natural run, where it has one) gives the time line its span, KEYS (the
# browser's key codes, as KeyY or F1) are the keys it reads beyond the usual ones, which a touch
# screen shows beside Esc, Enter, Space and the arrows. Where the web build has giflib's sources,
# each program also gets its GIF module (NAME_gif.js and NAME_gif.wasm: the same program with
# the native build's GIF writer and no canvas), which the page's GIF button runs in a worker
# (gif_worker.js) and fetches only then. The site
# (built by TARGET) gets the page's files, page_programs.js (its programs, the first played by
# default), and a gzip and a brotli copy of each file (web_compress.js), which static hosts and
# the local server hand to browsers that take them.

set(orbilo_web_dir ${CMAKE_CURRENT_LIST_DIR})
set(orbilo_web_page_files index.html page.js page.css page_keys.js page_time.js page_player.js page_view.js
    page_sound.js page_side.js page_gif.js gif_worker.js)

function(orbilo_add_web_program name)
  cmake_parse_arguments(PARSE_ARGV 1 web "EXCLUDE_FROM_ALL" "TITLE;LENGTH" "SOURCES;LIBRARIES;KEYS")
  if(NOT web_SOURCES)
    message(FATAL_ERROR "orbilo_add_web_program(${name}): no SOURCES")
  endif()
  set(exclude)
  if(web_EXCLUDE_FROM_ALL)
    set(exclude EXCLUDE_FROM_ALL)
  endif()
  add_executable(web_${name} ${exclude} ${web_SOURCES} $<TARGET_OBJECTS:orbilo_web_no_video>)
  target_link_libraries(web_${name} PRIVATE ${web_LIBRARIES} orbilo_host_web)
  target_link_options(web_${name} PRIVATE ${web_link_options})
  set_target_properties(web_${name} PROPERTIES OUTPUT_NAME ${name} SUFFIX ".js"
                        LINK_DEPENDS "${orbilo_web_dir}/module_helpers.js;${orbilo_web_dir}/asyncify_remove.txt")
  if(orbilo_web_gif)
    add_executable(web_${name}_gif ${exclude} ${web_SOURCES} $<TARGET_OBJECTS:orbilo_web_gif_video>)
    target_link_libraries(web_${name}_gif PRIVATE ${web_LIBRARIES} orbilo_host_web orbilo_giflib_web)
    target_link_options(web_${name}_gif PRIVATE ${web_gif_link_options})
    set_target_properties(web_${name}_gif PROPERTIES OUTPUT_NAME ${name}_gif SUFFIX ".js"
                          LINK_DEPENDS "${orbilo_web_dir}/module_helpers.js;${orbilo_web_dir}/asyncify_remove.txt")
  endif()
  if(NOT web_TITLE)
    set(web_TITLE ${name})
  endif()
  set(entry "{name: '${name}', title: '${web_TITLE}'")
  if(web_LENGTH)
    string(APPEND entry ", length: ${web_LENGTH}")
  endif()
  if(web_KEYS)
    list(JOIN web_KEYS "', '" keys)
    set(keys "'${keys}'")
    string(APPEND entry ", keys: [${keys}]")
  endif()
  if(orbilo_web_gif)
    string(APPEND entry ", gif: true")
  endif()
  string(APPEND entry "}")
  set_property(GLOBAL PROPERTY orbilo_web_entry_${name} "${entry}")
endfunction()

function(orbilo_add_web_site target dir)
  cmake_parse_arguments(PARSE_ARGV 2 site "EXCLUDE_FROM_ALL" "" "PROGRAMS")
  set(names ${site_PROGRAMS})
  set(entries)
  foreach(name ${names})
    get_property(entry GLOBAL PROPERTY orbilo_web_entry_${name})
    list(APPEND entries "${entry}")
  endforeach()
  list(JOIN entries ",\n  " list)
  set(programs_file ${CMAKE_CURRENT_BINARY_DIR}/${target}/page_programs.js)
  file(CONFIGURE OUTPUT ${programs_file} CONTENT
"// The programs of this site, made by the build (web_program.cmake).
export const Programs = [
  ${list},
];
")
  set(modules)
  foreach(name ${names})
    set_target_properties(web_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${dir})
    list(APPEND modules ${name})
    if(TARGET web_${name}_gif)
      set_target_properties(web_${name}_gif PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${dir})
      list(APPEND modules ${name}_gif)
    endif()
  endforeach()
  set(copied)
  foreach(file ${orbilo_web_page_files})
    add_custom_command(OUTPUT ${dir}/${file}
                       COMMAND ${CMAKE_COMMAND} -E copy ${orbilo_web_dir}/${file} ${dir}/${file}
                       DEPENDS ${orbilo_web_dir}/${file})
    list(APPEND copied ${dir}/${file})
  endforeach()
  add_custom_command(OUTPUT ${dir}/page_programs.js
                     COMMAND ${CMAKE_COMMAND} -E copy ${programs_file} ${dir}/page_programs.js
                     DEPENDS ${programs_file})
  list(APPEND copied ${dir}/page_programs.js)
  # The compressed copies: of each page file, and of each program's script and module once linked.
  find_program(ORBILO_NODE node REQUIRED)
  set(compress ${ORBILO_NODE} ${orbilo_web_dir}/web_compress.js)
  set(compressed)
  foreach(file ${copied})
    add_custom_command(OUTPUT ${file}.gz ${file}.br COMMAND ${compress} ${file}
                       DEPENDS ${file} ${orbilo_web_dir}/web_compress.js)
    list(APPEND compressed ${file}.gz ${file}.br)
  endforeach()
  foreach(name ${modules})
    set(module ${dir}/${name}.js ${dir}/${name}.wasm)
    add_custom_command(OUTPUT ${dir}/${name}.js.gz ${dir}/${name}.js.br ${dir}/${name}.wasm.gz ${dir}/${name}.wasm.br
                       COMMAND ${compress} ${module} DEPENDS web_${name} ${orbilo_web_dir}/web_compress.js)
    list(APPEND compressed ${dir}/${name}.js.gz ${dir}/${name}.js.br ${dir}/${name}.wasm.gz ${dir}/${name}.wasm.br)
  endforeach()
  set(all ALL)
  if(site_EXCLUDE_FROM_ALL)
    set(all)
  endif()
  add_custom_target(${target} ${all} DEPENDS ${copied} ${compressed})
endfunction()
