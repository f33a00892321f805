// The offline copy: the page, the program and its data are kept after the first visit and served from
// here first; each is fetched again in the background so the next start has the newest build. Voice
// packs are kept as they are fetched.
const kCache = 'dindolo-v1';
const kShell = ['./', 'index.html', 'page.js', 'audio-worklet.js', 'dindolo.js', 'dindolo.wasm', 'dindolo.data',
                'manifest.webmanifest'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kShell)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n !== kCache).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(kCache).then(async (cache) => {
    const url = new URL(request.url);
    url.search = '';  // one copy of the page whatever its options
    const kept = await cache.match(url.href);
    const fresh = fetch(request).then((response) => {
      if (response.ok && response.status === 200) cache.put(url.href, response.clone());
      return response;
    });
    if (kept) {
      fresh.catch(() => {});
      return kept;
    }
    return fresh;
  }));
});
