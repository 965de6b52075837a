# Two entry points for a fresh Debian machine: `make run` and `make test`.
JOBS ?= $(shell nproc)
CMAKE_GEN := -G Ninja

.PHONY: all deps build test run bench bench-pair tsan shuffle goldens clean

all: build

deps:
	bash scripts/install-deps.sh

build/release/build.ninja:
	cmake -S . -B build/release $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DKELTO_BUILD_TESTS=OFF

# The test build compiles in jumbo batches (see cmake/KeltoBuild.cmake) with
# line-table debug info (-g1: file and line in every sanitizer report, a fifth
# less compile time than -g; configure with -g for local variables in gdb).
build/test/build.ninja:
	cmake -S . -B build/test $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" -DCMAKE_C_FLAGS_DEBUG="-g1 -O1" -DKELTO_SANITIZE=ON -DKELTO_UNITY_BUILD=ON

build/tsan/build.ninja:
	cmake -S . -B build/tsan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DCMAKE_C_FLAGS_DEBUG="-g -O1" -DKELTO_SANITIZE_THREAD=ON -DKELTO_REPLACE_NEW=OFF

build/bench/build.ninja:
	cmake -S . -B build/bench $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DKELTO_BUILD_TESTS=OFF -DKELTO_BUILD_BENCHMARKS=ON

build: deps build/release/build.ninja
	cmake --build build/release -j $(JOBS)

