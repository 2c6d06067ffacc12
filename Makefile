# Everyday commands. `make run` starts the translator in examples/, `make test` runs every test.
# Each first installs the Debian packages that are missing (scripts/install-deps.sh).
.PHONY: all deps build run test asan-test clean format

all: build

deps:
	@scripts/install-deps.sh

build: deps
	@test -f build/build.ninja || cmake --preset default
	cmake --build --preset default

run: build
	cd examples && ../build/transbas

test: build
	ctest --preset default

asan-test: deps
	@test -f build-asan/build.ninja || cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan

format:
	clang-format -i $$(git ls-files '*.h' '*.cc')

clean:
	rm -rf build build-asan build-release build-fuzz build-cache
