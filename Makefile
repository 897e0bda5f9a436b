# The two commands of the README: `make run` and `make test`. Besides: `make soak` for the
# long key storm, `make fuzz` for the fuzz targets, `make bench` to measure the program on a
# terminal beside dialog and whiptail, and on its web page. `make install` (PREFIX, DESTDIR)
# and `make package` (the .deb files, by dpkg-buildpackage) install the program like any other.
BUILD_DIR ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# What building and running the program need: the compiler and CMake, ncurses, SDL2's
# headers and the code-page font of the window, python3 for the closing figure, gzip for
# the manual pages, the JSON library for --dose --json, gettext's tools for the catalogues of
# the program's messages, zlib for the icon's PNG files.
RUN_PACKAGES := cmake g++ make pkg-config python3 gzip libncurses-dev libsdl2-dev console-cyrillic \
  nlohmann-json3-dev gettext zlib1g-dev
# What the tests add: googletest and libvterm; the Debian tools (debhelper, lintian, the
# desktop's and AppStream's validators) for the tests of the installed files and of the
# package; zlib, CUPS with its filters, poppler and a font with Cyrillic and box drawing for
# the printing tests against a print scheduler of their own; X11, Xvfb, xdotool and
# ImageMagick for the window's tests; acl and attr to give a saved-over file an ACL and
# extended attributes; locales for the sources of the KOI8-R and Latin-1 locales the
# terminal's tests make; python3-jsonschema to hold every JSON answer to its schema.
TEST_PACKAGES := libgtest-dev libvterm-dev python3-jsonschema \
  lintian desktop-file-utils appstream groff man-db libxml2-utils dpkg-dev debhelper file \
  zlib1g-dev cups cups-client cups-bsd cups-filters poppler-utils fonts-dejavu-core \
  libx11-dev xvfb xdotool imagemagick acl attr locales
PACKAGES := $(RUN_PACKAGES) $(TEST_PACKAGES)
PACKAGE_PACKAGES := debhelper cmake g++ make pkg-config libncurses-dev libsdl2-dev libx11-dev \
  console-cyrillic nlohmann-json3-dev dpkg-dev file gzip gettext zlib1g-dev
BENCH_PACKAGES := dialog whiptail

.PHONY: all deps configure build run unit test bench soak clean install package windows windows-test

all: build

deps:
	@sh tools/ensure-packages.sh $(PACKAGES)

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DVAND_TESTS=ON $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# `make run` needs neither the tests' packages nor their build: a build directory made by
# it leaves the tests out until `make test` asks for them; one that has them keeps them.
run:
	@sh tools/ensure-packages.sh $(RUN_PACKAGES)
	@if [ -f $(BUILD_DIR)/CMakeCache.txt ]; then cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) >/dev/null; \
	else cmake -S . -B $(BUILD_DIR) -DVAND_TESTS=OFF $(CMAKE_FLAGS) >/dev/null; fi
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target vandorisema
	@mkdir -p run
	@for f in data/baza.dat data/valthelp.dat; do \
	  if [ -f "$$f" ] && [ ! -e "run/$$(basename $$f)" ]; then cp "$$f" run/; fi; \
	done
	@cd run && ../$(BUILD_DIR)/vandorisema

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# Only the fast unit tests: no real terminal, window, print scheduler or package.
unit: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) -L unit

bench: configure web
	@sh tools/ensure-packages.sh $(BENCH_PACKAGES)
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target vandorisema_bench
	@$(BUILD_DIR)/vandorisema_bench
	@command -v npm >/dev/null 2>&1 || sh tools/ensure-packages.sh npm
	@cd tests/web && npm ci --no-audit --no-fund --silent
	@node bench/page_bench.mjs $(WEB_BUILD_DIR)/site

# The key storm of the test suite, long: SOAK_SECONDS of random keys with a fresh seed
# (SOAK_SEED=n to repeat one; SOAK_KEYS=n to replay exactly the first n keys of it).
SOAK_SECONDS ?= 300
SOAK_SEED ?= $(shell date +%s)
soak: build
	@cd $(BUILD_DIR) && SOAK_SECONDS=$(SOAK_SECONDS) SOAK_SEED=$(SOAK_SEED) $(if $(SOAK_KEYS),SOAK_KEYS=$(SOAK_KEYS)) \
	  ./vandorisema_e2e_tests --gtest_filter='KeyStormSoak.*'

clean:
	rm -rf $(BUILD_DIR) $(PACKAGE_BUILD_DIR) $(RELEASE_BUILD_DIR)

