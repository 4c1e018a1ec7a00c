# The web site of the WebAssembly edition, in <build>/site: the page from
# web/, and each program in bin/<name>.wasm after binaryen's asyncify pass,
# which lets the host suspend a program in a read and resume it when a line
# is typed (web/host.js); the editor (codemirror.js) and the C compiler
# (compiler/) bundled from the packages that web/package-lock.json pins, and
# their licences (licenses.txt). Works in any browser, from any static host,
# and offline once loaded (web/service-worker.js).
find_program(WASM_OPT wasm-opt REQUIRED)
find_program(NODE node REQUIRED)

set(site ${PROJECT_BINARY_DIR}/site)
set(web ${PROJECT_SOURCE_DIR}/web)
set(page_files index.html page.css favicon.svg manifest.webmanifest
  page.js host.js programs.js window.js screen.js line-discipline.js announcer.js touch.js)
# What a student's own program needs, from the editor to the checker's
# report: fetched when first used, not with the page.
set(student_files editor.js diagnostics.js compiler.js student-program.js program-worker.js wasi-host.js traps.js
  checker.js checker-session.js report-view.js)

set(modules ${web}/node_modules)
if(NOT EXISTS ${modules}/.package-lock.json)
  message(FATAL_ERROR "web/node_modules is missing: run `npm ci` in web/, which installs the editor, "
                      "the C compiler and the bundler that the site is built from")
endif()
set(lock ${web}/package-lock.json)
set(esbuild ${modules}/.bin/esbuild --bundle --format=esm --minify --log-level=warning)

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

set(student_site_files)
foreach(file IN LISTS page_files student_files)
  add_custom_command(OUTPUT ${site}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${web}/${file} ${site}/${file}
    DEPENDS ${web}/${file})
  if(file IN_LIST page_files)
    list(APPEND site_files ${site}/${file})
  else()
    list(APPEND student_site_files ${site}/${file})
  endif()
endforeach()

# The checker of a student's program: quaderno-check's core over sessions
# that the page serves (web/checker/checker_web.cpp), able to wait for the
# page in its two imports that wait, as the programs are.
add_executable(checker ${web}/checker/checker_web.cpp)
target_link_libraries(checker PRIVATE check_core console_warnings)
add_custom_command(OUTPUT ${site}/checker.wasm
  COMMAND ${WASM_OPT} $<TARGET_FILE:checker> -o ${site}/checker.wasm
          --asyncify --pass-arg=asyncify-imports@page.read,page.finish
          -Oz --strip-debug --strip-producers --strip-target-features
  DEPENDS checker
  COMMENT "Making checker.wasm suspendable")
list(APPEND student_site_files ${site}/checker.wasm)

# The editor: CodeMirror's parts that web/codemirror.js names, in one module.
add_custom_command(OUTPUT ${site}/codemirror.js
  COMMAND ${esbuild} ${web}/codemirror.js --outfile=${site}/codemirror.js
  DEPENDS ${web}/codemirror.js ${lock}
  COMMENT "Bundling the editor")
list(APPEND student_site_files ${site}/codemirror.js)

add_custom_command(OUTPUT ${site}/licenses.txt
  COMMAND ${NODE} ${web}/tools/licenses.js ${site}/licenses.txt
  DEPENDS ${web}/tools/licenses.js ${lock} ${web}/licenses/LLVM.txt ${web}/licenses/wasi-libc.txt
  COMMENT "Writing the licences")
list(APPEND student_site_files ${site}/licenses.txt)

# The C compiler, fetched only when a student first compiles, so not among
# the files the service worker fetches on a first visit: its worker, with
# @yowasp/clang and binaryen in chunks of their own, and its files trimmed
# to C and precompressed (web/tools/compiler-files.js).
set(compiler ${site}/compiler)
add_custom_command(OUTPUT ${compiler}/compiler-worker.js
  COMMAND ${esbuild} ${web}/compiler-worker.js --splitting --outdir=${compiler} --loader:.c=text "--external:node:*"
  DEPENDS ${web}/compiler-worker.js ${web}/student/unbuffered.c ${lock}
  COMMENT "Bundling the compiler's worker")
add_custom_command(OUTPUT ${compiler}/compiler.json
  COMMAND ${NODE} ${web}/tools/compiler-files.js ${compiler}
  DEPENDS ${web}/tools/compiler-files.js ${lock}
  COMMENT "Trimming the C compiler's files to C and compressing them (brotli takes a few minutes)")
set(compiler_files compiler/compiler-worker.js compiler/compiler.json)

# The service worker caches the page's files on the first visit and a
# student's once they are used, under a name that changes with any of them,
# and the compiler's once it is fetched, under a name that changes with the
# compiler alone.
list(TRANSFORM site_files REPLACE "^${site}/" "" OUTPUT_VARIABLE cached_files)
list(TRANSFORM student_site_files REPLACE "^${site}/" "" OUTPUT_VARIABLE used_files)
add_custom_command(OUTPUT ${site}/service-worker.js
  COMMAND ${CMAKE_COMMAND} -DSITE=${site} "-DFILES=${cached_files}" "-DUSED_FILES=${used_files}"
          "-DCOMPILER_FILES=${compiler_files}"
          -DTEMPLATE=${web}/service-worker.js -P ${PROJECT_SOURCE_DIR}/cmake/web_service_worker.cmake
  DEPENDS ${site_files} ${student_site_files} ${compiler}/compiler-worker.js ${compiler}/compiler.json ${web}/service-worker.js
          ${PROJECT_SOURCE_DIR}/cmake/web_service_worker.cmake
  COMMENT "Writing the service worker"
  VERBATIM)

add_custom_target(site ALL DEPENDS ${site_files} ${student_site_files} ${site}/service-worker.js)
