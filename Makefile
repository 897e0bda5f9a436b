# The two commands of the README: `make run` and `make test`. Besides: `make soak` for the
# long key storm, `make fuzz` for the fuzz targets, `make bench` to measure the program on a
# terminal beside dialog and whiptail. `make install` (PREFIX, DESTDIR) and `make package` (a .deb)
# install the program like any other.
BUILD_DIR ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# What building and running the program need: the compiler and CMake, ncurses, SDL2's
# headers and the code-page font of the window, python3 for the closing figure, gzip for
# the manual pages.
RUN_PACKAGES := cmake g++ make pkg-config python3 gzip libncurses-dev libsdl2-dev console-cyrillic
# What the tests add: googletest and libvterm; the Debian tools for the tests of the
# installed files and of the package; zlib, CUPS with its filters, poppler and a font with
# Cyrillic and box drawing for the printing tests against a print scheduler of their own;
# X11, Xvfb, xdotool and ImageMagick for the window's tests.
TEST_PACKAGES := libgtest-dev libvterm-dev \
  lintian desktop-file-utils groff man-db libxml2-utils dpkg-dev fakeroot file \
  zlib1g-dev cups cups-client cups-bsd cups-filters poppler-utils fonts-dejavu-core \
  libx11-dev xvfb xdotool imagemagick
PACKAGES := $(RUN_PACKAGES) $(TEST_PACKAGES)
PACKAGE_PACKAGES := cmake g++ make pkg-config python3 libncurses-dev libsdl2-dev console-cyrillic \
  dpkg-dev fakeroot file gzip
BENCH_PACKAGES := dialog whiptail

.PHONY: all deps configure build run unit test bench soak clean install package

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

bench: configure
	@sh tools/ensure-packages.sh $(BENCH_PACKAGES)
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target vandorisema_bench
	@$(BUILD_DIR)/vandorisema_bench

# The key storm of the test suite, long: SOAK_SECONDS of random keys with a fresh seed
# (SOAK_SEED=n to repeat one; SOAK_KEYS=n to replay exactly the first n keys of it).
SOAK_SECONDS ?= 300
SOAK_SEED ?= $(shell date +%s)
soak: build
	@cd $(BUILD_DIR) && SOAK_SECONDS=$(SOAK_SECONDS) SOAK_SEED=$(SOAK_SEED) $(if $(SOAK_KEYS),SOAK_KEYS=$(SOAK_KEYS)) \
	  ./vandorisema_tests --gtest_filter='KeyStormSoak.*'

clean:
	rm -rf $(BUILD_DIR) $(PACKAGE_BUILD_DIR)

# Installs into $(DESTDIR)$(PREFIX): `sudo make install`, or PREFIX=~/.local for one user.
PREFIX ?= /usr/local
DESTDIR ?=
install: build
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"

# The Debian package, built apart from the development build: Debian's hardening flags,
# no tests, a stripped program. The .deb lands in $(PACKAGE_BUILD_DIR).
PACKAGE_BUILD_DIR ?= build-deb
package:
	@sh tools/ensure-packages.sh $(PACKAGE_PACKAGES)
	@cmake -S . -B $(PACKAGE_BUILD_DIR) -DCMAKE_BUILD_TYPE=None -DVAND_DEBIAN_FLAGS=ON -DVAND_TESTS=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(PACKAGE_BUILD_DIR) -j $(JOBS)
	@cd $(PACKAGE_BUILD_DIR) && fakeroot cpack -G DEB >/dev/null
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
