# The web site of the WebAssembly edition, in <build>/site, in web/'s folders:
# at its root the page's address and what names it (index.html, its icon,
# its manifest, and the service worker, whose scope is the folder it is
# served from), all four from web/page/; the page's modules in page/, a
# student's own program's in student/ and the checker's in checker/, as in
# web/, so that their relative imports are the same in both; each program in
# bin/<name>.wasm after binaryen's asyncify pass, which lets the host suspend
# a program in a read and resume it when a line is typed (web/page/host.js);
# the editor (student/codemirror.js) and the C compiler (compiler/) bundled
# from the packages that web/package-lock.json pins, and their licences
# (licenses.txt). Works in any browser, from any static host, and offline
# once loaded (web/page/service-worker.js).
find_program(WASM_OPT wasm-opt REQUIRED)
find_program(NODE node REQUIRED)

set(site ${PROJECT_BINARY_DIR}/site)
set(web ${PROJECT_SOURCE_DIR}/web)
# Files of web/, each copied to the same path in the site but those of
# root_files, which go to its root.
set(root_files page/index.html page/favicon.svg page/manifest.webmanifest)
set(page_files page/page.css page/page.js page/host.js page/programs.js page/window.js page/screen.js
  page/line-discipline.js page/announcer.js page/touch.js class/class.css)
# The guide's style and pictures (web/guide/), beside its pages (below).
set(guide_files guide/guide.css guide/exercise.png guide/report.png guide/class.png)
# What a student's own program needs, from the editor to the checker's
# report: fetched when first used, not with the page.
set(student_files student/editor.js student/diagnostics.js student/compiler.js student/student-program.js
  student/program-worker.js student/wasi-host.js student/traps.js student/text-file.js
  checker/checker.js checker/checker-session.js checker/report-view.js class/class-view.js class/class-picking.js)

set(modules ${web}/node_modules)
if(NOT EXISTS ${modules}/.package-lock.json)
  message(FATAL_ERROR "web/node_modules is missing: run `npm ci` in web/, which installs the editor, "
                      "the C compiler and the bundler that the site is built from")
endif()
set(lock ${web}/package-lock.json)
set(esbuild ${modules}/.bin/esbuild --bundle --format=esm --minify --log-level=warning)

# The page's menu must offer every program.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${web}/page/index.html)
file(READ ${web}/page/index.html menu)
get_property(programs GLOBAL PROPERTY console_program_names)

set(site_files)
foreach(name IN LISTS programs)
  string(FIND "${menu}" "data-program=\"${name}\"" offered)
  if(offered EQUAL -1)
    message(FATAL_ERROR "web/page/index.html: the menu does not offer ${name}")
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
foreach(file IN LISTS root_files page_files guide_files student_files)
  if(file IN_LIST root_files)
    cmake_path(GET file FILENAME to)
  else()
    set(to ${file})
  endif()
  add_custom_command(OUTPUT ${site}/${to}
    COMMAND ${CMAKE_COMMAND} -E copy ${web}/${file} ${site}/${to}
    DEPENDS ${web}/${file})
  if(file IN_LIST student_files)
    list(APPEND student_site_files ${site}/${to})
  else()
    list(APPEND site_files ${site}/${to})
  endif()
endforeach()

# The guide's two pages, for students and for teachers, at the site's root so
# that their addresses are short to hand out: written from GUIDA.md, the one
# text of the guide, which the repository shows as it is.
set(guide_pages guida.html insegnante.html)
list(TRANSFORM guide_pages PREPEND ${site}/ OUTPUT_VARIABLE guide_page_files)
list(TRANSFORM guide_files PREPEND ${web}/ OUTPUT_VARIABLE guide_sources)
add_custom_command(OUTPUT ${guide_page_files}
  COMMAND ${NODE} ${web}/tools/guide.js ${PROJECT_SOURCE_DIR}/GUIDA.md ${web}/guide/page.html ${site} ${guide_pages}
  DEPENDS ${web}/tools/guide.js ${PROJECT_SOURCE_DIR}/GUIDA.md ${web}/guide/page.html ${guide_sources} ${lock}
  COMMENT "Writing the guide's pages from GUIDA.md")
list(APPEND site_files ${guide_page_files})

