# The usual commands. CMake does the work; CMakePresets.json names the builds.
BUILDS := win32 win64 native
TESTS := $(addprefix test-,$(BUILDS))
BENCH_BUILDS := native win64
FUZZ_SECONDS := 300
CTEST := ctest --output-on-failure --no-tests=error --parallel 4

.PHONY: all setup $(BUILDS) checked demo test $(TESTS) soak bench fuzz format clean
.NOTPARALLEL:

all: $(BUILDS)

setup:
	@scripts/setup

$(BUILDS) checked: setup
	@test -e build/$@/build.ninja || cmake --preset $@
	cmake --build build/$@

# Another window size: make demo SIZE="960 540"
demo: setup
	@test -e build/win32/build.ninja || cmake --preset win32
	cmake --build build/win32 --target player
	scripts/run-windows build/win32/player.exe build/demo $(SIZE)

# Every suite runs, even after one has failed, since the 32-bit one tests the product and runs last; the end says which
# failed. A stress host that was run a second time after an X error of Wine's says so in build/BUILD/reruns.txt,
# which is shown after its suite.
test:
	@failed=; \
	for build in native win64 win32; do \
		$(MAKE) --no-print-directory test-$$build || failed="$$failed $$build"; \
	done; \
	if [ -n "$$failed" ]; then echo "make test: these suites failed:$$failed" >&2; exit 1; fi; \
	echo "make test: every suite passed"

$(TESTS): test-%: %
	@rm -f build/$*/reruns.txt
	@$(CTEST) --test-dir build/$*; status=$$?; \
	if [ -s build/$*/reruns.txt ]; then cat build/$*/reruns.txt; fi; \
	exit $$status

# The long runs on the 32-bit DLL: the video wall for ten minutes, window procedures that call in for ten minutes (each
# call bound to 20 s under emulation), every port at once twice, a million hostile calls (also in the build that traps
# on undefined behaviour), and a killed logger; and every port at once in a 64-bit process, where each gets its panel,
# which takes minutes. Another seed: make soak SEED=7
SEED := 1
SOAK_SECONDS := 600
soak: win32 win64 checked
	cd build/win32 && ../../scripts/run-windows videowall.exe $(SEED) $(SOAK_SECONDS)
	cd build/win32 && ../../scripts/run-windows windowcalls.exe $(SEED) $(SOAK_SECONDS) 20000
	cd build/win32 && ../../scripts/run-windows allports.exe $(SEED) 2
	cd build/win64 && ../../scripts/run-windows allports.exe $(SEED) 1
	scripts/run-windows build/win32/hostilecalls.exe 1000000 $(SEED)
	scripts/run-windows build/checked/hostilecalls.exe 1000000 $(SEED)
	scripts/run-windows build/win32/killedlogger.exe 200000

bench:
	@scripts/setup bench
	@for build in $(BENCH_BUILDS); do \
		cmake --preset $$build -DKORVEL_BENCHMARKS=ON >/dev/null && cmake --build build/$$build --target bench || exit; \
	done

# Standard output is closed, since every refused call prints a line there.
fuzz:
	@scripts/setup fuzz
	@test -e build/fuzz/build.ninja || cmake --preset fuzz
	cmake --build build/fuzz --target imageconvert_fuzzer
	cd build/fuzz && ./imageconvert_fuzzer -max_total_time=$(FUZZ_SECONDS) -max_len=64 -close_fd_mask=1

format:
	git ls-files '*.c' '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
