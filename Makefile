# make test: install what is missing, build, run every test.
# make bench: install what is missing, build, run our serial port against the peer libraries
#             (BENCH_ARGS=--quick for a shorter run).
# make demo: install what is missing, build, run the station against the controller simulator.
# make lab: install what is missing, build, make the lab machine's image (kept in build/lab) and
#           run the station and its tools on real serial drivers in that QEMU machine.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: deps configure build test bench demo clean fuzz test-asan test-tsan sanitize soak lab \
        package package-test test-windows windows windows-smoke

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

lab: build
	@scripts/lab-image.sh $(BUILD)/lab
	@cd $(BUILD) && ctest -C Lab -R '^lab_tests$$' --output-on-failure

# make package: the Debian package build/talvo_<version>_amd64.deb.
# make package-test: installs it on this machine (root; an installed talvo is removed first),
#                    runs talvo --version, mvdb create and a short start against ctlsim, and
#                    removes it again.
package: build
	@cd $(BUILD) && cpack -G DEB >/dev/null && ls talvo_*_amd64.deb
package-test: package
	@scripts/package-test.sh $(BUILD)

# make test-windows: install what is missing (MinGW-w64, Wine, socat), build Qt for MinGW once
#                    (kept in ~/.cache/talvo), cross-build the core and its tests for Windows and
#                    run them under Wine.
test-windows:
	@scripts/install-deps.sh windows
	@scripts/test-windows.sh build-windows-core

# make windows: talvo.exe, mvdb.exe and comterm.exe with every DLL they need in
#               build-windows/talvo-<version>-windows-x64/, a zip of it and the installer
#               build-windows/talvo-<version>-x64.msi (Qt's Gui and Widgets for MinGW are built
#               once first, about an hour, and cached).
# make windows-smoke: tries the programs under Wine and Xvfb (the Linux build gives ctlsim),
#                     then installs, upgrades and removes the installer in a fresh Wine prefix.
windows:
	@scripts/install-deps.sh windows
	@scripts/windows-package.sh build-windows
windows-smoke: windows build
	@scripts/windows-smoke.sh build-windows $(BUILD)
	@scripts/windows-msi-smoke.sh build-windows

# make fuzz [FUZZ_TIME=60]: every fuzz target for FUZZ_TIME seconds (clang, ASan+UBSan).
FUZZ_TIME ?= 60
fuzz: deps
	@cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DTALVO_BUILD_FUZZ=ON \
	  -DTALVO_BUILD_TESTS=OFF -DTALVO_BUILD_BENCH=OFF >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target fuzzers
	@fuzz/run.sh build-fuzz $(FUZZ_TIME)

# make test-asan: the whole suite under AddressSanitizer and UndefinedBehaviorSanitizer.
# make test-tsan: the threaded serial and platform tests under ThreadSanitizer.
test-asan: deps
	@cmake -S . -B build-asan -G Ninja -DTALVO_SANITIZE=address,undefined -DTALVO_BUILD_BENCH=OFF >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@cd build-asan && ctest --output-on-failure -j $(JOBS)
test-tsan: deps
	@cmake -S . -B build-tsan -G Ninja -DTALVO_SANITIZE=thread -DTALVO_BUILD_BENCH=OFF >/dev/null
	@cmake --build build-tsan -j $(JOBS) --target serial_thread_tests serial_port_tests platform_tests
	@cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -R '^(serial_(thread|port)|platform)_tests$$'
sanitize: test-asan test-tsan

# make soak [SOAK_MINUTES=60] [SOAK_LOAD=1]: an hour of polling and positioning against ctlsim
# beside SOAK_LOAD busy processes per core.
SOAK_MINUTES ?= 60
SOAK_LOAD ?= 1
soak: build
	@cd $(BUILD) && SOAK_MINUTES=$(SOAK_MINUTES) SOAK_LOAD=$(SOAK_LOAD) QT_QPA_PLATFORM=offscreen \
	  tests/e2e/station_soak

clean:
	rm -rf $(BUILD) build-fuzz build-asan build-tsan build-windows-core build-windows
