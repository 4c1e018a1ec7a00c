// Keeps the page and the eleven programs in a cache on the first visit,
// fetched from the site rather than from the browser's HTTP cache, and serves
// them from it from then on, with or without network. The cache is named
// after the build (the build puts a hash of the site's files in place of
// @SITE_HASH@), so the browser sees a changed worker whenever the site
// changes: the new one fills a cache of its own, takes over at once and drops
// the old.
const cacheName = 'quaderno-@SITE_HASH@';
const siteFiles = ['./', @SITE_FILES@];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName)
    .then((cache) => cache.addAll(siteFiles.map((file) => new Request(file, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name !== cacheName).map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// A link such as index.html#boxkind asks for index.html: the fragment never
// reaches the worker, and a query is ignored.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(cacheName)
    .then((cache) => cache.match(event.request, { ignoreSearch: true }))
    .then((kept) => kept ?? fetch(event.request)));
});
