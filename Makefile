# Two commands do everything: `make run` and `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS  = fuzz_argscan fuzz_envblock fuzz_lexer fuzz_script fuzz_variable
# make install PREFIX=/opt/z DESTDIR=/tmp/stage puts the programs, the man
# pages and the manual under /tmp/stage/opt/z (bin, share/man, share/doc/zarn).
PREFIX     ?= /usr/local
DESTDIR    ?=

DOS_BUILD  ?= build-dos

.PHONY: all build run test dos test-dos test-sanitize sanitize-build install fuzz fuzz-smoke fuzz-build bench clean

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/zarn

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

sanitize-build:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DZARN_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)

test-sanitize: sanitize-build
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# libFuzzer targets (clang): the kept inputs first, then every target for
# FUZZ_SECONDS seconds; `fuzz-smoke` is the short run of the CI (60 s each).
fuzz-build:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=Debug -DZARN_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(FUZZ_TARGETS)

fuzz: fuzz-build
	cd $(FUZZ_BUILD) && ctest --output-on-failure -R '^fuzz\.'
	bash tests/fuzz/run_fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

fuzz-smoke: fuzz-build
	cd $(FUZZ_BUILD) && ctest --output-on-failure -R '^fuzz\.'
	bash tests/fuzz/run_fuzz.sh $(FUZZ_BUILD) 60

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(DOS_BUILD)

# ZARN.EXE, the DOS program (docs/dos.md): platform/dos/dos.mk.
dos:
	$(MAKE) -f platform/dos/dos.mk BUILD=$(DOS_BUILD) -j $(JOBS)

# The script tests, the examples and the DOS sessions through ZARN.EXE in
# one headless DOSBox session (tests/dos/run_dos_tests.sh).
test-dos: dos
	nasm -f bin tests/dos/CHILD.ASM -o $(DOS_BUILD)/CHILD.COM
	bash tests/dos/run_dos_tests.sh $(DOS_BUILD)/ZARN.EXE $(DOS_BUILD)/CHILD.COM

# Times ZARN against the shells and interpreters people would pick instead.
bench: build
	bash bench/run.sh $(BUILD)/zarn
