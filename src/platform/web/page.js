// The page's side of the program, run before it starts (emscripten's --pre-js): the canvas
// and its scale, the keys of the page's events, the waits for them, the speaker, the print
// page, the download of a saved sheet, and the working folder kept in IndexedDB. Under
// node there is no page: only the environment of the process is handed on.
Module.preRun = [].concat(Module.preRun || []);

if (typeof document === "undefined") {
  Module.preRun.push(function () {
    if (typeof process !== "undefined") Object.assign(ENV, process.env);
  });
} else {
  (function () {
    var home = "/home/web_user";
    var canvas = document.getElementById("screen");
    var context = canvas.getContext("2d", { alpha: false });
    var notice = document.getElementById("notice");
    var reader = document.getElementById("screen-text");
    var readerRows = [];
    for (var row = 0; reader && row < 25; ++row) readerRows.push(reader.appendChild(document.createElement("div")));
    var typingField = document.getElementById("typing");
    var touch = window.matchMedia && window.matchMedia("(pointer: coarse)").matches;

    var page = {
      keys: [],
      waiter: null,
      kept: false,
      toneEnd: 0,
      firstShown: null,
      ended: false,
      lastPrint: null,
      downloads: [],
      // The time from each key the program took to the picture it drew for it, for the bench.
      keyToPaint: [],
      keyAt: null,

      // The picture's rectangle (x, y, w, h) from the RGBA pixels at heap[rgba].
      show: function (heap, rgba, x, y, w, h) {
        var pixels = new Uint8ClampedArray(heap.buffer, rgba, 640 * 400 * 4);
        context.putImageData(new ImageData(pixels, 640, 400), 0, 0, x, y, w, h);
        if (page.keyAt !== null) {
          page.keyToPaint.push(performance.now() - page.keyAt);
          page.keyAt = null;
        }
        if (page.firstShown === null) {
          page.firstShown = performance.now();
          performance.mark("vandorisema-first-screen");
        }
      },
      // The screen's rows mirrored as text for a screen reader (only the rows that changed,
      // so that it reads out what is new), the row looked at marked; on a touch screen, a
      // prompt that waits for typing brings up the device's own keyboard.
      screenShown: function (text, restRow, typing) {
        if (text && reader) {
          for (var r = 1; r <= 25; ++r) {
            var line = UTF8ToString(Module._vand_probe_row(r)).replace(/\s+$/, "");
            if (r === restRow && line) line = "▶ " + line.replace(/^\s+/, "");
            if (readerRows[r - 1].textContent !== line) readerRows[r - 1].textContent = line;
          }
        }
        if (typing && touch && typingField && document.activeElement !== typingField) typingField.focus();
      },

      nextKey: function () {
        return page.keys.length ? page.keys.shift() : -1;
      },
      keyWaiting: function () {
        return page.keys.length > 0;
      },
      // Resolves at the next key, or after timeoutMs (never, when negative).
      waitKey: function (timeoutMs) {
        return new Promise(function (resolve) {
          var timer = null;
          var done = function () {
            if (timer !== null) clearTimeout(timer);
            page.waiter = null;
            resolve();
          };
          if (timeoutMs >= 0) timer = setTimeout(done, timeoutMs);
          page.waiter = done;
        });
      },
      push: function (key) {
        page.keys.push(key);
        if (page.waiter) page.waiter();
      },

      tone: function (hertz, seconds) {
        try {
          var audio = page.audio || (page.audio = new AudioContext());
          var start = Math.max(audio.currentTime, page.toneEnd);
          var oscillator = audio.createOscillator();
          var gain = audio.createGain();
          oscillator.type = "square";
          oscillator.frequency.value = hertz;
          gain.gain.value = 0.05;
          oscillator.connect(gain).connect(audio.destination);
          oscillator.start(start);
          oscillator.stop(start + seconds);
          page.toneEnd = start + seconds;
        } catch (e) {
          // A page that may not sound yet (no key pressed on it) stays silent.
        }
      },

      // The sheet as a page of its own, handed to the browser's print dialogue.
      print: function (title, text) {
        page.lastPrint = { title: title, text: text };
        var frame = document.createElement("iframe");
        frame.className = "print-page";
        document.body.appendChild(frame);
        var doc = frame.contentDocument;
        doc.title = title;
        var sheet = doc.createElement("pre");
        sheet.textContent = text;
        doc.body.appendChild(sheet);
        return new Promise(function (resolve) {
          setTimeout(function () {
            try {
              frame.contentWindow.print();
            } finally {
              frame.remove();
              resolve();
            }
          }, 0);
        });
      },

      // Resolves to null once the working folder is in IndexedDB, else the error's name.
      keepFiles: function () {
        if (!page.kept) return Promise.resolve(null);
        return new Promise(function (resolve) {
          FS.syncfs(false, function (error) {
            resolve(error ? page.storageFailure || "Error" : null);
          });
        });
      },
      // The name of the storage's last failure ("QuotaExceededError" for a full one).
      storageFailure: null,
      reconciled: null,

      offerDownload: function (name, bytes) {
        page.downloads.push({ name: name, bytes: bytes });
        var link = document.createElement("a");
        link.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
        link.download = name;
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(function () {
          URL.revokeObjectURL(link.href);
        }, 60000);
      },

      tell: function (text) {
        if (notice) notice.textContent = text;
      },
    };
    Module.vandPage = page;

    // The largest whole multiple of the picture that fits the page; a page narrower than
    // the picture shows it at the page's width.
    var place = function () {
      var room = canvas.parentElement.getBoundingClientRect();
      var width = Math.max(1, room.width || window.innerWidth);
      var height = Math.max(1, window.innerHeight - canvas.getBoundingClientRect().top);
      var scale = Math.floor(Math.min(width / 640, height / 400));
      if (scale >= 1) {
        canvas.style.width = 640 * scale + "px";
        canvas.style.height = 400 * scale + "px";
      } else {
        canvas.style.width = width + "px";
        canvas.style.height = (width * 400) / 640 + "px";
      }
    };
    window.addEventListener("resize", place);
    place();

    // Offline after the first visit: the service worker keeps the site.
    if ("serviceWorker" in navigator && location.protocol !== "file:")
      navigator.serviceWorker.register("service_worker.js").catch(function () {});

    var keyOf = function (key, code, modifiers) {
      if (!Module.calledRun || page.ended) return -1;
      stringToUTF8(key, Module._vand_page_key_text(0), 64);
      stringToUTF8(code, Module._vand_page_key_text(1), 64);
      return Module._vand_page_key(modifiers);
    };
    window.addEventListener("keydown", function (e) {
      if (e.isComposing) return;
      var key = keyOf(e.key, e.code, (e.ctrlKey ? 1 : 0) | (e.altKey ? 2 : 0) | (e.shiftKey ? 4 : 0));
      if (key === -1) return;
      e.preventDefault();
      page.keyAt = e.timeStamp;
      page.push(key);
    });
    // The row of keys under the screen, for a touch screen: each as its keydown.
    var touchKeys = document.getElementById("touch-keys");
    if (touchKeys)
      touchKeys.addEventListener("click", function (e) {
        var name = e.target && e.target.getAttribute && e.target.getAttribute("data-key");
        if (!name) return;
        var key = keyOf(name, name, 0);
        if (key !== -1) page.push(key);
      });
    canvas.addEventListener("click", function () {
      if (touch && typingField) typingField.focus();
    });

    // An on-screen keyboard types into the hidden field: its characters one by one.
    var typing = typingField;
    if (typing)
      typing.addEventListener("beforeinput", function (e) {
        e.preventDefault();
        if (e.inputType === "insertLineBreak") return page.push(13);
        if (e.inputType === "deleteContentBackward") return page.push(8);
        for (var ch of e.data || "") {
          var key = keyOf(ch, "", 0);
          if (key !== -1) page.push(key);
        }
      });

    // An institution's own norms, chosen from a file: read by the program's own reader first,
    // refused with its explanation as the program gives it, else put in the working folder,
    // where they win over the shipped ones from the next start; and the shipped ones back.
    var kNormsRead = 2 << 20;
    var normsPicker = document.getElementById("norms");
    if (normsPicker)
      normsPicker.addEventListener("change", function () {
        var file = normsPicker.files[0];
        if (!file || !Module.calledRun) return;
        file.arrayBuffer().then(function (buffer) {
          // More than the reader takes is refused all the same: only that much is read.
          var bytes = new Uint8Array(buffer, 0, Math.min(buffer.byteLength, kNormsRead));
          FS.writeFile("/tmp/baza.dat", bytes);
          var why = UTF8ToString(Module._vand_check_norms());
          FS.unlink("/tmp/baza.dat");
          normsPicker.value = "";
          if (why) return page.tell("Нормы не приняты: " + why);
          FS.writeFile(home + "/baza.dat", bytes);
          return page.keepFiles().then(function (failure) {
            page.tell(failure ? "Нормы не сохранены: " + failure
                              : "Свои нормы сохранены в рабочей папке; они действуют со следующего запуска страницы.");
          });
        });
      });
    var shippedNorms = document.getElementById("shipped-norms");
    if (shippedNorms)
      shippedNorms.addEventListener("click", function () {
        try {
          FS.unlink(home + "/baza.dat");
        } catch (e) {
          return page.tell("В рабочей папке нет своих норм: действуют поставленные.");
        }
        page.keepFiles().then(function () {
          page.tell("Поставленные нормы вернутся со следующего запуска страницы.");
        });
      });

    // The working folder: IndexedDB where the browser has it, read in before the program
    // starts; without it the program still runs, and a saved sheet is only downloaded.
    Module.preRun.push(function () {
      FS.mkdirTree(home);
      var withoutStorage = function () {
        page.kept = false;
        page.tell("Этот браузер не хранит файлы: сохраненный лист только скачивается.");
      };
      if (typeof indexedDB === "undefined" || typeof IDBFS === "undefined") {
        withoutStorage();
      } else {
        try {
          // A write that the storage refuses as a whole (its quota used up) aborts its
          // transaction, which the file system does not hear of: its wait (a file's sync, the
          // keeping of the folder) would never end. The page hears of it and answers the wait.
          var reconcile = IDBFS.reconcile;
          IDBFS.reconcile = function (src, dst, callback) {
            var answered = false;
            page.storageFailure = null;
            page.reconciled = function (error) {
              if (answered) return;
              answered = true;
              page.reconciled = null;
              if (error) page.storageFailure = String((error && error.name) || error);
              callback(error);
            };
            return reconcile(src, dst, page.reconciled);
          };
          var openDatabase = IDBFS.getDB;
          IDBFS.getDB = function (name, callback) {
            openDatabase(name, function (error, db) {
              if (db && !db.vandorisemaHeard) {
                var transaction = db.transaction.bind(db);
                db.transaction = function () {
                  var t = transaction.apply(null, arguments);
                  t.addEventListener("abort", function () {
                    if (page.reconciled) page.reconciled(t.error || new DOMException("aborted", "AbortError"));
                  });
                  return t;
                };
                db.vandorisemaHeard = true;
              }
              callback(error, db);
            });
          };
          FS.mount(IDBFS, {}, home);
          page.kept = true;
          addRunDependency("vandorisema-files");
          FS.syncfs(true, function (error) {
            if (error) withoutStorage();
            removeRunDependency("vandorisema-files");
          });
        } catch (e) {
          withoutStorage();
        }
      }
      FS.chdir(home);
    });
  })();
}
