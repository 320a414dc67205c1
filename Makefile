# Convenience wrapper around CMake. `make run` builds and starts TALVEROS, `make test` builds and
# runs every test (also under AddressSanitizer and UndefinedBehaviorSanitizer). Each configuration
# has a build directory of its own, so that one target never runs or ships another's build: the
# program for `make run` and `make demo` is built without the tests in build-run.
BUILD      ?= build
ASAN_BUILD ?= build-asan
RUN_BUILD  ?= build-run
JOBS       ?= $(shell nproc)

.PHONY: all run test build build-asan deps-run deps-test demo bench clean install
.PHONY: deps-windows windows windows-dist windows-test

all: build

deps-run:
	@tools/install-deps.sh run

deps-test:
	@tools/install-deps.sh test

deps-windows:
	@tools/install-deps.sh windows

build: deps-run
	@[ -f $(RUN_BUILD)/build.ninja ] || cmake -S . -B $(RUN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVEROS_TESTS=OFF
	cmake --build $(RUN_BUILD) -j $(JOBS) --target talveros

# The program ends with 255 after every run of its own (a quit, or a signal that saves the
# settings) and with 0 after --help or --version (RUN_ARGS='--com1 /dev/ttyUSB0' passes options):
# both are normal ends here. Any other status (2 for a wrong option, a crash) is reported, and a
# failed build never gets this far.
run: build
	@cd "$(CURDIR)" && "$(RUN_BUILD)/talveros" $(RUN_ARGS); status=$$?; \
	  if [ $$status -ne 255 ] && [ $$status -ne 0 ]; then echo "talveros ended with exit status $$status" >&2; exit $$status; fi

# ctest runs every test case in a process of its own. The unit tests then run once more all in one
# process, in an order shuffled with a fixed seed that is printed: a case that depends on what an
# earlier one left behind fails there, the same way on every run. `make test SHUFFLE_SEED=N` tries
# another order, `SHUFFLE_SEED=random` a new one each time (printed, to repeat it). The end-to-end
# tests (each starts programs of its own in ptys) run under ctest only.
SHUFFLE_SEED ?= 1231
ifeq ($(SHUFFLE_SEED),random)
override SHUFFLE_SEED := $(shell echo $$(( $$(od -An -N2 -tu2 /dev/urandom) % 99999 + 1 )))
endif
SHUFFLED_UNIT_TESTS = --gtest_shuffle --gtest_random_seed=$(SHUFFLE_SEED) --gtest_filter='-*E2E*' --gtest_brief=1

test: deps-test
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVEROS_TESTS=ON -DTALVEROS_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@echo "unit tests in one process, shuffled with seed $(SHUFFLE_SEED) (again: make test SHUFFLE_SEED=$(SHUFFLE_SEED))"
	$(BUILD)/talveros_tests $(SHUFFLED_UNIT_TESTS)
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTALVEROS_TESTS=ON -DTALVEROS_SANITIZE=ON -DTALVEROS_WERROR=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)
	@echo "unit tests under the sanitizers in one process, shuffled with seed $(SHUFFLE_SEED)"
	UBSAN_OPTIONS=print_stacktrace=1 $(ASAN_BUILD)/talveros_tests $(SHUFFLED_UNIT_TESTS)
	$(MAKE) --no-print-directory windows-test
	$(MAKE) --no-print-directory fuzz-smoke

