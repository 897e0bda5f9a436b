# The two commands of the README: `make run` and `make test`; `make soak` for the long key storm.
BUILD_DIR ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PACKAGES := cmake g++ make pkg-config libncurses-dev libgtest-dev libvterm-dev

.PHONY: all deps configure build run test soak clean

all: build

deps:
	@sh tools/ensure-packages.sh $(PACKAGES)

configure: deps
	@cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@mkdir -p run
	@for f in data/baza.dat data/valthelp.dat; do \
	  if [ -f "$$f" ] && [ ! -e "run/$$(basename $$f)" ]; then cp "$$f" run/; fi; \
	done
	@cd run && ../$(BUILD_DIR)/vandorisema

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# The key storm of the test suite, long: SOAK_SECONDS of random keys with a fresh seed
# (SOAK_SEED=n to repeat one; SOAK_KEYS=n to replay exactly the first n keys of it).
SOAK_SECONDS ?= 300
SOAK_SEED ?= $(shell date +%s)
soak: build
	@cd $(BUILD_DIR) && SOAK_SECONDS=$(SOAK_SECONDS) SOAK_SEED=$(SOAK_SEED) $(if $(SOAK_KEYS),SOAK_KEYS=$(SOAK_KEYS)) \
	  ./vandorisema_tests --gtest_filter='KeyStormSoak.*'

clean:
	rm -rf $(BUILD_DIR)
