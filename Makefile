# Set-up and everyday commands. `make run` builds and starts the program in the
# current directory; `make test` builds and runs every test, also under ASan+UBSan.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all run build build-asan build-bench test test-plain test-asan bench stress fuzz clean

all: build

build:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	cmake --build build -j $(JOBS)

run: build
	./build/tovarn

build-asan:
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTOVARN_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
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
# (TOVARN_ESTRES_SESIONES, TOVARN_ESTRES_PASOS, TOVARN_ESTRES_SEMILLA may be set).
STRESS_SESIONES ?= 200
stress: build
	TOVARN_ESTRES_SESIONES=$${TOVARN_ESTRES_SESIONES:-$(STRESS_SESIONES)} \
	  ./build/tests/tovarn_e2e --gtest_filter='Clases/Estres.*'

clean:
	rm -rf build build-asan build-bench build-fuzz
