# Quorvel: `make run` opens the app, `make test` runs every suite.
SHELL := /bin/bash
.DEFAULT_GOAL := run

BUILD_DIR ?= build
# Logs of the web build and of the dev-services this checkout starts (one per port).
export QUORVEL_LOG_DIR := $(abspath $(BUILD_DIR))/logs
JOBS ?= $(shell nproc 2>/dev/null | awk '{print ($$1 > 4 ? 4 : $$1)}')
export NEXT_TELEMETRY_DISABLED := 1

WEB_SOURCES := $(shell find web/app web/components web/lib web/public -type f 2>/dev/null) \
	web/package-lock.json web/next.config.mjs web/tailwind.config.ts
WEB_EXPORT := web/out/index.html

.PHONY: deps web native app run reset-demo test test-web test-service test-native test-e2e install clean bench-ui

deps:
	@echo "== installing what is missing (Debian packages, npm packages)"
	@bash scripts/install-deps.sh

$(WEB_EXPORT): $(WEB_SOURCES) | deps
	@mkdir -p $(QUORVEL_LOG_DIR)
	@echo "== building the web export (next build; log: $(QUORVEL_LOG_DIR)/next-build.log)"
	@set -o pipefail; cd web && npx next build 2>&1 | tee $(QUORVEL_LOG_DIR)/next-build.log
	@touch $@

web: deps $(WEB_EXPORT)

$(BUILD_DIR)/build.ninja: CMakeLists.txt | deps
	@echo "== configuring the native build in $(BUILD_DIR)"
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

# Everything, the test programs included.
native: deps web $(BUILD_DIR)/build.ninja
	@echo "== building the shell and its tests"
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# Only what the app needs: the web export and the program.
app: deps web $(BUILD_DIR)/build.ninja
	@echo "== building the shell ($(BUILD_DIR)/native/quorvel)"
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target quorvel

# The display is checked before anything is built: without one there is nothing to open.
run:
	@bash scripts/run.sh --check-display
	@$(MAKE) --no-print-directory app
	@bash scripts/run.sh $(BUILD_DIR)

# The dev-service's data file back to the demo account (the dev-service must not be running).
reset-demo: deps
	@cd dev-service && node --import tsx src/main.ts --reset-demo

# The program, its desktop entry and icon under PREFIX, registered as the handler of quorvel:// addresses.
PREFIX ?= $(HOME)/.local
install: native
	@bash scripts/install.sh $(BUILD_DIR) $(PREFIX)

# Every suite runs even when an earlier one fails; the exit status says whether all passed.
# Each suite's time is printed at the end.
test: native
	@failed=(); times=(); \
	for suite in web:vitest service:dev-service native:ctest e2e:browser; do \
	  start=$$(date +%s); \
	  $(MAKE) --no-print-directory test-$${suite%%:*} || failed+=($${suite#*:}); \
	  took=$$(( $$(date +%s) - start )); times+=("$${suite#*:} $$((took / 60)) min $$((took % 60)) s"); \
	done; \
	echo "== suite times: $$(IFS=,; echo "$${times[*]}" | sed 's/,/, /g')"; \
	if (( $${#failed[@]} )); then echo "FAILED suites: $${failed[*]}"; exit 1; fi; \
	echo "All suites passed."

test-web:
	@echo "== vitest =="
	@bash scripts/vitest-zones.sh

test-service:
	@echo "== dev-service =="
	@cd dev-service && npm test --silent

test-native:
	@echo "== ctest =="
	@bash scripts/test-env.sh ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

test-e2e:
	@echo "== browser =="
	@bash scripts/e2e.sh

# Every fuzz target under libFuzzer with the sanitizers, FUZZ_SECONDS each.
FUZZ_SECONDS ?= 60
.PHONY: fuzz
fuzz: deps
	@bash native/auth/fuzz/run.sh $(BUILD_DIR)/fuzz -max_total_time=$(FUZZ_SECONDS)
	@bash native/updater/fuzz/run.sh $(BUILD_DIR)/fuzz -max_total_time=$(FUZZ_SECONDS)
	@bash config/fuzz/run.sh $(BUILD_DIR)/fuzz -max_total_time=$(FUZZ_SECONDS)
	@bash platform/fuzz/run.sh $(BUILD_DIR)/fuzz -max_total_time=$(FUZZ_SECONDS)

# The update package of the built program, to sign and publish (see the README).
.PHONY: package
package: native
	@bash scripts/package.sh $(BUILD_DIR)/native/quorvel $(BUILD_DIR)/quorvel-linux-$(shell uname -m).tar.gz

# Start-up time and memory of the shell beside a minimal one-window WebKitGTK program (not part of `make test`).
.PHONY: bench-startup
bench-startup: native
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target quorvel_startup_bench quorvel_minimal_webview
	@bash scripts/test-env.sh bash scripts/bench-startup.sh $(BUILD_DIR) 5

# The embedded asset table's cost: lookup and decompression against plain libbrotli, per-kind totals (not part of `make test`).
.PHONY: bench
bench: native
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target quorvel_asset_bench
	@$(BUILD_DIR)/config/quorvel_asset_bench

clean:
	rm -rf $(BUILD_DIR) web/out web/.next

# The list pages at 200, 2,000 and 10,000 tasks in Chromium, against their goals (not part of `make test`).
bench-ui: deps web
	@bash scripts/bench-ui.sh