# Installs into $(DESTDIR)$(PREFIX): `sudo make install`, or PREFIX=~/.local for one user. The
# program is the release build of its own directory, without the tests, and goes stripped.
PREFIX ?= /usr/local
DESTDIR ?=
RELEASE_BUILD_DIR ?= build-release
install:
	@sh tools/ensure-packages.sh $(PACKAGE_PACKAGES)
	@cmake -S . -B $(RELEASE_BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DVAND_TESTS=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(RELEASE_BUILD_DIR) -j $(JOBS)
	@DESTDIR="$(DESTDIR)" cmake --install $(RELEASE_BUILD_DIR) --prefix "$(PREFIX)" --strip

# The Debian packages (the program and its -dbgsym), built by dpkg-buildpackage from a copy
# of the tree: the .deb files, .changes and .buildinfo land in $(PACKAGE_BUILD_DIR).
PACKAGE_BUILD_DIR ?= build-deb
package:
	@sh tools/ensure-packages.sh $(PACKAGE_PACKAGES)
	@sh tools/build-package.sh $(PACKAGE_BUILD_DIR) $(JOBS)
	@ls $(PACKAGE_BUILD_DIR)/*.deb

# The fuzz targets (fuzz/): built with clang++ and libFuzzer into build-fuzz/, each run
# for FUZZ_SECONDS from the seeds in fuzz/corpus/.
FUZZ_BUILD_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_PACKAGES := cmake make clang libclang-rt-14-dev

.PHONY: fuzz
fuzz:
	@sh tools/ensure-packages.sh $(FUZZ_PACKAGES)
	@sh fuzz/run.sh $(FUZZ_BUILD_DIR) $(FUZZ_SECONDS)

# The Windows program, cross-built with MinGW into $(WINDOWS_BUILD_DIR): vandorisema.exe, the
# portable zip and the installer. `make windows-test` runs its unit tests under wine and the
# end-to-end tests of the .exe under wine in the pseudo-terminal harness of the Linux build.
WINDOWS_BUILD_DIR ?= build-windows
WINDOWS_PACKAGES := g++-mingw-w64-x86-64 wine64 nsis googletest zip nlohmann-json3-dev zlib1g-dev
WINE := /usr/lib/wine/wine64
WINE_ENV = WINEPREFIX=$(CURDIR)/$(WINDOWS_BUILD_DIR)/wineprefix WINEDEBUG=-all
windows:
	@sh tools/ensure-packages.sh $(WINDOWS_PACKAGES)
	@cmake -S . -B $(WINDOWS_BUILD_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(WINDOWS_BUILD_DIR) -j $(JOBS) --target vandorisema vandorisema_win_tests installer
	@ls $(WINDOWS_BUILD_DIR)/*.zip $(WINDOWS_BUILD_DIR)/*-setup.exe
	@# The program's size, and the libraries it loads: Windows' own, nothing beside it.
	@echo "$(WINDOWS_BUILD_DIR)/vandorisema.exe: $$(wc -c <$(WINDOWS_BUILD_DIR)/vandorisema.exe) bytes, imports" \
	  $$(x86_64-w64-mingw32-objdump -p $(WINDOWS_BUILD_DIR)/vandorisema.exe | sed -n 's/^.*DLL Name: //p')

# Wine makes its prefix once, on the first start, inside the build directory.
windows-test: windows build
	@[ -d $(WINDOWS_BUILD_DIR)/wineprefix ] || $(WINE_ENV) $(WINE) wineboot -i >/dev/null 2>&1
	@cd $(WINDOWS_BUILD_DIR) && $(WINE_ENV) $(WINE) ./vandorisema_win_tests.exe --gtest_brief=1
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target vandorisema_wine_tests
	@$(BUILD_DIR)/vandorisema_wine_tests --gtest_brief=1

# The program on a web page, built with Debian's emscripten into $(WEB_BUILD_DIR): the site
# (site/, a folder of static files for any web server) and a zip of it. `make web-test`
# runs the unit tests of the pure rooms and of the page's keys built with emscripten under
# node, the program's command-line answers under node against the native program's, and the
# page in Debian's chromium driven by puppeteer-core (from npm, pinned by
# tests/web/package-lock.json); `make web-serve` serves the site on 127.0.0.1 (WEB_PORT).
WEB_BUILD_DIR ?= build-web
WEB_PORT ?= 8080
# What it needs: emscripten, node and chromium, the host compiler, python3, the code-page
# font, the JSON library, googletest's sources and zlib (for the host's tools and tests).
WEB_PACKAGES := emscripten nodejs chromium python3 g++ console-cyrillic nlohmann-json3-dev googletest zlib1g-dev
# Debian's emscripten runs its JavaScript tools with the packaged node modules.
WEB_ENV := NODE_PATH=/usr/share/nodejs
.PHONY: web web-test web-serve
web:
	@sh tools/ensure-packages.sh $(WEB_PACKAGES)
	@$(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD_DIR) -DCMAKE_BUILD_TYPE=MinSizeRel $(CMAKE_FLAGS) >/dev/null
	@$(WEB_ENV) cmake --build $(WEB_BUILD_DIR) -j $(JOBS)
	@ls $(WEB_BUILD_DIR)/*-web.zip

web-test: web build
	@command -v npm >/dev/null 2>&1 || sh tools/ensure-packages.sh npm
	@cd tests/web && npm ci --no-audit --no-fund --silent
	@node $(WEB_BUILD_DIR)/vandorisema_web_tests.js --gtest_brief=1
	@node tests/web/dose_table.mjs $(BUILD_DIR)/vandorisema $(WEB_BUILD_DIR)/vandorisema_node.js data
	@node tests/web/page_test.mjs $(WEB_BUILD_DIR)/site . $(BUILD_DIR)/vandorisema

web-serve: web
	@node tests/web/site_server.mjs $(WEB_BUILD_DIR)/site $(WEB_PORT)
