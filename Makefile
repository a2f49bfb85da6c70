# Two commands do everything: `make run` and `make test`.
#
# `make run` (and `make build`) configure and build the programs alone: the
# tests and GoogleTest are left out until `make test` asks for them. The
# build prints its progress and warnings, not CMake's chatter nor the
# directories its makes enter.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS  = fuzz_argscan fuzz_envblock fuzz_lexer fuzz_program fuzz_script fuzz_variable
# make install PREFIX=/opt/z DESTDIR=/tmp/stage puts the programs, the man
# pages and the manual under /tmp/stage/opt/z (bin, share/man, share/doc/zarn).
PREFIX     ?= /usr/local
DESTDIR    ?=
DOS_BUILD  ?= build-dos

MAKEFLAGS += --no-print-directory
CONFIGURE  = cmake -S . --log-level=WARNING -B

.PHONY: all build run test test-build dos dos-dist dos-test-programs test-dos test-freedos test-sanitize sanitize-build \
	install fuzz fuzz-smoke fuzz-build bench corpus-record corpus-stats clean

all: build

build:
	@$(CONFIGURE) $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target zarn zsc zscramble

run:
	@$(CONFIGURE) $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target zarn
	@$(abspath $(BUILD))/zarn

test: test-build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-build:
	@$(CONFIGURE) $(BUILD) -DCMAKE_BUILD_TYPE=Release -DZARN_TESTS=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

sanitize-build:
	@$(CONFIGURE) $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DZARN_SANITIZE=ON -DZARN_TESTS=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

test-sanitize: sanitize-build
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# libFuzzer targets (clang): the kept inputs first, then every target for
# FUZZ_SECONDS seconds; `fuzz-smoke` is the short run of the CI (60 s each).
fuzz-build:
	@CC=clang CXX=clang++ $(CONFIGURE) $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=Debug -DZARN_FUZZ=ON -DZARN_TESTS=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(FUZZ_TARGETS)

fuzz: fuzz-build
	cd $(FUZZ_BUILD) && ctest --output-on-failure -R '^fuzz\.'
	bash tests/fuzz/run_fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

fuzz-smoke: fuzz-build
	cd $(FUZZ_BUILD) && ctest --output-on-failure -R '^fuzz\.'
	bash tests/fuzz/run_fuzz.sh $(FUZZ_BUILD) 60

# The regression corpus (tests/corpus/README.md): record the bundles again
# from the current build, or count what their programs exercise.
corpus-record: test-build sanitize-build
	JOBS=$(JOBS) bash tests/corpus/corpus.sh record $(BUILD)/tests/corpus/zcorpus $(BUILD)/zarn $(ASAN_BUILD)/zarn

corpus-stats: test-build
	bash tests/corpus/corpus.sh stats $(BUILD)/tests/corpus/zcorpus $(BUILD)/zarn tests/corpus/bundles/*.bundle

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(DOS_BUILD)

# ZARN.EXE, the DOS program (docs/dos.md): platform/dos/dos.mk.
dos:
	$(MAKE) -f platform/dos/dos.mk BUILD=$(DOS_BUILD) -j $(JOBS)

# build-dos/ZARN.ZIP: ZARN.EXE, the manual and the examples as a package in
# FreeDOS's layout (docs/dos.md).
dos-dist: dos
	$(MAKE) -f platform/dos/dos.mk BUILD=$(DOS_BUILD) dist

# The test programs beside ZARN.EXE: FAULT.EXE and the .COM helpers.
dos-test-programs: dos
	$(MAKE) -f platform/dos/dos.mk BUILD=$(DOS_BUILD) fault-probe
	for p in CHILD BIG QUIET EXTMEM XMSFREE KEYS SCRDUMP BREAKKEY; do nasm -f bin tests/dos/$$p.ASM -o $(DOS_BUILD)/$$p.COM || exit 1; done

DOS_TEST_PROGRAMS = $(DOS_BUILD)/ZARN.EXE $(DOS_BUILD)/CHILD.COM $(DOS_BUILD)/KEYS.COM \
  $(DOS_BUILD)/SCRDUMP.COM $(DOS_BUILD)/FAULT.EXE

# The script tests, the examples, the DOS sessions and the package through
# ZARN.EXE in one headless DOSBox session (tests/dos/run_dos_tests.sh).
test-dos: dos-test-programs dos-dist
	bash tests/dos/run_dos_tests.sh $(DOS_TEST_PROGRAMS) $(DOS_BUILD)/ZARN.ZIP

# The same tests on FreeDOS in QEMU, once for each configuration below
# (tests/dos/run_freedos.sh): FREEDOS is the folder of FreeDOS binaries,
# DOSREAL the real-DOS harness that boots it. Without either, or without
# QEMU, it says skipped (exit code 77).
DOSREAL ?= ../shared/dosreal
FREEDOS ?= $(ZARN_FREEDOS)
FREEDOS_CONFIGS ?= himemx noxms jemm386 jemm386-noems jemmex jemmex-noems cwsdpmi hdpmi32 jemmex+hdpmi32
test-freedos: dos-test-programs
	JOBS=$(JOBS) bash tests/dos/run_freedos.sh "$(DOSREAL)" "$(FREEDOS)" $(DOS_BUILD)/freedos "$(FREEDOS_CONFIGS)" \
	  $(DOS_TEST_PROGRAMS)

# Times ZARN against the shells and interpreters people would pick instead,
# and ZARN.EXE under DOSBox against the host build (BENCH_DOS=0 leaves that
# out, and the DOS build with it).
BENCH_DOS ?= 1
bench: build
ifneq ($(BENCH_DOS),0)
	-@$(MAKE) dos && nasm -f bin tests/dos/CHILD.ASM -o $(DOS_BUILD)/CHILD.COM
endif
	BENCH_DOS=$(BENCH_DOS) bash bench/run.sh $(BUILD)/zarn $(DOS_BUILD)
