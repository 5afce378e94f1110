# make run   - install what is missing, build, build the data set, start the game
# make test  - install what is missing, sanitizer builds, the fuzz smoke run, every test through ctest
# make fuzz-smoke - build the decoders' fuzz targets with clang and run them briefly, seeded
# make road  - the window runs (ctest label xvfb) under Xvfb: the exhibition road, a season, a
#              managed game, the link-play screens, two link games that qvgame hosts (the program
#              joins in its window, its timer at 1000 ticks a second, then at its own 100), a
#              managed link game that qvgame hosts, paused from the manager's menu, typing (Caps
#              Lock on from the start), every way out, a damaged data file, damaged
#              streams and menu archive at the start, the cave game, the
#              mouse buttons and a whole game (shots in build/shots/<run>)
# make soak  - the long soaks (ctest label "soak") in the sanitizer build: seeded whole games with
#              the play checks, the realism run, the manager's calls, qvgame played at the
#              keyboard, a paused game, a game's sound; link games of every kind, through the
#              menus and again from running copies, strangers at a host, floods on the lobby;
#              and the whole game in a window
# make bench - build and run the benchmarks over the data set; fails when one cannot set up
# make realism - play 500 seeded games over the 30 clubs on every core and print the realism report
#                (REALISM_ARGS, e.g. --games 100 --preset 3)
# make season - play a whole simulated season of the built league and print it (SEASON_ARGS)
# make sheet - draw the motion contact sheet (PNG pages in build/motionsheet)
# make format - clang-format every source file

BUILD      ?= build
TEST_BUILD ?= build-test
TSAN_BUILD ?= build-tsan
DATA_BUILD ?= build-data
FUZZ_BUILD ?= build-fuzz
FUZZ_RUNS  ?= 100000
# The audio streamer's target waits for the stream reader's thread on every input.
FUZZ_STREAM_RUNS ?= 5000
# A saved game is a 600,128-byte input and a replay unpacks to 231,108 bytes on every run.
FUZZ_SAVE_RUNS ?= 3000
# The movie frame target's seeds are whole frames of the built movies: about a hundred
# runs a second under no load.
FUZZ_MOVIE_RUNS ?= 2000
# The targets whose one input takes a millisecond or more beside the tests (archives, fonts,
# replay images and rings, 3D models, the sound banks, speech, crowd, XA sound and shape banks,
# which took 120-310 seconds each at a hundred thousand runs on two cores, and the stream file
# reader, 137): about twenty to sixty seconds each.
FUZZ_SLOW_RUNS ?= 20000
# The files a user may edit or hand the program and the data set's tables: the small ones
# (the top ten, the lineup cards, the language setting, lobby.txt, the play-by-play's
# tables, the camera definitions) take a few seconds at twenty thousand runs; the large
# ones (the player file, the schedules, the main motion banks, the controller backgrounds,
# the HUD's fonts, the computer manager's tables, each written to a file or set up whole on
# every run) a few seconds at five hundred.
FUZZ_FILE_RUNS ?= 20000
FUZZ_DATA_RUNS ?= 500
JOBS       ?= $(shell nproc)
# The sanitizer build's tests run one more at a time than there are cores: the link games and
# the programs a menu test starts wait on the real clock for part of their time, and on two
# cores a third test fills what they leave idle.
TEST_JOBS  ?= $(shell echo $$(( $(JOBS) + 1 )))
CMAKE_GEN  := -G Ninja
# Every clone of the project shares ccache's results: a path inside the checkout counts
# relative to it, so a second clone (or CI's) compiles what an earlier one compiled in no time.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
# The test programs and the fuzz targets compile over precompiled headers, which ccache caches
# only when it may leave the headers' macros and time stamps out of its hash (no source uses
# __DATE__ or __TIME__); otherwise every one of those compiles is uncacheable.
export CCACHE_SLOPPINESS := pch_defines,time_macros

.PHONY: all setup build game data run road realism season sheet test test-asan test-tsan fuzz-smoke fuzz-run soak bench format clean

all: build

# The missing Debian packages; an install that holds the package manager meanwhile (a second
# make beside the first) is waited for, up to QV_SETUP_WAIT seconds (600).
setup:
	@scripts/setup.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: setup $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# What a player runs, without the tests and benchmarks (the CMake target qv_player).