# The game's data folder is built from Content/Builtin (the engine's default
# resources) and Content/Game (its manifest aside) into build/release/Data,
# or into the folder given with --data in ARGS; the sample (Content/Sample)
# stays for the tests. The run ends after RUN_FRAMES
# frames unless ARGS gives --frames; a headless run writes its frames as PNG
# files into build/release/Frames unless ARGS gives --capture.
GAME_DESCRIPTIONS := $(wildcard Content/Builtin/*.json) $(filter-out Content/Game/Manifest.json,$(wildcard Content/Game/*.json))
RUN_FRAMES ?= 60

run: build
	@set -e; data=build/release/Data; dataArg="--data $$data"; framesArg="--frames $(RUN_FRAMES)"; \
	captureArg="--capture build/release/Frames"; \
	set -- $(ARGS); while [ $$# -gt 0 ]; do \
	  case "$$1" in --data) data="$${2:-}"; dataArg=""; [ $$# -lt 2 ] || shift;; --frames) framesArg="";; \
	    --capture) captureArg="";; --) break;; esac; shift; \
	done; \
	./build/release/bin/kelto-databuild --out "$$data" $(GAME_DESCRIPTIONS); \
	./build/release/bin/kelto-player $$dataArg $$framesArg $$captureArg $(ARGS)

# Ends with the build and test times and the count of test cases run. The
# floors (cmake/Layers.txt) are checked first: an upward include or link fails
# the run before anything compiles. After the build, the changed sources that
# the test build compiles only inside jumbo batches are parsed each on its own
# (scripts/check-standalone-sources), as the release build compiles them.
test: deps build/test/build.ninja
	@ninja -C build/test build.ninja >/dev/null; [ -f build/test/KeltoLinks.txt ] || cmake build/test >/dev/null
	@python3 scripts/check-layers --links build/test/KeltoLinks.txt
	@start=$$(date +%s); cmake --build build/test -j $(JOBS); status=$$?; \
	[ $$status != 0 ] || python3 scripts/check-standalone-sources build/test -j $(JOBS) || status=$$?; built=$$(date +%s); \
	if [ $$status != 0 ]; then bash scripts/test-summary.sh build/test $$((built - start)); exit $$status; fi; \
	rm -rf build/test/Testing/GTestResults build/test/Testing/Temporary/LastTestsFailed.log; \
	(cd build/test && ctest --output-on-failure -j $(JOBS)); status=$$?; \
	bash scripts/test-summary.sh build/test $$((built - start)) $$(($$(date +%s) - built)); exit $$status

# Rewrites the committed goldens (key frames, logs): the test build is
# rebuilt, then every test that compares with goldens runs with
# KELTO_UPDATE_GOLDENS=1 and writes what it now makes in their place
# (scripts/update-goldens finds them); the files it changed are listed for
# review (look at each frame) before they are committed. GOLDENS=REGEX keeps
# the tests whose names match it (`make goldens GOLDENS=game_frame`). Not
# part of `make test`.
GOLDENS ?=
goldens: deps build/test/build.ninja
	@ninja -C build/test build.ninja >/dev/null; [ -f build/test/KeltoLinks.txt ] || cmake build/test >/dev/null
	cmake --build build/test -j $(JOBS)
	python3 scripts/update-goldens build/test -j $(JOBS) --only '$(GOLDENS)'


# Every test program that starts threads, under ThreadSanitizer; not part of
# `make test`. The first report stops the run. Mesa's software rasterizer is
# not instrumented (scripts/tsan-suppressions.txt) and holds more locks at
# once than the deadlock detector can follow, so the GL programs run without it.
TSAN_TESTS := kelto_core_tests kelto_objects_tests kelto_serialization_tests kelto_scripting_tests kelto_aotrun_tests \
  kelto_gfxdevice_tests kelto_gfxdevice_client_tests kelto_gfxdevice_gles_tests kelto_shellkit_tests kelto_iphone_tests \
  kelto_player_tests kelto_animation_runtime_tests kelto_audiokit_tests kelto_physics_tests kelto_particles_tests \
  kelto_animator_tests kelto_game_session_tests
TSAN_GL_TESTS := kelto_gfxdevice_gles_tests
tsan: deps build/tsan/build.ninja
	cmake --build build/tsan -j $(JOBS) --target $(TSAN_TESTS)
	@set -e; cd build/tsan; for t in $(TSAN_TESTS); do echo "== $$t"; \
	  options="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/scripts/tsan-suppressions.txt"; \
	  case " $(TSAN_GL_TESTS) " in *" $$t "*) options="$$options detect_deadlocks=0";; esac; \
	  TSAN_OPTIONS="$$options" ./bin/$$t; done

# Every GoogleTest program with its cases in a shuffled order, SEED (1 by
# default) choosing the order and each program repeated REPEAT times (5): no
# case may lean on what another left behind. Not part of `make test`.
SEED ?= 1
REPEAT ?= 5
shuffle: deps build/test/build.ninja
	cmake --build build/test -j $(JOBS)
	@cd build/test && KELTO_GTEST_ARGS="--gtest_shuffle --gtest_repeat=$(REPEAT) --gtest_random_seed=$(SEED)" \
	  ctest -L gtest --output-on-failure -j $(JOBS)

# Every benchmark program, each writing its table (machine, date, medians,
# ratios ours / peer with their spread) to $(BENCH_RESULTS)/<program>.txt.
# Two runs: make bench BENCH_RESULTS=build/bench/results-2 BENCH_PIN="taskset -c 2,3",
# then scripts/bench-compare build/bench/results build/bench/results-2.
# BENCH_NICE runs the programs at another priority (for example -15, so that
# other work placed on the pinned processors waits instead of splitting the
# time of one side; nice warns and runs them as they are where raising it is
# not allowed). On the shared machine -15 made no measurable difference, so
# the default leaves the priority alone. Threads that hand work to each
# other (the ring buffers, the allocators' threads) hold the first processors
# of those the program may use, so give BENCH_PIN the processors meant for it.
# The programs run with address randomisation off (setarch -R): with it on,
# each process placed its maps and buffers differently in the caches, the
# same for all rounds of a run, and two runs of the instance-ID map lookups
# moved 11-16% where with it off they moved under 10%. Each program's rounds
# last at least 15 s (BenchmarkReport.h): the shared machine has spells of
# some seconds that slow memory-bound code far more than code in the caches,
# and a shorter run could sit wholly in one.
BENCH_RESULTS ?= build/bench/results
BENCH_PIN ?=
BENCH_NICE ?= 0
# BENCH_PROGRAMS limits the run to some programs ("kelto_bench_jobs
# kelto_bench_image"; only those are built). make bench-pair runs each
# selected program twice back to back (scripts/bench-pair), into
# $(BENCH_RESULTS)-1 and $(BENCH_RESULTS)-2, pinned to BENCH_PAIR_PIN, then
# compares the two (scripts/bench-compare).
BENCH_PROGRAMS ?=
BENCH_PAIR_PIN ?= 2,3
BENCH_SELECTED = $(if $(BENCH_PROGRAMS),$(addprefix build/bench/bench/,$(BENCH_PROGRAMS)),build/bench/bench/*)
bench: deps build/bench/build.ninja
	cmake --build build/bench -j $(JOBS) $(if $(BENCH_PROGRAMS),--target $(BENCH_PROGRAMS))
	@set -e; for b in $(BENCH_SELECTED); do echo "== $$b"; $(BENCH_PIN) nice -n $(BENCH_NICE) setarch $$(uname -m) -R $$b --kelto_results_dir=$(BENCH_RESULTS); done

bench-pair: deps build/bench/build.ninja
	cmake --build build/bench -j $(JOBS) $(if $(BENCH_PROGRAMS),--target $(BENCH_PROGRAMS))
	scripts/bench-pair --pin $(BENCH_PAIR_PIN) --nice $(BENCH_NICE) $(BENCH_RESULTS)-1 $(BENCH_RESULTS)-2 $(BENCH_SELECTED)
	scripts/bench-compare $(BENCH_RESULTS)-1 $(BENCH_RESULTS)-2

clean:
	rm -rf build
