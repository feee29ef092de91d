BUILD_DIR ?= build
BENCH_DIR ?= build-bench
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 30
DEMO_DIR ?= build-demo
RELEASE_DIR ?= build-release
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)
KILLS ?= 200
KILL_ORDERS ?= 400
KILL_SEED ?=

.PHONY: test deps build bench fuzz clean demo killtest release install

deps:
	scripts/install-deps.sh

# The sanitizer build uses clang: it compiles in less than half the time g++ needs, and its tests
# run faster too (CI has two cores). Like every build here it is a unity build with precompiled
# headers (CMakeLists.txt), so what CI compiles is what the other targets compile.
build: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZAMO_SANITIZE=ON -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O0" \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	cd $(BUILD_DIR) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS) --timeout 300

# The program for production: a Release build without sanitizers and tests in $(RELEASE_DIR).
release: deps
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DZAMO_BUILD_TESTS=OFF \
		-DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target zamo zamo-olserver

# Installs the Release build below $(DESTDIR)$(PREFIX): bin/zamo, bin/zamo-olserver and
# share/doc/zamo/ (the README, docs/ and the sample systemd units).
install: release
	DESTDIR="$(DESTDIR)" cmake --install $(RELEASE_DIR) --prefix "$(PREFIX)"

# The embedded demo: a normal build in $(DEMO_DIR), the demo ERP and two runs on the sample orders.
demo:
	JOBS=$(JOBS) scripts/demo.sh --build-dir $(DEMO_DIR)

# The kill test with a large count and a new seed each time, which it prints (make test runs it
# with a small count and a fixed seed); KILLS=n KILL_ORDERS=n, KILL_SEED=n replays a seed.
killtest: build
	cmake --build $(BUILD_DIR) --target zamo_kill_test
	$(BUILD_DIR)/tests/system/zamo_kill_test --program $(BUILD_DIR)/src/zamo --kills $(KILLS) --orders $(KILL_ORDERS) \
		$(if $(KILL_SEED),--seed $(KILL_SEED))

bench: deps
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DZAMO_BUILD_TESTS=OFF -DZAMO_BUILD_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS)
	cmake --build $(BENCH_DIR) --target run-benchmarks

# Builds the fuzz targets with clang and runs each for FUZZ_SECONDS seconds on its seed corpus.
fuzz: deps
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
		-DZAMO_SANITIZE=ON -DZAMO_BUILD_TESTS=OFF -DZAMO_BUILD_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz-targets
	fuzz/run.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD_DIR) $(BENCH_DIR) $(FUZZ_DIR) $(DEMO_DIR) $(RELEASE_DIR)