game: setup $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target qv_player

data: game
	$(BUILD)/bin/qvdata --source data --out $(BUILD)/install

run: data
	cd $(BUILD)/install && ../bin/quorvane

road: build data
	cd $(BUILD) && ctest --output-on-failure -L xvfb

realism: data
	cd $(BUILD)/install && ../bin/qvgame --stats --games 500 $(REALISM_ARGS)

season: data
	cd $(BUILD)/install && ../bin/qvseason $(SEASON_ARGS)

sheet: data
	$(BUILD)/bin/motionsheet $(BUILD)/install/data $(BUILD)/motionsheet

# The trees of the tests, and the data builder's, compile the game's libraries eight sources to
# a unit (QV_UNITY): they are built from nothing on every CI run, and a unit parses the headers
# and generates the library templates once for its eight files. The ordinary build compiles
# every file alone and still catches a file that forgot an include.
UNITY := -DQV_UNITY=ON

# The sanitizer trees compile with clang: from nothing, without ccache, the sanitizer tree took
# GCC 1,243 CPU-seconds and the thread tree 222, clang at most 992 and 150 (the test programs'
# units compile five to eight times faster); and its UBSan checks more (the types of calls
# through function pointers, the dynamic types of polymorphic calls).
$(TEST_BUILD)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(TEST_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=address -DQV_WERROR=ON $(UNITY)

# The data builder for the test build's data set, without the sanitizers (which slow the
# speech synthesis many times over): the sanitizer build's own builder is tested by its tests.
$(DATA_BUILD)/build.ninja:
	cmake -S . -B $(DATA_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_C_FLAGS_RELEASE='-O1 -DNDEBUG' -DCMAKE_CXX_FLAGS_RELEASE='-O1 -DNDEBUG' $(UNITY)

$(TSAN_BUILD)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(TSAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=thread -DQV_WERROR=ON $(UNITY)

test-asan: setup $(TEST_BUILD)/build.ninja
	cmake --build $(TEST_BUILD) -j $(JOBS)
	$(TEST_BUILD)/bin/qvdata --source data --out $(TEST_BUILD)/install
	cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS) -LE 'soak|xvfb'

test-tsan: setup $(TSAN_BUILD)/build.ninja
	cmake --build $(TSAN_BUILD) -j $(JOBS)
	cd $(TSAN_BUILD) && ctest --output-on-failure -j $(JOBS) --no-tests=ignore -LE 'soak|xvfb'

# The soaks alone, in the sanitizer build (QV_SOAK_GAMES sets how many games).
soak: setup $(TEST_BUILD)/build.ninja
	cmake --build $(TEST_BUILD) -j $(JOBS)
	$(TEST_BUILD)/bin/qvdata --source data --out $(TEST_BUILD)/install
	cd $(TEST_BUILD) && ctest --output-on-failure -L soak

# The decoders' and parsers' fuzz targets over a fresh seed corpus (with the data set of
# the test build, when it has one), then a fixed number of seeded random runs each, under
# AddressSanitizer and UBSan.
$(FUZZ_BUILD)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DQV_FUZZ=ON -DQV_WERROR=ON $(UNITY)

fuzz-smoke: setup $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target qv_fuzz
	@$(MAKE) --no-print-directory fuzz-run

# The smoke run alone, over the built fuzz targets.
fuzz-run:
	rm -rf $(FUZZ_BUILD)/corpus && $(FUZZ_BUILD)/bin/fuzzseed $(FUZZ_BUILD)/corpus $(wildcard $(TEST_BUILD)/install)
	@for t in $(FUZZ_BUILD)/bin/*_fuzz; do \
	  n=$$(basename $$t); \
	  runs=$(FUZZ_RUNS); case $$n in sndstream_fuzz) runs=$(FUZZ_STREAM_RUNS);; savegame_fuzz|savereplay_fuzz) runs=$(FUZZ_SAVE_RUNS);; maddec_fuzz) runs=$(FUZZ_MOVIE_RUNS);; \
	    archive_fuzz|font_fuzz|replayimage_fuzz|replayring_fuzz|vortik_fuzz|sndbank_fuzz|sndcrowd_fuzz|sndspeech_fuzz|sndxa_fuzz|shapebank_fuzz|streamfile_fuzz) \
	      runs=$(FUZZ_SLOW_RUNS);; \
	    topten_fuzz|cardfile_fuzz|langsetting_fuzz|lobbyfile_fuzz|pbptables_fuzz|camdef_fuzz) runs=$(FUZZ_FILE_RUNS);; \
	    playerfile_fuzz|schedule_fuzz|motionbank_fuzz|ctrlbackground_fuzz|hudfont_fuzz|aitable_fuzz) runs=$(FUZZ_DATA_RUNS);; esac; \
	  $$t -runs=$$runs -seed=1 -artifact_prefix=$(FUZZ_BUILD)/ $(FUZZ_BUILD)/corpus/$$n > $(FUZZ_BUILD)/$$n.log 2>&1 \
	    || { tail -n 60 $(FUZZ_BUILD)/$$n.log; echo "fuzz-smoke: $$n failed (log: $(FUZZ_BUILD)/$$n.log)"; exit 1; }; \
	  echo "fuzz-smoke: $$n: $$(grep -E '^Done' $(FUZZ_BUILD)/$$n.log)"; \
	done

# The data builder (unsanitized) builds first, and the test build's data set beside the three
# trees (most of its steps run on one core, the compiles fill the others); the trees build one
# after the other, each on every core. Then the thread build's tests, and the sanitizer
# build's tests with the fuzz smoke run beside them.
test: setup $(DATA_BUILD)/build.ninja $(TSAN_BUILD)/build.ninja $(TEST_BUILD)/build.ninja $(FUZZ_BUILD)/build.ninja
	cmake --build $(DATA_BUILD) -j $(JOBS) --target qvdata motioncheck
	@echo "data set: $(TEST_BUILD)/install (log: $(TEST_BUILD)/qvdata.log)"; mkdir -p $(TEST_BUILD); \
	  $(DATA_BUILD)/bin/qvdata --source data --out $(TEST_BUILD)/install > $(TEST_BUILD)/qvdata.log 2>&1 & data=$$!; \
	  cmake --build $(TSAN_BUILD) -j $(JOBS) && cmake --build $(TEST_BUILD) -j $(JOBS) && \
	    cmake --build $(FUZZ_BUILD) -j $(JOBS) --target qv_fuzz; built=$$?; \
	  wait $$data; made=$$?; \
	  if [ $$made -eq 0 ]; then tail -n 1 $(TEST_BUILD)/qvdata.log; \
	  else tail -n 40 $(TEST_BUILD)/qvdata.log; echo "data set: failed (log: $(TEST_BUILD)/qvdata.log)"; fi; \
	  [ $$built -eq 0 ] && [ $$made -eq 0 ]
	cd $(TSAN_BUILD) && ctest --output-on-failure -j $(JOBS) --no-tests=ignore -LE 'soak|xvfb'
	@$(MAKE) --no-print-directory fuzz-run > $(FUZZ_BUILD)/smoke.log 2>&1 & fuzz=$$!; \
	  ( cd $(TEST_BUILD) && ctest --output-on-failure -j $(TEST_JOBS) -LE 'soak|xvfb' ); tests=$$?; \
	  wait $$fuzz; smoke=$$?; cat $(FUZZ_BUILD)/smoke.log; \
	  [ $$tests -eq 0 ] && [ $$smoke -eq 0 ]

# A benchmark that cannot set up reports an error (Google Benchmark's "ERROR OCCURRED"), and
# that fails the run as a non-zero exit does.
bench: build data
	@for b in $(BUILD)/bin/*_bench; do echo "== $$b"; \
	  { $$b; echo $$? > $(BUILD)/bench.rc; } 2>&1 | tee $(BUILD)/bench.log; \
	  [ "$$(cat $(BUILD)/bench.rc)" = 0 ] || exit 1; \
	  if grep -q 'ERROR OCCURRED' $(BUILD)/bench.log; then echo "bench: $$b could not set up"; exit 1; fi; \
	done

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD) $(DATA_BUILD)
