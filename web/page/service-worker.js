// Keeps the page and the eleven programs in a cache on the first visit,
// fetched from the site rather than from the browser's HTTP cache, and serves
// them from it from then on, with or without network. The cache is named
// after the build (the build puts a hash of the site's files in place of
// @SITE_HASH@), so the browser sees a changed worker whenever the site
// changes: the new one fills a cache of its own, takes over at once and drops
// the old.
//
// The C compiler (compiler/) is fetched only when a student first compiles,
// and kept from then on in a cache of its own, named after the compiler
// (@COMPILER_HASH@), which a new build keeps unless the compiler has changed:
// its tens of megabytes are fetched once.
const cacheName = 'quaderno-@SITE_HASH@';
const compilerCacheName = 'quaderno-compiler-@COMPILER_HASH@';
const siteFiles = ['./', @SITE_FILES@];
// A student's own program's files, from the editor to the checker, kept in
// the same cache once used, so that the first visit fetches no more than the
// exercises need.
const usedFiles = new Set([@USED_FILES@].map((file) => new URL(file, self.registration.scope).href));
const compilerFolder = new URL('compiler/', self.registration.scope).href;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName)
    .then((cache) => cache.addAll(siteFiles.map((file) => new Request(file, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  const kept = [cacheName, compilerCacheName];
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => !kept.includes(name)).map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// A file from the cache named `name`, or from the site, then kept there if
// `keep`.
async function cached(request, name, keep) {
  const cache = await caches.open(name);
  const kept = await cache.match(request, { ignoreSearch: true });
  if (kept) return kept;
  const fetched = await fetch(request);
  if (keep && fetched.ok) await cache.put(request, fetched.clone());
  return fetched;
}

// A link such as index.html#boxkind asks for index.html: the fragment never
// reaches the worker, and a query is ignored.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  const { url } = event.request;
  if (url.startsWith(compilerFolder)) event.respondWith(cached(event.request, compilerCacheName, true));
  else event.respondWith(cached(event.request, cacheName, usedFiles.has(url.split(/[?#]/)[0])));
});
