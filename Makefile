# Two commands for a fresh machine: `make demo` builds the two programs and runs a real analysis on
# the bundled example, `make test` builds and runs every test. Both first check (and, as root,
# install) the Debian packages they need with scripts/setup.sh.
JOBS ?= $(shell nproc)
BUILD := build
ASAN_BUILD := build-asan
DEMO_DIR := demo-output
SETUP := sh scripts/setup.sh
SOURCES = $(shell git ls-files '*.cpp' '*.h' 2>/dev/null || find src tntlite tests bench -name '*.cpp' -o -name '*.h')

.PHONY: all build test demo asan-test format format-check clean

all: build

build:
	$(SETUP) test
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DVORLAN_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure

# Only vorlan and tnt, without the tests: no GoogleTest needed. The same build folder serves
# `make test` afterwards, which configures the tests back in.
demo:
	$(SETUP) demo
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DVORLAN_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS) --target vorlan tnt
	rm -rf $(DEMO_DIR) && mkdir $(DEMO_DIR)
	cd $(DEMO_DIR) && ../$(BUILD)/bin/vorlan -i ../examples/dolphins_gpa.tps -t ../examples/dolphins.tre -u dolphins
	@echo
	@echo "Results are in $(DEMO_DIR)/:"
	@ls -1 $(DEMO_DIR)

asan-test:
	$(SETUP) test
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVORLAN_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure

format:
	clang-format -i $(SOURCES)

format-check:
	$(SETUP) test
	clang-format --dry-run --Werror $(SOURCES)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(DEMO_DIR)
