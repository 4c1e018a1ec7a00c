# Writes the site's service worker (cmake -P): web/page/service-worker.js with the
# list of the site's files and, as the name of its cache, a hash of them, so
# that each build of a different site has a cache of its own.
#   SITE      the site's folder
#   FILES           the files it caches on the first visit, relative to SITE
#   USED_FILES      the files it caches once they are fetched
#   COMPILER_FILES  the files that name the compiler's, whose hash names the
#                   compiler's cache
#   TEMPLATE        web/page/service-worker.js
cmake_minimum_required(VERSION 3.25)

# A hash of the files, 16 hexadecimal digits.
function(hash_of files out)
  set(hashes "")
  foreach(file IN LISTS files)
    file(SHA256 ${SITE}/${file} hash)
    string(APPEND hashes "${hash} ${file}\n")
  endforeach()
  string(SHA256 all "${hashes}")
  string(SUBSTRING ${all} 0 16 short)
  set(${out} ${short} PARENT_SCOPE)
endfunction()

hash_of("${FILES};${USED_FILES}" SITE_HASH)
hash_of("${COMPILER_FILES}" COMPILER_HASH)
set(quoted "")
foreach(file IN LISTS FILES)
  list(APPEND quoted "'${file}'")
endforeach()
list(JOIN quoted ", " SITE_FILES)
set(quoted "")
foreach(file IN LISTS USED_FILES)
  list(APPEND quoted "'${file}'")
endforeach()
list(JOIN quoted ", " USED_FILES)
configure_file(${TEMPLATE} ${SITE}/service-worker.js @ONLY)
