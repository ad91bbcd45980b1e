# Front end over CMake. Three build trees, and a fourth for fuzzing:
#   build/host       native g++, portable parts, fast tests, benchmarks
#   build/host-asan  the same with AddressSanitizer and UndefinedBehaviorSanitizer
#   build/win32      32-bit Windows exes (mingw-w64), tests run under Wine
#   build/fuzz       clang, the libFuzzer targets of fuzz/ over the portable parts
# `make test`, `make run`, `make screenshots`, `make bench` and `make fuzz` first install
# whatever is missing (scripts/deps.sh).

CMAKE ?= cmake
# Where the chat client that the setup program carries comes from (optional).
CHAT_CLIENT_EXE ?=

# The host trees' compiler, named rather than whichever `cc`/`c++` is active (on a
# machine without g++ that would be clang, whose sanitizer runtime may be missing).
HOST_CC ?= gcc
HOST_CXX ?= g++

TREES := host host-asan win32
COMMON := -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWARNINGS_AS_ERRORS=ON
HOST_COMPILER := -DCMAKE_C_COMPILER=$(HOST_CC) -DCMAKE_CXX_COMPILER=$(HOST_CXX)
OPTS_host := $(HOST_COMPILER)
OPTS_host-asan := $(HOST_COMPILER) -DCHAT_SANITIZE=ON
# Every path is quoted for the shell, since this folder's name and the client's may hold
# spaces. CHAT_CLIENT_EXE is passed as given (make's abspath would split it at spaces):
# CMake makes a relative one absolute from the folder it runs in, this one, as it does
# for any value given without a type to a FILEPATH cache entry.
OPTS_win32 := "-DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/i686-w64-mingw32.cmake" \
	"-DCHAT_HOST_TOOLS=$(CURDIR)/build/host/bin" \
	"-DCHAT_CLIENT_EXE=$(CHAT_CLIENT_EXE)"

# Signing for `make dist` (see scripts/dist.sh): the certificate (PEM, or a chain
# starting with it) and its key (PEM), or instead both in one PKCS#12 file; the file
# holding the key's password (for a PKCS#12 file or an encrypted key); what the
# signatures are verified against (by default the certificate itself).
SIGN_CERT ?=
SIGN_KEY ?=
SIGN_PKCS12 ?=
SIGN_PASS_FILE ?=
SIGN_CA ?=

.PHONY: all deps build test run screenshots gallery bench fuzz build-fuzz dist clean \
	$(addprefix build-,$(TREES))

all: build

deps:
	@scripts/deps.sh

# The three trees build side by side (the sanitizer one is the slowest); -O keeps each
# tree's output together. Configuring again each time is cheap (the cache is kept) and
# picks up a changed CHAT_CLIENT_EXE.
build:
	@$(MAKE) --no-print-directory -j3 -O $(addprefix build-,$(TREES))

# The Windows build packs the client with the host tree's tools.
build-win32: build-host

configure = @mkdir -p build && \
	$(CMAKE) -S . -B build/$(1) $(COMMON) $(OPTS_$(1)) >build/$(1).configure.log 2>&1 || \
		{ cat build/$(1).configure.log; exit 1; }

$(addprefix build-,$(TREES)): build-%:
	@echo "==== building build/$*"
	$(call configure,$*)
	@$(CMAKE) --build build/$*

# The release in dist/: setup.exe carrying CHAT_CLIENT_EXE (the sample client by
# default), setup-stub.exe carrying none, and SHA256SUMS. With any SIGN_ variable both
# are signed and verified, setup.exe packed from the signed stub (hence the pack tool
# and the client). Only the pack tool and the two programs are built. Empty options
# are options not given.
dist: deps
	@echo "==== building dist/"
	$(call configure,host)
	@$(CMAKE) --build build/host --target pack
	$(call configure,win32)
	@$(CMAKE) --build build/win32 --target setup
	@scripts/dist.sh --pack=build/host/bin/pack \
		"--client=$(or $(CHAT_CLIENT_EXE),build/win32/bin/sample_client.exe)" \
		"--cert=$(SIGN_CERT)" "--key=$(SIGN_KEY)" "--pkcs12=$(SIGN_PKCS12)" \
		"--pass-file=$(SIGN_PASS_FILE)" "--ca=$(SIGN_CA)" build/win32/bin dist

