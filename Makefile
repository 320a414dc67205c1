# Convenience wrapper around CMake. `make run` builds and starts TALVEROS, `make test` builds and
# runs every test (also under AddressSanitizer and UndefinedBehaviorSanitizer).
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)

.PHONY: all run test build build-asan deps-run deps-test demo bench clean install

all: build

deps-run:
	@tools/install-deps.sh run

deps-test:
	@tools/install-deps.sh test

build: deps-run
	@[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVEROS_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS) --target talveros

run: build
	cd "$(CURDIR)" && ./$(BUILD)/talveros

test: deps-test
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVEROS_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTALVEROS_TESTS=ON -DTALVEROS_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory fuzz-smoke

# Benchmarks in build-bench (Release); `make bench ARGS=--quick` for a short run.
bench: deps-test
	bench/run.sh $(ARGS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)

# The file readers under libFuzzer and AddressSanitizer, a few seconds each (clang build dir).
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 4
FUZZ_READERS := intel_hex srecord binary
.PHONY: fuzz-smoke
fuzz-smoke:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVEROS_FUZZ=ON -DTALVEROS_TESTS=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(addsuffix _fuzz,$(FUZZ_READERS))
	@for r in $(FUZZ_READERS); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$r; \
	  if $(FUZZ_BUILD)/fuzz/$${r}_fuzz -max_total_time=$(FUZZ_SECONDS) -max_len=4096 \
	       $(FUZZ_BUILD)/corpus/$$r fuzz/corpus/$$r > $(FUZZ_BUILD)/$$r.log 2>&1; then \
	    echo "fuzz $$r: $$(tail -n 1 $(FUZZ_BUILD)/$$r.log)"; \
	  else cat $(FUZZ_BUILD)/$$r.log; exit 1; fi; \
	done