# The native Windows program, cross-built with MinGW-w64 (Release, without the tests):
# build-windows-release/talveros.exe, linked statically so that the .exe alone runs on a Windows
# PC. `make windows-dist` zips it, stripped, with a short readme (tools/windows-dist.sh, which
# also checks the .exe); `make windows-test` builds the tests in build-windows and runs them under
# Wine (tools/wine-safe.sh).
WIN_BUILD         ?= build-windows
WIN_RELEASE_BUILD ?= build-windows-release
WIN_CMAKE          = cmake -S . -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
windows: deps-windows
	@[ -f $(WIN_RELEASE_BUILD)/build.ninja ] || $(WIN_CMAKE) -B $(WIN_RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release -DTALVEROS_TESTS=OFF
	cmake --build $(WIN_RELEASE_BUILD) -j $(JOBS) --target talveros

windows-dist: windows
	tools/windows-dist.sh $(WIN_RELEASE_BUILD)/talveros.exe $(WIN_RELEASE_BUILD)/talveros-windows.zip

# After the Windows tests, the end-to-end test of the Linux test program runs talveros.exe under
# Wine against fenk-sim beside the Linux build (through tools/wine-safe.sh: unshare -m, every
# /dev/ttyS* covered by a bind mount, COM1 mapped to the simulator's pty; skipped with a message
# where that cannot be set up).
windows-test: deps-test
	$(WIN_CMAKE) -B $(WIN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVEROS_TESTS=ON -DTALVEROS_WERROR=ON
	cmake --build $(WIN_BUILD) -j $(JOBS)
	cd $(WIN_BUILD) && ctest --output-on-failure
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVEROS_TESTS=ON -DTALVEROS_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS) --target talveros_tests
	TALVEROS_WINDOWS_EXE="$(CURDIR)/$(WIN_BUILD)/talveros.exe" TALVEROS_WINEPREFIX="$(CURDIR)/$(WIN_BUILD)/wine" \
	  $(BUILD)/talveros_tests --gtest_filter='WindowsBuildE2E.*'

# Benchmarks in build-bench (Release); `make bench ARGS=--quick` for a short run.
bench: deps-test
	bench/run.sh $(ARGS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(RUN_BUILD) $(WIN_BUILD) $(WIN_RELEASE_BUILD)

# The fuzz targets (fuzz/targets.txt) under libFuzzer and AddressSanitizer, in a clang build dir:
# `make fuzz-smoke` runs each a few seconds on its corpus, `make fuzz FUZZ_SECONDS=600` longer
# (FUZZ_FLAGS adds libFuzzer flags, e.g. -jobs=2 -workers=2). New inputs go to
# $(FUZZ_BUILD)/corpus/NAME, faulty ones to $(FUZZ_BUILD)/artifacts/NAME/, the log to
# $(FUZZ_BUILD)/NAME.log (with -jobs, the jobs' logs to $(FUZZ_BUILD)/run/NAME/fuzz-N.log).
FUZZ_BUILD   ?= build-fuzz
FUZZ_TARGETS := $(shell sed -e 's/\#.*//' fuzz/targets.txt)
FUZZ_FLAGS   ?=
.PHONY: fuzz-smoke fuzz fuzz-build
fuzz-build:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVEROS_FUZZ=ON -DTALVEROS_TESTS=OFF -DTALVEROS_WERROR=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(addsuffix _fuzz,$(FUZZ_TARGETS))

fuzz-smoke: FUZZ_SECONDS ?= 4
fuzz-smoke: fuzz-build
	@$(MAKE) --no-print-directory fuzz-run FUZZ_SECONDS=$(FUZZ_SECONDS)

fuzz: FUZZ_SECONDS ?= 60
fuzz: fuzz-build
	@$(MAKE) --no-print-directory fuzz-run FUZZ_SECONDS=$(FUZZ_SECONDS)

.PHONY: fuzz-run
fuzz-run:
	@for t in $(FUZZ_TARGETS); do \
	  out=$(abspath $(FUZZ_BUILD)); \
	  mkdir -p $$out/corpus/$$t $$out/artifacts/$$t $$out/run/$$t; \
	  dict=; [ -f fuzz/$$t.dict ] && dict=-dict=$(CURDIR)/fuzz/$$t.dict; \
	  opts=$$(cat fuzz/$$t.options 2>/dev/null); \
	  if (cd $$out/run/$$t && $$out/fuzz/$${t}_fuzz -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 -timeout=30 \
	       $$dict $$opts -artifact_prefix=$$out/artifacts/$$t/ $(FUZZ_FLAGS) \
	       $$out/corpus/$$t $(CURDIR)/fuzz/corpus/$$t) > $$out/$$t.log 2>&1; then \
	    echo "fuzz $$t: $$(cat $$out/$$t.log $$out/run/$$t/fuzz-*.log 2>/dev/null | grep -E '^#[0-9]+' | tail -n 1)"; \
	  else tail -n 60 $$out/$$t.log; echo "fuzz $$t: FAILED (log: $(FUZZ_BUILD)/$$t.log)"; exit 1; fi; \
	done

# Try TALVEROS without a FENK: the simulator linked as COM1 in a scratch directory, TALVEROS in
# it, and the simulator stopped afterwards. Control it from another shell with
# `echo "chip out" > $(DEMO_DIR)/fenk.ctl` (commands: sim/control.h).
DEMO_DIR ?= /tmp/talveros-demo
demo: deps-run
	@[ -f $(RUN_BUILD)/build.ninja ] || cmake -S . -B $(RUN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVEROS_TESTS=OFF
	cmake --build $(RUN_BUILD) -j $(JOBS) --target talveros fenk-sim
	mkdir -p $(DEMO_DIR)
	cd $(DEMO_DIR) && { "$(CURDIR)/$(RUN_BUILD)/fenk-sim" --link COM1 --control fenk.ctl --baud 19200 \
	    --user-list AM27C256,AT28C64,dPD27C1024 </dev/null >fenk-sim.out 2>&1 & echo $$! >fenk-sim.pid; }; \
	  for i in 1 2 3 4 5 6 7 8 9 10; do [ -L COM1 ] && break; sleep 0.1; done; \
	  "$(CURDIR)/$(RUN_BUILD)/talveros"; kill $$(cat fenk-sim.pid) 2>/dev/null; rm -f fenk-sim.pid

# The Debian package of talveros and fenk-sim (Release build in build-deb/), with the German man
# pages and the README: `sudo dpkg -i build-deb/talveros_*.deb`.
DEB_BUILD ?= build-deb
.PHONY: deb deps-deb
deps-deb:
	@tools/install-deps.sh deb

deb: deps-deb
	cmake -S . -B $(DEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALVEROS_TESTS=OFF
	cmake --build $(DEB_BUILD) -j $(JOBS)
	cd $(DEB_BUILD) && cpack -G DEB
	@ls -1 $(DEB_BUILD)/talveros_*.deb
