# Set-up and everyday commands. `make run` builds and starts the program in the
# current directory; `make test` builds and runs every test, also under ASan+UBSan.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# The build tools' own "Entering directory" lines only hide the tests' output.
MAKEFLAGS += --no-print-directory

.PHONY: all run build build-program build-asan build-bench build-fuzz test test-plain test-asan bench stress grabacion fuzz mapa-ejemplo clean

all: build

# The program and every test (GoogleTest and GoogleMock are needed).
build:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVARN_TESTS=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build build -j $(JOBS)

# The program alone: a compiler and CMake are all it needs.
build-program:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVARN_TESTS=OFF $(CMAKE_FLAGS) >/dev/null
	cmake --build build -j $(JOBS) --target tovarn

run: build-program
	./build/tovarn

build-asan:
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTOVARN_SANITIZE=ON -DTOVARN_TESTS=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build build-asan -j $(JOBS)

test-asan: build-asan
	cd build-asan && ctest -j $(JOBS) --output-on-failure

test-plain: build
	cd build && ctest -j $(JOBS) --output-on-failure

# The sanitizer run comes first so that the plain run's summary is the last output.
test: test-asan test-plain

# Benchmarks: Google Benchmark cases and the whole-process timings beside reference tools.
build-bench:
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTOVARN_TESTS=OFF -DTOVARN_BENCH=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build build-bench -j $(JOBS)

bench: build-bench
	@for s in bench/*.sh; do [ -f "$$s" ] && bash "$$s" build-bench/tovarn || exit 1; done
	@[ ! -x build-bench/bench/tovarn_bench ] || build-bench/bench/tovarn_bench

# Random-operation stress: the e2e stress test with many more sessions per kind of disk
# (TOVARN_ESTRES_SESIONES, TOVARN_ESTRES_PASOS, TOVARN_ESTRES_SEMILLA may be set), then
# the stopped sessions with many more stops per kind and size of disk (TOVARN_PARADAS,
# TOVARN_PARADAS_PASOS, TOVARN_PARADAS_SEMILLA; TOVARN_PARADAS_MEDIR=1 adds the measure
# of what the verifier says of the stopped images before they are brought back).
STRESS_SESIONES ?= 200
STRESS_PARADAS ?= 100
stress: build
	TOVARN_ESTRES_SESIONES=$${TOVARN_ESTRES_SESIONES:-$(STRESS_SESIONES)} \
	  ./build/tests/tovarn_e2e --gtest_filter='Clases/Estres.*'
	TOVARN_PARADAS=$${TOVARN_PARADAS:-$(STRESS_PARADAS)} \
	  ./build/tests/tovarn_e2e --gtest_filter='Casos/Paradas.*'

# A recording of what the program does on some 600 sessions (tests/grabacion/README.md):
# `make grabacion GRABACION=DIR` records this build into DIR; with DESDE=EARLIER it
# replays the sessions of an earlier recording and compares the two, failing unless
# every file of every session is identical.
GRABACION ?= build/grabacion
grabacion: build
	bash tests/grabacion/grabar.sh $(if $(DESDE),--desde $(DESDE)) build/tovarn $(GRABACION)
	$(if $(DESDE),bash tests/grabacion/grabar.sh --comparar $(DESDE) $(GRABACION))

# Fuzzing: the libFuzzer targets of fuzz/, built with clang into build-fuzz/, each run for
# FUZZ_SECONDS seconds from its seed corpus fuzz/corpus/TARGET/ (seeds written by hand,
# generated ones in subfolders). What a run adds to the corpus stays in
# build-fuzz/corpus/TARGET/; a crash, hang or broken rule stops it and leaves its input
# in build-fuzz/hallazgos/TARGET/. FUZZ_FLAGS=-fork=N runs N processes per target (a
# forked run's log has no closing stat:: lines: its last progress line is shown). The
# targets work in a temporary directory of their own, so every path handed to them is
# absolute.
FUZZ_SECONDS ?= 100
FUZZ_FLAGS ?=
FUZZ_TARGETS = entrada_fuzz imagen_fuzz
FUZZ_OPCIONES_entrada_fuzz = -max_len=4097 -dict=$(CURDIR)/fuzz/entrada.dict
FUZZ_OPCIONES_imagen_fuzz = -max_len=337

build-fuzz:
	cmake -S fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ $(CMAKE_FLAGS) >/dev/null
	cmake --build build-fuzz -j $(JOBS)

# One target's run: $(1) is its name.
define correr_fuzz
	@mkdir -p build-fuzz/corpus/$(1) build-fuzz/hallazgos/$(1)
	@echo "== $(1): $(FUZZ_SECONDS) s"
	@$(CURDIR)/build-fuzz/$(1) -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=1024 \
	  -malloc_limit_mb=16 -print_final_stats=1 $(FUZZ_OPCIONES_$(1)) $(FUZZ_FLAGS) \
	  -artifact_prefix=$(CURDIR)/build-fuzz/hallazgos/$(1)/ \
	  $(CURDIR)/build-fuzz/corpus/$(1) $(CURDIR)/fuzz/corpus/$(1) 2>build-fuzz/$(1).log \
	  || { tail -n 60 build-fuzz/$(1).log; exit 1; }
	@grep -E '^stat::(number_of_executed_units|average_exec_per_sec)' build-fuzz/$(1).log \
	  || grep -E '^#[0-9]+: ' build-fuzz/$(1).log | tail -n 1

endef

fuzz: build-fuzz
	$(foreach t,$(FUZZ_TARGETS),$(call correr_fuzz,$(t)))

# The README's picture of a disk: a 4 MB disk made by a scripted session, its page from
# `tovarn --mapa`, and a screenshot of it in headless Chromium (doc/mapa_ejemplo.sh).
mapa-ejemplo: build-program
	bash doc/mapa_ejemplo.sh build/tovarn doc/mapa_ejemplo.png

clean:
	rm -rf build build-asan build-bench build-fuzz
