# Thin front door over CMake. `make run` and `make test` install what is missing first.
JOBS ?= $(shell nproc)
ifeq ($(SAN),1)
  TEST_DIR := build-san
  SAN_FLAGS := -DVORNIC_SAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
else
  TEST_DIR := build
  SAN_FLAGS := -DVORNIC_SAN=OFF -DCMAKE_BUILD_TYPE=Release
endif

.PHONY: deps test-deps build run test bench fuzz clean

deps:
	@bash scripts/install-deps.sh

test-deps:
	@bash scripts/install-deps.sh --test

build: deps
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build build --target vornic -j $(JOBS)

run: build
	./build/vornic

test: test-deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DVORNIC_TESTS=ON $(SAN_FLAGS)
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && xvfb-run -a -s "-screen 0 1600x1200x24" ctest --output-on-failure -j $(JOBS) --timeout 300

bench: test-deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORNIC_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	@for b in build-bench/bench/bench_*; do [ -x "$$b" ] && "$$b" || exit 1; done

# libFuzzer targets for the document format readers (clang); each runs FUZZ_SECONDS.
FUZZ_SECONDS ?= 60
FUZZ_SRC := doc-core/json.cpp doc-core/model.cpp $(wildcard doc-core/html*.cpp)
fuzz:
	mkdir -p build-fuzz/corpus-html build-fuzz/corpus-json
	for t in html json; do \
	  clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -I. $$(pkg-config --cflags icu-uc) \
	    $(FUZZ_SRC) tests/formats/fuzz/$${t}_fuzz.cc -o build-fuzz/fuzz_$$t $$(pkg-config --libs icu-uc) || exit 1; \
	done
	build-fuzz/fuzz_html -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=1024 -timeout=10 build-fuzz/corpus-html
	build-fuzz/fuzz_json -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=1024 -timeout=10 build-fuzz/corpus-json

clean:
	rm -rf build build-san build-bench build-fuzz
