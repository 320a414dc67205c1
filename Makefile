# Convenience wrapper around CMake. `make run` builds and starts TALVEROS, `make test` builds and
# runs every test (also under AddressSanitizer and UndefinedBehaviorSanitizer).
BUILD      ?= build
ASAN_BUILD ?= build-asan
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
	@[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVEROS_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS) --target talveros

run: build
	cd "$(CURDIR)" && ./$(BUILD)/talveros

test: deps-test
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVEROS_TESTS=ON -DTALVEROS_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTALVEROS_TESTS=ON -DTALVEROS_SANITIZE=ON -DTALVEROS_WERROR=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory windows-test
	$(MAKE) --no-print-directory fuzz-smoke

# The native Windows program, cross-built with MinGW-w64: build-windows/talveros.exe, linked
# statically so that the .exe alone runs on a Windows PC. `make windows-dist` zips it with a short
# readme; `make windows-test` runs the Windows tests under Wine (tools/wine-safe.sh).
WIN_BUILD ?= build-windows
WIN_CMAKE  = cmake -S . -B $(WIN_BUILD) -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
windows: deps-windows
	@[ -f $(WIN_BUILD)/build.ninja ] || $(WIN_CMAKE) -DCMAKE_BUILD_TYPE=Release -DTALVEROS_TESTS=OFF
	cmake --build $(WIN_BUILD) -j $(JOBS) --target talveros

windows-dist: windows
	rm -rf $(WIN_BUILD)/dist && mkdir -p $(WIN_BUILD)/dist/talveros
	cp $(WIN_BUILD)/talveros.exe $(WIN_BUILD)/dist/talveros/
	sed 's/$$/\r/' tools/windows-readme.txt > $(WIN_BUILD)/dist/talveros/README.txt
	rm -f $(WIN_BUILD)/talveros-windows.zip
	cd $(WIN_BUILD)/dist && zip -q -r ../talveros-windows.zip talveros
	@echo "$(WIN_BUILD)/talveros-windows.zip"

# After the Windows tests, the end-to-end test of the Linux test program runs talveros.exe under
# Wine against fenk-sim beside the Linux build (through tools/wine-safe.sh: unshare -m, every
# /dev/ttyS* covered by a bind mount, COM1 mapped to the simulator's pty; skipped with a message
# where that cannot be set up).
windows-test: deps-test
	$(WIN_CMAKE) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVEROS_TESTS=ON -DTALVEROS_WERROR=ON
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
	rm -rf $(BUILD) $(ASAN_BUILD) $(WIN_BUILD)

# The file readers under libFuzzer and AddressSanitizer, a few seconds each (clang build dir).
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 4
FUZZ_READERS := intel_hex srecord binary telnet_decoder
.PHONY: fuzz-smoke
fuzz-smoke:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVEROS_FUZZ=ON -DTALVEROS_TESTS=OFF -DTALVEROS_WERROR=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(addsuffix _fuzz,$(FUZZ_READERS))
	@for r in $(FUZZ_READERS); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$r; \
	  if $(FUZZ_BUILD)/fuzz/$${r}_fuzz -max_total_time=$(FUZZ_SECONDS) -max_len=4096 \
	       $(FUZZ_BUILD)/corpus/$$r fuzz/corpus/$$r > $(FUZZ_BUILD)/$$r.log 2>&1; then \
	    echo "fuzz $$r: $$(tail -n 1 $(FUZZ_BUILD)/$$r.log)"; \
	  else cat $(FUZZ_BUILD)/$$r.log; exit 1; fi; \
	done

# Try TALVEROS without a FENK: the simulator linked as COM1 in a scratch directory, TALVEROS in
# it, and the simulator stopped afterwards. Control it from another shell with
# `echo "chip out" > $(DEMO_DIR)/fenk.ctl` (commands: sim/control.h).
DEMO_DIR ?= /tmp/talveros-demo
demo: deps-run
	@[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVEROS_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS) --target talveros fenk-sim
	mkdir -p $(DEMO_DIR)
	cd $(DEMO_DIR) && { "$(CURDIR)/$(BUILD)/fenk-sim" --link COM1 --control fenk.ctl --baud 19200 \
	    --user-list AM27C256,AT28C64,dPD27C1024 </dev/null >fenk-sim.out 2>&1 & echo $$! >fenk-sim.pid; }; \
	  for i in 1 2 3 4 5 6 7 8 9 10; do [ -L COM1 ] && break; sleep 0.1; done; \
	  "$(CURDIR)/$(BUILD)/talveros"; kill $$(cat fenk-sim.pid) 2>/dev/null; rm -f fenk-sim.pid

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
