# Quorvel: `make run` opens the app, `make test` runs every suite.
SHELL := /bin/bash
.DEFAULT_GOAL := run

BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null | awk '{print ($$1 > 4 ? 4 : $$1)}')
export NEXT_TELEMETRY_DISABLED := 1

WEB_SOURCES := $(shell find web/app web/components web/lib web/public -type f 2>/dev/null) \
	web/package-lock.json web/next.config.mjs web/tailwind.config.ts
WEB_EXPORT := web/out/index.html

.PHONY: deps web native run test test-web test-service test-native test-e2e install clean bench-kanban

deps:
	@bash scripts/install-deps.sh

$(WEB_EXPORT): $(WEB_SOURCES)
	@echo "web: building the static export"
	@cd web && npx next build >/tmp/quorvel-next-build.log 2>&1 || { cat /tmp/quorvel-next-build.log; exit 1; }
	@touch $@

web: deps $(WEB_EXPORT)

$(BUILD_DIR)/build.ninja: CMakeLists.txt
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

native: deps web $(BUILD_DIR)/build.ninja
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: native
	@bash scripts/run.sh $(BUILD_DIR)

# The program, its desktop entry and icon under PREFIX, registered as the handler of quorvel:// addresses.
PREFIX ?= $(HOME)/.local
install: native
	@bash scripts/install.sh $(BUILD_DIR) $(PREFIX)

# Every suite runs even when an earlier one fails; the exit status says whether all passed.
test: native
	@failed=(); \
	$(MAKE) --no-print-directory test-web || failed+=(vitest); \
	$(MAKE) --no-print-directory test-service || failed+=(dev-service); \
	$(MAKE) --no-print-directory test-native || failed+=(ctest); \
	$(MAKE) --no-print-directory test-e2e || failed+=(browser); \
	if (( $${#failed[@]} )); then echo "FAILED suites: $${failed[*]}"; exit 1; fi; \
	echo "All suites passed."

test-web:
	@echo "== vitest =="
	@cd web && TZ=UTC npx vitest run --reporter=dot
	@cd web && TZ=America/Los_Angeles npx vitest run --reporter=dot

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

# The kanban board against a plain render of the same cards at 200, 2,000 and 10,000 tasks (not part of `make test`).
bench-kanban: deps
	@bash scripts/bench-kanban.sh
