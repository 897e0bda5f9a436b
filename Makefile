# The two commands of the README: `make run` and `make test`. Besides: `make soak` for the
# long key storm, `make fuzz` for the fuzz targets, `make bench` to measure the program on a
# terminal beside dialog and whiptail.
BUILD_DIR ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PACKAGES := cmake g++ make pkg-config libncurses-dev libgtest-dev libvterm-dev
BENCH_PACKAGES := dialog whiptail

.PHONY: all deps configure build run test bench soak clean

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
	rm -rf $(BUILD_DIR)

# The fuzz targets (fuzz/): built with clang++ and libFuzzer into build-fuzz/, each run
# for FUZZ_SECONDS from the seeds in fuzz/corpus/.
FUZZ_BUILD_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_PACKAGES := cmake make clang libclang-rt-14-dev

.PHONY: fuzz
fuzz:
	@sh tools/ensure-packages.sh $(FUZZ_PACKAGES)
	@sh fuzz/run.sh $(FUZZ_BUILD_DIR) $(FUZZ_SECONDS)
