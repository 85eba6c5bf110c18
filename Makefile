# Kelvora on Debian 12, as root: `make run` or `make test` sets up all that is missing.
BUILD ?= build
PACKAGES = cmake ninja-build g++ qt6-base-dev qt6-webengine-dev libqt6sql6-sqlite libsqlite3-dev \
           qt6-image-formats-plugins libgl-dev fonts-noto-cjk fonts-dejavu-core xvfb xauth bodr \
           openbox xdotool x11-utils x11-xserver-utils qt6-translations-l10n libxdamage-dev libxtst-dev libxcb1-dev \
           postgresql libqt6sql6-psql libpq-dev pkgconf \
           qt6-svg-dev qt6-charts-dev dpkg-dev file lintian desktop-file-utils appstream \
           unicode-data bzip2 poppler-utils xclip zlib1g-dev

.PHONY: all deps build run test bench install package clean

all: build

deps:
	@missing=$$(for p in $(PACKAGES); do \
	    dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	    echo "Installing:" $$missing; \
	    apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $$missing; \
	fi
	@command -v npm >/dev/null || { apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q nodejs npm; }

build: deps
	cmake -S . -B $(BUILD) -G Ninja
	cmake --build $(BUILD) -j2

run: build
	@if [ -z "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	    echo "Kelvora needs a display: start it in a desktop session, or without one as 'xvfb-run -a make run'."; \
	    exit 1; \
	fi
# As root, the web engine of the experiment windows runs only without its sandbox.
	cd $(BUILD)/kelvora && if [ "$$(id -u)" = 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi; ./kelvora

test: build
	cd $(BUILD) && ctest --output-on-failure -j2

# The benchmarks: Kelvora beside a floor program on a desktop of their own, over the shipped
# database and over a generated one of BIG compounds and a tenth as many substances (made
# once, beside a copy of the program), then the in-process benchmarks, each built from
# bench/bench_*.cpp. Not part of `make test`. `make bench BIG=3000000` runs three million.
BIG = 1000000
BIGDIR = $(BUILD)/bench/big-$(BIG)
BENCHES = $(basename $(notdir $(wildcard bench/bench_*.cpp)))
bench: build
	@if [ ! $(BIGDIR)/element.mdb -nt $(BUILD)/kelvora/element.mdb ]; then \
	    echo "Generating a database of $(BIG) compounds and $$(($(BIG) / 10)) substances..."; \
	    mkdir -p $(BIGDIR) && $(BUILD)/bench/mkbigdb $(BUILD)/kelvora/element.mdb $(BIGDIR)/element.mdb \
	        $(BIG) $$(($(BIG) / 10)); \
	fi
	cp $(BUILD)/kelvora/kelvora $(BIGDIR)/
	for f in flash pic labs player kelvora-web kelvora_web.so; do ln -sfn $(abspath $(BUILD))/kelvora/$$f $(BIGDIR)/$$f; done
	$(BUILD)/bench/xbench $(BUILD)/kelvora/kelvora $(BIGDIR)/kelvora $(BUILD)/bench/floor \
	    $(BUILD)/kelvora/element.mdb $(BIGDIR)/element.mdb
	cd $(BUILD)/bench && if [ "$$(id -u)" = 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi; \
	    for b in $(BENCHES); do BENCH_BIG_DB=$(abspath $(BIGDIR))/element.mdb QT_QPA_PLATFORM=offscreen ./$$b || exit 1; done

install: build
	cmake --install $(BUILD) --prefix $(or $(PREFIX),/opt/kelvora)

# build/kelvora_<version>_<arch>.deb: the program folder under /opt/kelvora, with a menu entry.
package: build
	cmake --build $(BUILD) --target package

clean:
	rm -rf $(BUILD)
