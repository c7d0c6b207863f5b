# make        build the program
# make run    build, then start Karteo on the demo directory
# make test   build and run every test (plain and sanitizer builds, fuzzers)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 5

.PHONY: all deps build run test test-plain test-asan fuzz bench clean

all: build

deps:
	@scripts/ensure-deps.sh

build/CMakeCache.txt: | deps
	cmake -S . -B build $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps build/CMakeCache.txt
	cmake --build build -j $(JOBS)

run: build
	cd demo && ../build/src/karteo WIN

build-asan/CMakeCache.txt: | deps
	cmake -S . -B build-asan $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DKARTEO_SANITIZE=ON

build-fuzz/CMakeCache.txt: | deps
	CXX=clang++ cmake -S . -B build-fuzz $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKARTEO_FUZZ=ON

test-plain: build
	ctest --test-dir build --output-on-failure -j $(JOBS)

test-asan: deps build-asan/CMakeCache.txt
	cmake --build build-asan -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir build-asan --output-on-failure -j $(JOBS) -LE e2e

fuzz: deps build-fuzz/CMakeCache.txt
	cmake --build build-fuzz -j $(JOBS)
	@scripts/run-fuzzers.sh build-fuzz $(FUZZ_SECONDS)

test: test-plain test-asan fuzz

bench: build
	@echo "Benchmarks are in build/bench/"

clean:
	rm -rf build build-asan build-fuzz
