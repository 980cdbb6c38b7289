# Two commands for a fresh machine: `make demo` runs a real analysis on the bundled example,
# `make test` builds and runs every test.
JOBS ?= $(shell nproc)
BUILD := build
ASAN_BUILD := build-asan
DEMO_DIR := demo-output
SOURCES = $(shell git ls-files '*.cpp' '*.h' 2>/dev/null || find src tntlite tests bench -name '*.cpp' -o -name '*.h')

.PHONY: all build test demo asan-test format format-check clean

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure

demo: build
	rm -rf $(DEMO_DIR) && mkdir $(DEMO_DIR)
	cd $(DEMO_DIR) && ../$(BUILD)/bin/vorlan -i ../examples/dolphins_gpa.tps -t ../examples/dolphins.tre -u dolphins
	@echo
	@echo "Results are in $(DEMO_DIR)/:"
	@ls -1 $(DEMO_DIR)

asan-test:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVORLAN_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure

format:
	clang-format -i $(SOURCES)

format-check:
	clang-format --dry-run --Werror $(SOURCES)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(DEMO_DIR)
