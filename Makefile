# Entry points: `make test` installs what is missing, builds the sanitized test tree and the
# ThreadSanitizer tree and runs every test; `make bench` builds the benchmarks in a Release tree.
JOBS ?= $(shell nproc)
TEST_DIR := build/test
TSAN_DIR := build/tsan
BENCH_DIR := build/bench

.PHONY: deps test test-build tsan-build bench run clean

deps:
	@bash scripts/install-deps.sh

test-build: deps
	@cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORVIS_SANITIZE=ON \
	  -DQUORVIS_BUILD_TESTS=ON >/dev/null
	@cmake --build $(TEST_DIR) -j $(JOBS)

# Only the tests that run threads without Qt or GL are built with ThreadSanitizer.
tsan-build: deps
	@cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORVIS_TSAN=ON \
	  -DQUORVIS_BUILD_TESTS=ON >/dev/null
	@cmake --build $(TSAN_DIR) -j $(JOBS) --target quorvis_tsan_tests

test: test-build tsan-build
	@bash scripts/run-tests.sh $(TEST_DIR) $(JOBS)
	@bash scripts/run-tests.sh $(TSAN_DIR) $(JOBS) -L '^tsan$$'

bench: deps
	@cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVIS_BUILD_BENCH=ON >/dev/null
	@cmake --build $(BENCH_DIR) -j $(JOBS) --target benchmarks
	@bash scripts/run-benchmarks.sh $(BENCH_DIR)

# Builds the program and its application root, then opens the window.
RUN_DIR := build/run
run: deps
	@cmake -S . -B $(RUN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVIS_BUILD_TESTS=OFF >/dev/null
	@cmake --build $(RUN_DIR) -j $(JOBS)
	@$(RUN_DIR)/bin/quorvis_host

clean:
	rm -rf build
