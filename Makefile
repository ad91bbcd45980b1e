# Front end over CMake. Three build trees:
#   build/host       native g++, portable parts, fast tests, benchmarks
#   build/host-asan  the same with AddressSanitizer and UndefinedBehaviorSanitizer
#   build/win32      32-bit Windows exes (mingw-w64), tests run under Wine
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
OPTS_win32 := -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/i686-w64-mingw32.cmake \
	-DCHAT_HOST_TOOLS=$(CURDIR)/build/host/bin \
	-DCHAT_CLIENT_EXE=$(if $(CHAT_CLIENT_EXE),$(abspath $(CHAT_CLIENT_EXE)))

.PHONY: all deps build test run screenshots gallery bench fuzz clean $(addprefix build-,$(TREES))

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

$(addprefix build-,$(TREES)): build-%:
	@mkdir -p build
	@echo "==== building build/$*"
	@$(CMAKE) -S . -B build/$* $(COMMON) $(OPTS_$*) >build/$*.configure.log 2>&1 || \
		{ cat build/$*.configure.log; exit 1; }
	@$(CMAKE) --build build/$*

test: deps
	@$(MAKE) --no-print-directory build
	@scripts/run-tests.sh

# With a display, setup.exe runs there; without one, scripts/run-setup.sh gives it a
# private display, types a demo nickname and reports what was installed.
run: deps
	@$(MAKE) --no-print-directory build
	@scripts/run-setup.sh

# PNGs of the dialog and of the success message in each language, into docs/.
screenshots: deps
	@$(MAKE) --no-print-directory build
	@scripts/with-display.sh --prefix=$(CURDIR)/build/win32/wineprefix \
		scripts/setup-screenshots.sh build/win32/wineprefix build/win32/bin docs

# The win layer's gallery: on the display if DISPLAY is set, else on a private one,
# where it leaves two screenshots in build/gallery.
gallery: deps
	@$(MAKE) --no-print-directory build-win32
	@scripts/gallery.sh build/win32/wineprefix build/win32/bin build/gallery

bench: deps
	@$(MAKE) --no-print-directory build
	@if [ -x build/host/bin/codec_bench ]; then \
		build/host/bin/codec_bench; \
	else \
		echo "codec_bench is not built yet: the benchmarks are still to come"; \
	fi

# Fuzzing with clang's libFuzzer: each target runs for FUZZ_SECONDS, its corpus kept in
# build/fuzz between runs.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := unpack_fuzz roundtrip_fuzz
fuzz: deps
	@mkdir -p build/fuzz
	@for t in $(FUZZ_TARGETS); do \
		echo "==== $$t"; \
		clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -Icodec \
			codec/*.cpp fuzz/$$t.cpp -o build/fuzz/$$t || exit 1; \
		mkdir -p build/fuzz/$$t.corpus; \
		build/fuzz/$$t -max_total_time=$(FUZZ_SECONDS) build/fuzz/$$t.corpus \
			>build/fuzz/$$t.log 2>&1 || { tail -40 build/fuzz/$$t.log; exit 1; }; \
		grep -E '^Done' build/fuzz/$$t.log; \
	done

clean:
	rm -rf build
