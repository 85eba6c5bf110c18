#!/bin/sh
# Sets up a fresh Debian 12 and runs a target of the Makefile, as root:
#   sh setup.sh run     sh setup.sh test     sh setup.sh package
# A fresh system lacks make itself; the Makefile installs everything else it needs.
set -e
cd "$(dirname "$0")"
if ! command -v make >/dev/null 2>&1; then
    apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends make
fi
exec make "$@"
