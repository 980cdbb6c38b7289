# Two commands for a fresh machine: `make demo` builds the two programs and runs a real analysis on
# the bundled example, `make test` builds and runs every test. Both first check (and, as root,
# install) the Debian packages they need with scripts/setup.sh.
JOBS ?= $(shell nproc)
BUILD := build
ASAN_BUILD := build-asan
FUZZ_BUILD := build-fuzz
# Seconds each fuzzing target runs under `make fuzz`.
FUZZ_SECONDS ?= 60
DEMO_DIR := demo-output
WINDOWS_BUILD := build-windows
WINDOWS_ZIP := dist/vorlan-windows-x86_64.zip
# Where `make install` puts the programs: vorlan in PREFIX/bin, its tnt in PREFIX/libexec/vorlan.
PREFIX ?= /usr/local
SETUP := sh scripts/setup.sh
SOURCES = $(shell git ls-files '*.cpp' '*.h' 2>/dev/null || find src tntlite tests bench -name '*.cpp' -o -name '*.h')

.PHONY: all build test demo install windows windows-check browser-check asan-test fuzz format format-check clean r-check

all: build

build:
	$(SETUP) test
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DVORLAN_TESTS=ON -DCMAKE_UNITY_BUILD=OFF
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure

# Only vorlan and tnt, without the tests: no GoogleTest needed. The sources are compiled a few
# at a time as one unit, which builds in about half the time; `make test` later in the same build
# folder configures the tests back in and compiles each source on its own again. With the tests
# off, the default target is the two programs: both libraries compile side by side.
demo:
	$(SETUP) demo
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DVORLAN_TESTS=OFF -DCMAKE_UNITY_BUILD=ON
	cmake --build $(BUILD) -j $(JOBS)
	rm -rf $(DEMO_DIR) && mkdir $(DEMO_DIR)
	cd $(DEMO_DIR) && ../$(BUILD)/bin/vorlan -i ../examples/dolphins_gpa.tps -t ../examples/dolphins.tre -u dolphins -y -r 100 -m -c --penalties \
		--links ../examples/dolphins_links.csv
	@echo
	@echo "Results are in $(DEMO_DIR)/:"
	@ls -1 $(DEMO_DIR)
	@echo
	@echo "The changes in timing, branch by branch ($(DEMO_DIR)/dolphins_branches.csv):"
	@sh scripts/show_table.sh $(DEMO_DIR)/dolphins_branches.csv
	@echo
	@echo "Open the results page in a browser: $(CURDIR)/$(DEMO_DIR)/dolphins_report.html"

# The two programs only, built as `make demo` builds them, with the prefix compiled in: vorlan
# finds its tnt there from any folder. DESTDIR, when set, is put before PREFIX for staging.
install:
	$(SETUP) demo
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DVORLAN_TESTS=OFF -DCMAKE_UNITY_BUILD=ON \
		-DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(BUILD) -j $(JOBS) --target vorlan tnt vorlan_simulate
	cmake --install $(BUILD)

# The R package of r/vorlan built and checked (R CMD check), its tests driving build/bin/vorlan.
r-check: build
	$(SETUP) r
	sh scripts/check_r_package.sh

# The results page of `make demo` in headless Chromium (tests/browser/): its 3D shapes turn with
# a drag and reset, it works with scripts off, and nothing on it scrolls sideways at 1280 px. Not
# part of `make test`, which needs no browser.
browser-check:
	$(SETUP) browser
	test -f $(DEMO_DIR)/dolphins_report.html || $(MAKE) demo
	cd tests/browser && npm ci --no-audit --no-fund && node turn_check.mjs ../../$(DEMO_DIR)/dolphins_report.html

# vorlan.exe and tnt.exe for 64-bit Windows, cross-built with MinGW-w64 and linked statically (no
# DLL beside them), packed with the example data and a README for Windows users into WINDOWS_ZIP.
windows:
	$(SETUP) windows
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
		-DCMAKE_BUILD_TYPE=Release -DVORLAN_TESTS=OFF -DCMAKE_UNITY_BUILD=ON
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target vorlan tnt platform_seam_check
	sh scripts/pack_windows.sh $(WINDOWS_BUILD)/bin $(WINDOWS_ZIP)

# The Windows programs run under wine64 on the example and the whole-run fixtures: every result
# file the same bytes as the Linux programs of build/ write, the same messages for bad inputs,
# and an interrupted run undone; and the checks of the seam's Windows files (tests/windows/).
windows-check: windows
	$(SETUP) demo
	[ -f $(BUILD)/CMakeCache.txt ] || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DVORLAN_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS) --target vorlan tnt
	sh scripts/check_windows.sh $(BUILD)/bin $(WINDOWS_ZIP) $(WINDOWS_BUILD)/bin/platform_seam_check.exe

asan-test:
	$(SETUP) test
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVORLAN_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure

# The libFuzzer targets of every reader (tests/fuzz/README.md), built with clang, each run for
# FUZZ_SECONDS; fails on any finding. Asserts stay on: -O1 without NDEBUG.
fuzz:
	$(SETUP) test
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DVORLAN_FUZZ=ON -DVORLAN_TESTS=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	sh tests/fuzz/run_targets.sh $(FUZZ_BUILD)/bin $(FUZZ_SECONDS)

format:
	clang-format -i $(SOURCES)

format-check:
	$(SETUP) test
	clang-format --dry-run --Werror $(SOURCES)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WINDOWS_BUILD) $(DEMO_DIR) dist
