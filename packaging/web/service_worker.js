// Keeps the page, its code and its data, so that the program opens without a network after
// the first visit. Each request goes to the page's own server first, so that a new build
// is taken as soon as the server can be reached, and what it gave is kept; without a
// network the kept copy answers. Nothing is ever asked of another origin.
"use strict";

var kStore = "vandorisema";
var kSite = ["./", "index.html", "page.css", "vandorisema.js", "vandorisema.wasm", "vandorisema.data",
             "manifest.webmanifest", "icons/192.png", "icons/512.png", "icons/vandorisema.svg"];

self.addEventListener("install", function (event) {
  event.waitUntil(caches.open(kStore).then(function (store) {
    return store.addAll(kSite);
  }).then(function () {
    return self.skipWaiting();
  }));
});

self.addEventListener("activate", function (event) {
  event.waitUntil(self.clients.claim());
});

self.addEventListener("fetch", function (event) {
  var request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).then(function (response) {
    if (response.ok) {
      var copy = response.clone();
      caches.open(kStore).then(function (store) {
        store.put(request, copy);
      });
    }
    return response;
  }).catch(function () {
    return caches.open(kStore).then(function (store) {
      return store.match(request, { ignoreSearch: true });
    }).then(function (kept) {
      return kept || Response.error();
    });
  }));
});