# The checker of a student's program: quaderno-check's core over sessions
# that the page serves (web/checker/checker_web.cpp), able to wait for the
# page in its two imports that wait, as the programs are.
add_library(page_session STATIC ${web}/checker/page_session.cpp ${web}/checker/no_exceptions.cpp)
target_link_libraries(page_session PUBLIC check_core PRIVATE console_warnings)
add_executable(checker ${web}/checker/checker_web.cpp)
target_link_libraries(checker PRIVATE page_session console_warnings)
# The address of asyncify's data, which checker_web.cpp keeps in its own data.
target_link_options(checker PRIVATE -Wl,--export=asyncify_data)
# A class checked at once (web/class/class_web.cpp): a reactor, whose
# exports the page calls in turn, several checks at once on fibers of their
# own, between which the page switches the stack pointer.
add_executable(class_checker ${web}/class/class_web.cpp)
target_link_libraries(class_checker PRIVATE page_session console_warnings)
target_compile_options(class_checker PRIVATE -mmutable-globals)
target_link_options(class_checker PRIVATE -mexec-model=reactor -Wl,--export=__stack_pointer)
foreach(made IN ITEMS "checker;checker/checker.wasm" "class_checker;class/class.wasm")
  list(GET made 0 target)
  list(GET made 1 wasm)
  add_custom_command(OUTPUT ${site}/${wasm}
    COMMAND ${WASM_OPT} $<TARGET_FILE:${target}> -o ${site}/${wasm}
            --asyncify --pass-arg=asyncify-imports@page.read,page.finish
            -Oz --strip-debug --strip-producers --strip-target-features
    DEPENDS ${target}
    COMMENT "Making ${wasm} suspendable")
  list(APPEND student_site_files ${site}/${wasm})
endforeach()

# A class checked at once: its worker, with the class's checker and zip.js
# bundled in; what it imports of student/ and checker/ it carries, and the
# programs' worker it starts stays student/program-worker.js.
add_custom_command(OUTPUT ${site}/class/class-worker.js
  COMMAND ${esbuild} ${web}/class/class-worker.js --outfile=${site}/class/class-worker.js
  DEPENDS ${web}/class/class-worker.js ${web}/class/class-checker.js ${web}/class/class-files.js
          ${web}/checker/checker.js ${web}/checker/checker-session.js ${web}/student/wasi-host.js ${web}/student/traps.js
          ${lock}
  COMMENT "Bundling the class's worker")
list(APPEND student_site_files ${site}/class/class-worker.js)

# The editor: CodeMirror's parts that web/student/codemirror.js names, in one
# module.
add_custom_command(OUTPUT ${site}/student/codemirror.js
  COMMAND ${esbuild} ${web}/student/codemirror.js --outfile=${site}/student/codemirror.js
  DEPENDS ${web}/student/codemirror.js ${lock}
  COMMENT "Bundling the editor")
list(APPEND student_site_files ${site}/student/codemirror.js)

add_custom_command(OUTPUT ${site}/licenses.txt
  COMMAND ${NODE} ${web}/tools/licenses.js ${site}/licenses.txt
  DEPENDS ${web}/tools/licenses.js ${lock} ${web}/tools/licenses/LLVM.txt ${web}/tools/licenses/wasi-libc.txt
  COMMENT "Writing the licences")
list(APPEND student_site_files ${site}/licenses.txt)

# The C compiler, fetched only when a student first compiles, so not among
# the files the service worker fetches on a first visit: its worker, with
# @yowasp/clang and binaryen in chunks of their own, and its files trimmed
# to C, what C++ adds apart, and precompressed (web/tools/compiler-files.js).
set(compiler ${site}/compiler)
# The worker carries the page's console, linked with every program, and the
# conio.h that quaderno-check gives on POSIX (check/student/), so that the
# two agree.
add_custom_command(OUTPUT ${compiler}/compiler-worker.js
  COMMAND ${esbuild} ${web}/student/compiler-worker.js --splitting --outdir=${compiler} --loader:.c=text --loader:.h=text
          "--external:node:*"
  DEPENDS ${web}/student/compiler-worker.js ${web}/student/student-console.c ${web}/student/windows.h
          ${PROJECT_SOURCE_DIR}/check/student/conio.h ${web}/student/precompiled.js ${web}/student/ustar.js ${lock}
  COMMENT "Bundling the compiler's worker")
add_custom_command(OUTPUT ${compiler}/compiler.json
  COMMAND ${NODE} ${web}/tools/compiler-files.js ${compiler}
  DEPENDS ${web}/tools/compiler-files.js ${web}/student/ustar.js ${lock}
  COMMENT "Trimming the compiler's files to C, and apart what C++ adds, and compressing them (brotli takes minutes)")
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
          -DTEMPLATE=${web}/page/service-worker.js -P ${PROJECT_SOURCE_DIR}/cmake/web_service_worker.cmake
  DEPENDS ${site_files} ${student_site_files} ${compiler}/compiler-worker.js ${compiler}/compiler.json ${web}/page/service-worker.js
          ${PROJECT_SOURCE_DIR}/cmake/web_service_worker.cmake
  COMMENT "Writing the service worker"
  VERBATIM)

add_custom_target(site ALL DEPENDS ${site_files} ${student_site_files} ${site}/service-worker.js)
