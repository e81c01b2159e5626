# Tamo Emu: `make run` starts the emulator, `make test` runs every test.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
ROMS       ?=
ARGS       ?=
JOBS       ?= $(shell nproc)

CMAKE_FLAGS = -G Ninja -DTAMO_WERROR=ON

.PHONY: deps build build-asan run test test-release test-asan bench fuzz fuzz-long fuzz-build format \
  format-check clean

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Debug -DTAMO_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)

run: build
	$(BUILD)/app/tamo $(if $(ROMS),--roms $(ROMS)) $(ARGS)

test-release: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-asan: build-asan
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

fuzz-build: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DTAMO_WERROR=ON \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAMO_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target tamo_fuzzers

# Every fuzz target in turn, sharing FUZZ_SECONDS (the CI's smoke run).
fuzz: fuzz-build
	scripts/run-fuzzer.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) share

# Every fuzz target at once, FUZZ_SECONDS each: make fuzz-long FUZZ_SECONDS=3600
fuzz-long: fuzz-build
	scripts/run-fuzzer.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) parallel

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check: deps
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

# The fuzz smoke run goes first so the test summary closes the output.
test: format-check fuzz test-release test-asan

bench: build
	$(BUILD)/bench/tamo_bench
	$(BUILD)/bench/window/tamo_window_bench

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
