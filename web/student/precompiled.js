// The precompiled C++ header that the compiler's worker builds, kept in the
// browser's IndexedDB so that a later visit need not build it again: one
// record, under the key of the compiler and flags it serves. Not in the
// Cache Storage, whose caches the service worker clears on each new site.

const database = 'quaderno-compiler';
const store = 'precompiled';

function opened() {
  return new Promise((settle, fail) => {
    const request = indexedDB.open(database, 1);
    request.onupgradeneeded = () => request.result.createObjectStore(store);
    request.onsuccess = () => settle(request.result);
    request.onerror = () => fail(request.error);
  });
}

// Runs `work` on the store in a transaction of `mode`; resolves to the
// result of the request it returns, once the transaction is done.
async function transaction(mode, work) {
  const db = await opened();
  try {
    return await new Promise((settle, fail) => {
      const done = db.transaction(store, mode);
      const request = work(done.objectStore(store));
      done.oncomplete = () => settle(request.result);
      done.onerror = () => fail(done.error);
      done.onabort = () => fail(done.error);
    });
  } finally {
    db.close();
  }
}

// The header kept under `key` (a Uint8Array), or null.
export async function precompiled(key) {
  const kept = await transaction('readonly', (records) => records.get(key));
  return kept instanceof Uint8Array ? kept : null;
}

// Keeps `header` under `key`, in place of any other.
export function keepPrecompiled(key, header) {
  return transaction('readwrite', (records) => {
    records.clear();
    return records.put(header, key);
  });
}
