# make test: install what is missing, build, run every test.
# make demo: install what is missing, build, run the station against the controller simulator.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: deps configure build test demo clean

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

demo: build
	@scripts/demo.sh

clean:
	rm -rf $(BUILD)
