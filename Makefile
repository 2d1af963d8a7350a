# Thin front door over CMake. `make run` and `make test` install what is missing first.
JOBS ?= $(shell nproc)
ifeq ($(SAN),1)
  TEST_DIR := build-san
  SAN_FLAGS := -DVORNIC_SAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
  export LSAN_OPTIONS := suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0
  # Whole allocation stacks, through libraries built without frame pointers, so that the
  # suppressions can name the places that allocate.
  export ASAN_OPTIONS := fast_unwind_on_malloc=0
else
  TEST_DIR := build
  SAN_FLAGS := -DVORNIC_SAN=OFF -DCMAKE_BUILD_TYPE=Release
endif
# Warnings fail the builds of the tests, benchmarks and fuzz targets in CI (CI=true) or with
# WERROR=1; `make build` and `make run` never fail on them.
ifneq ($(filter true,$(CI))$(filter 1,$(WERROR)),)
  WERROR_FLAGS := -DVORNIC_WERROR=ON
else
  WERROR_FLAGS := -DVORNIC_WERROR=OFF
endif

.PHONY: deps test-deps build run test bench fuzz format format-check clean

deps:
	@bash scripts/install-deps.sh

test-deps:
	@bash scripts/install-deps.sh --test

build: deps
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORNIC_WERROR=OFF
	cmake --build build --target vornic -j $(JOBS)

run: build
	./build/vornic

# A test that fails is run once more before the run counts as failed: under full load a display
# without a window manager now and then drops a synthetic key of a real-window test.
test: test-deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DVORNIC_TESTS=ON $(SAN_FLAGS) $(WERROR_FLAGS)
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && xvfb-run -a -s "-screen 0 1600x1200x24" ctest --output-on-failure -j $(JOBS) --timeout 300 \
	  --repeat until-pass:2

bench:
	@bash scripts/install-deps.sh --bench
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORNIC_BENCH=ON $(WERROR_FLAGS)
	cmake --build build-bench -j $(JOBS)
	@for b in build-bench/bench/bench_*; do [ -x "$$b" ] && "$$b" || exit 1; done

# Each fuzz target (fuzz/<name>_fuzz.cpp) runs FUZZ_SECONDS (default 60) from the seeds under
# fuzz/seeds (the Word packages), or from fuzz/seeds/<name> where a reader has a folder of its own.
# Inputs may be 128 KB long, so that the largest seed (a hostile package of 79 KB) is read whole.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := $(patsubst fuzz/%_fuzz.cpp,%,$(wildcard fuzz/*_fuzz.cpp))
fuzz: test-deps
	@bash scripts/install-deps.sh --fuzz
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORNIC_FUZZ=ON $(WERROR_FLAGS)
	cmake --build build-fuzz --target $(addprefix fuzz_,$(FUZZ_TARGETS)) -j $(JOBS)
	@for t in $(FUZZ_TARGETS); do \
	  seeds=fuzz/seeds; [ -d fuzz/seeds/$$t ] && seeds=fuzz/seeds/$$t; \
	  mkdir -p build-fuzz/corpus/$$t; \
	  build-fuzz/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -max_len=131072 build-fuzz/corpus/$$t $$seeds || exit 1; \
	done

# The tree's C++ files as .clang-format writes them: `format` rewrites, `format-check` only checks.
format:
	@bash scripts/check-format.sh --fix

format-check:
	@bash scripts/check-format.sh

clean:
	rm -rf build build-san build-bench build-fuzz
