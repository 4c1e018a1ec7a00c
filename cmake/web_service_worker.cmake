# Writes the site's service worker (cmake -P): web/service-worker.js with the
# list of the site's files and, as the name of its cache, a hash of them, so
# that each build of a different site has a cache of its own.
#   SITE      the site's folder
#   FILES     the files it caches, relative to SITE
#   TEMPLATE  web/service-worker.js
cmake_minimum_required(VERSION 3.25)

set(hashes "")
set(quoted "")
foreach(file IN LISTS FILES)
  file(SHA256 ${SITE}/${file} hash)
  string(APPEND hashes "${hash} ${file}\n")
  list(APPEND quoted "'${file}'")
endforeach()
string(SHA256 site_hash "${hashes}")
string(SUBSTRING ${site_hash} 0 16 SITE_HASH)
list(JOIN quoted ", " SITE_FILES)
configure_file(${TEMPLATE} ${SITE}/service-worker.js @ONLY)
