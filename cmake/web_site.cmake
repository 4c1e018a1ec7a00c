# The web site of the WebAssembly edition, in <build>/site: the page from
# web/, and each program in bin/<name>.wasm after binaryen's asyncify pass,
# which lets the host suspend a program in a read and resume it when a line
# is typed (web/host.js). Works in any browser, from any static host, and
# offline once loaded (web/service-worker.js).
find_program(WASM_OPT wasm-opt REQUIRED)

set(site ${PROJECT_BINARY_DIR}/site)
set(web ${PROJECT_SOURCE_DIR}/web)
set(page_files index.html page.css favicon.svg manifest.webmanifest
  page.js host.js programs.js window.js screen.js line-discipline.js announcer.js touch.js)

# The page's menu must offer every program.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${web}/index.html)
file(READ ${web}/index.html menu)
get_property(programs GLOBAL PROPERTY console_program_names)

set(site_files)
foreach(name IN LISTS programs)
  string(FIND "${menu}" "data-program=\"${name}\"" offered)
  if(offered EQUAL -1)
    message(FATAL_ERROR "web/index.html: the menu does not offer ${name}")
  endif()
  # Only the two imports that wait are made able to suspend; -Oz afterwards
  # removes what the pass added and nothing calls.
  add_custom_command(OUTPUT ${site}/bin/${name}.wasm
    COMMAND ${WASM_OPT} $<TARGET_FILE:${name}> -o ${site}/bin/${name}.wasm
            --asyncify --pass-arg=asyncify-imports@host.read_input,host.wait_for_close
            -Oz --strip-debug --strip-producers --strip-target-features
    DEPENDS ${name}
    COMMENT "Making ${name}.wasm suspendable")
  list(APPEND site_files ${site}/bin/${name}.wasm)
endforeach()

foreach(file IN LISTS page_files)
  add_custom_command(OUTPUT ${site}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${web}/${file} ${site}/${file}
    DEPENDS ${web}/${file})
  list(APPEND site_files ${site}/${file})
endforeach()

# The service worker caches every file above, under a name that changes with
# any of them.
list(TRANSFORM site_files REPLACE "^${site}/" "" OUTPUT_VARIABLE cached_files)
add_custom_command(OUTPUT ${site}/service-worker.js
  COMMAND ${CMAKE_COMMAND} -DSITE=${site} "-DFILES=${cached_files}" -DTEMPLATE=${web}/service-worker.js
          -P ${PROJECT_SOURCE_DIR}/cmake/web_service_worker.cmake
  DEPENDS ${site_files} ${web}/service-worker.js ${PROJECT_SOURCE_DIR}/cmake/web_service_worker.cmake
  COMMENT "Writing the service worker"
  VERBATIM)

add_custom_target(site ALL DEPENDS ${site_files} ${site}/service-worker.js)
