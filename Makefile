# make test: install what is missing, build, run every test.
# make bench: install what is missing, build, run our serial port against the peer libraries
#             (BENCH_ARGS=--quick for a shorter run).
# make demo: install what is missing, build, run the station against the controller simulator.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: deps configure build test bench demo clean

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: configure
	@cmake --build $(BUILD) -j $(JOBS) --target peers_bench
	@$(BUILD)/bench/peers/peers_bench $(BENCH_ARGS)

demo: build
	@scripts/demo.sh

clean:
	rm -rf $(BUILD)
