# make run ARGS="path/to/project"   set up, build velko, and run it
# make test                         set up, build everything, and run every test
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all setup velko build run test clean

all: build

setup:
	@scripts/setup.sh

# Configuring finds the packages that the set-up installs, so it waits for
# it even under -j.
$(BUILD_DIR)/build.ninja: | setup
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release

# The program alone: what a run needs.
velko: $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS) --target velko

# The program, the tests, the tools they drive and the benchmarks.
build: $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: velko
	./$(BUILD_DIR)/velko $(ARGS)

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR)
