# Everyday commands. `make run` starts the translator in examples/, `make test` runs every test.
.PHONY: all build run test asan-test clean format

all: build

build:
	@test -f build/build.ninja || cmake --preset default
	cmake --build --preset default

run: build
	cd examples && ../build/transbas

test: build
	ctest --preset default

asan-test:
	@test -f build-asan/build.ninja || cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan

format:
	clang-format -i $$(git ls-files '*.h' '*.cc')

clean:
	rm -rf build build-asan build-release build-fuzz
