# Entry points: `make test` installs what is missing, builds the sanitized test tree and runs every test;
# `make bench` builds the benchmarks in a Release tree.
JOBS ?= $(shell nproc)
TEST_DIR := build/test
BENCH_DIR := build/bench

.PHONY: deps test test-build bench clean

deps:
	@bash scripts/install-deps.sh

test-build: deps
	@cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORVIS_SANITIZE=ON \
	  -DQUORVIS_BUILD_TESTS=ON >/dev/null
	@cmake --build $(TEST_DIR) -j $(JOBS)

test: test-build
	@bash scripts/run-tests.sh $(TEST_DIR) $(JOBS)

bench: deps
	@cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVIS_BUILD_BENCH=ON >/dev/null
	@cmake --build $(BENCH_DIR) -j $(JOBS) --target benchmarks
	@bash scripts/run-benchmarks.sh $(BENCH_DIR)

clean:
	rm -rf build