# The fuzz tree builds beside the three others; its tests are the fuzz targets' short runs.
test: deps
	@$(MAKE) --no-print-directory -j4 -O $(addprefix build-,$(TREES)) build-fuzz
	@scripts/run-tests.sh

# With a display, setup.exe runs there; without one, scripts/run-setup.sh gives it a
# private display, types a demo nickname and reports what was installed.
run: deps
	@$(MAKE) --no-print-directory build
	@scripts/run-setup.sh

# PNGs of the dialog and of the success message in each language, into docs/, and of the
# dialog on a display of 1280 x 960 at 144 DPI (150 %), in the prefix of the tests at
# other densities.
screenshots: deps
	@$(MAKE) --no-print-directory build
	@scripts/with-display.sh "--prefix=$(CURDIR)/build/win32/wineprefix" \
		scripts/setup-screenshots.sh build/win32/wineprefix build/win32/bin docs
	@WINE_RUN_DPI=144 scripts/with-display.sh "--prefix=$(CURDIR)/build/win32/wineprefix-dpi" \
		--screen=1280x960 scripts/setup-screenshot-dpi.sh build/win32/wineprefix-dpi \
		build/win32/bin docs/setup-144dpi.png

# The win layer's gallery: on the display if DISPLAY is set, else on a private one,
# where it leaves two screenshots in build/gallery.
gallery: deps
	@$(MAKE) --no-print-directory build-win32
	@scripts/gallery.sh build/win32/wineprefix build/win32/bin build/gallery

# The benchmarks: the host build on a corpus of the machine's executables and one of
# other kinds of data (shared libraries, C headers, text), then the Windows build under
# Wine on the same corpora (saved by the host run), then under Wine against the peer
# installer: the setup program's size and start-up, and its unattended installation and
# uninstallation. Those two run in a prefix made afresh for each `make bench`
# (build/bench/wineprefix, nothing left from earlier runs), each on a display of its
# own; their files are kept in build/bench. RUNS (default 9) starts of each program for
# the start-up, ROUNDS (default 5) installations of each client and LARGEST_ROUNDS
# (default 3) of the largest: `make bench RUNS=15 ROUNDS=9`.
bench: deps
	@$(MAKE) --no-print-directory build
	@build/host/bin/codec_bench --save-corpus build/bench-corpus.bin \
		--save-other-corpus build/bench-other-corpus.bin
	@scripts/wine-run.sh --prefix=build/win32/wineprefix build/win32/bin/codec_bench.exe \
		--corpus build/bench-corpus.bin --other-corpus build/bench-other-corpus.bin
	@rm -rf build/bench/wineprefix
	@scripts/with-display.sh "--prefix=$(CURDIR)/build/bench/wineprefix" \
		bench/startup.sh build/bench/wineprefix build/win32/bin build/bench
	@scripts/with-display.sh "--prefix=$(CURDIR)/build/bench/wineprefix" \
		bench/install.sh build/bench/wineprefix build/win32/bin build/host/bin build/bench

# Fuzzing with clang's libFuzzer: every fuzz/NAME_fuzz.cpp is a target, built by CMake in
# build/fuzz, and each runs for FUZZ_SECONDS from its seeds (fuzz/seeds/TARGET) and what
# earlier runs found (build/fuzz/corpus/TARGET, kept between runs). `make test` runs each
# for a few seconds from its seeds alone (fuzz/run-target.sh).
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := $(basename $(notdir $(wildcard fuzz/*_fuzz.cpp)))
build-fuzz:
	@mkdir -p build
	@echo "==== building build/fuzz"
	@$(CMAKE) -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCHAT_FUZZ=ON \
		>build/fuzz.configure.log 2>&1 || { cat build/fuzz.configure.log; exit 1; }
	@$(CMAKE) --build build/fuzz --target $(FUZZ_TARGETS)

fuzz: deps
	@$(MAKE) --no-print-directory build-fuzz
	@for t in $(FUZZ_TARGETS); do \
		echo "==== $$t"; \
		mkdir -p build/fuzz/corpus/$$t; \
		build/fuzz/bin/$$t -max_total_time=$(FUZZ_SECONDS) build/fuzz/corpus/$$t fuzz/seeds/$$t \
			>build/fuzz/$$t.log 2>&1 || { tail -40 build/fuzz/$$t.log; exit 1; }; \
		grep -E '^Done' build/fuzz/$$t.log; \
	done

clean:
	rm -rf build dist
