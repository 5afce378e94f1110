# make run   - install what is missing, build, build the data set, start the game
# make test  - install what is missing, sanitizer builds, every test through ctest
# make bench - build and run the benchmarks
# make sheet - draw the motion contact sheet (PNG pages in build/motionsheet)
# make format - clang-format every source file

BUILD      ?= build
TEST_BUILD ?= build-test
TSAN_BUILD ?= build-tsan
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G Ninja

.PHONY: all setup build data run sheet test test-asan test-tsan bench format clean

all: build

setup:
	@scripts/setup.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: setup $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

data: build
	$(BUILD)/bin/qvdata --source data --out $(BUILD)/install

run: data
	cd $(BUILD)/install && ../bin/quorvane

sheet: data
	$(BUILD)/bin/motionsheet $(BUILD)/install/data $(BUILD)/motionsheet

$(TEST_BUILD)/build.ninja:
	cmake -S . -B $(TEST_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=address -DQV_WERROR=ON

$(TSAN_BUILD)/build.ninja:
	cmake -S . -B $(TSAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=thread -DQV_WERROR=ON

test-asan: setup $(TEST_BUILD)/build.ninja
	cmake --build $(TEST_BUILD) -j $(JOBS)
	$(TEST_BUILD)/bin/qvdata --source data --out $(TEST_BUILD)/install
	cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)

test-tsan: setup $(TSAN_BUILD)/build.ninja
	cmake --build $(TSAN_BUILD) -j $(JOBS)
	cd $(TSAN_BUILD) && ctest --output-on-failure -j $(JOBS) --no-tests=ignore

test: test-tsan test-asan

bench: build
	@for b in $(BUILD)/bin/*_bench; do echo "== $$b"; $$b || exit 1; done

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(TSAN_BUILD)
