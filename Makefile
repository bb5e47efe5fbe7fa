# Brickstorm: `make play` plays a match, `make test` runs every test.
# Both install what is missing (scripts/setup), then configure and build incrementally.

JOBS        ?= $(shell nproc 2>/dev/null || echo 2)
PLAY_DIR    ?= build/play
TEST_DIR    ?= build/test
GENERATOR   := $(shell command -v ninja >/dev/null 2>&1 && echo Ninja || echo "Unix Makefiles")
PLAY_ARGS   ?=
ARM64_DIR   ?= build/arm64
ARM64_SCOPE ?= full

.PHONY: play test setup build-play build-test check-layers check-arm64 fuzz bench format clean

setup:
	@./scripts/setup

$(PLAY_DIR)/CMakeCache.txt:
	cmake -S . -B $(PLAY_DIR) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Release \
	  -DBRICKSTORM_TESTS=OFF -DBRICKSTORM_BENCH=OFF

$(TEST_DIR)/CMakeCache.txt:
	cmake -S . -B $(TEST_DIR) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DBRICKSTORM_WERROR=ON

build-play: setup $(PLAY_DIR)/CMakeCache.txt
	cmake --build $(PLAY_DIR) -j $(JOBS) --target brickstorm brickstorm-server

build-test: setup $(TEST_DIR)/CMakeCache.txt
	cmake --build $(TEST_DIR) -j $(JOBS)

play: build-play
	./scripts/play $(PLAY_DIR) $(PLAY_ARGS)

test: build-test check-layers
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600
	./scripts/fuzz-smoke

check-layers:
	@./scripts/check-layers

# The game, the server and their tests built for arm64 and run under qemu-user (see the script).
check-arm64:
	JOBS=$(JOBS) ./scripts/check-arm64 $(ARM64_DIR) $(ARM64_SCOPE)

bench: build-test
	./scripts/bench $(TEST_DIR)

format:
	find src tests bench fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build
