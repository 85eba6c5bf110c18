#!/bin/sh
# Proves that the README's set-up works on a fresh Debian 12: makes a minimal root with
# debootstrap, copies this source tree into it (as committed) and runs `sh setup.sh test`
# there, then checks that `sh setup.sh run` starts the program. Slow (a whole install
# and build); run by hand as root, not part of the test suite:
#   sh tools/fresh-debian.sh [ROOT]       (ROOT: an empty folder; default a new temp one)
set -eu
source_tree=$(cd "$(dirname "$0")/.." && pwd)
root=${1:-$(mktemp -d /var/tmp/kelvora-fresh.XXXXXX)}
log() { echo "fresh-debian: $*"; }

# The host's own Debian mirror, so the root reaches what the host reaches.
mirror=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n1)
[ -n "$mirror" ] || mirror=$(awk '$1 == "deb" { print $2; exit }' /etc/apt/sources.list)
command -v debootstrap >/dev/null || { apt-get update -q && apt-get install -y -q debootstrap; }

mounted=""
cleanup() {
    for m in $mounted; do umount -l "$root/$m" 2>/dev/null || true; done
}
trap cleanup EXIT INT TERM

log "debootstrap into $root from $mirror"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.debootstrap.log" 2>&1 ||
    { tail -n 30 "$root.debootstrap.log"; exit 1; }

# What the network here needs: the host's apt sources and its certificate authorities
# (a fresh system elsewhere has its own).
rm -f "$root/etc/apt/sources.list"
cp -a /etc/apt/sources.list.d/. "$root/etc/apt/sources.list.d/"
[ -f /etc/apt/sources.list ] && cp /etc/apt/sources.list "$root/etc/apt/" || true
for f in /etc/apt/apt.conf.d/*; do cp "$f" "$root/etc/apt/apt.conf.d/"; done
mkdir -p "$root/usr/local/share/ca-certificates"
cp /etc/ssl/certs/ca-certificates.crt "$root/usr/local/share/ca-certificates/host.crt"
cp /etc/resolv.conf "$root/etc/resolv.conf"

for m in proc sys dev dev/pts dev/shm; do
    mkdir -p "$root/$m"
    mount --bind "/$m" "$root/$m"
    mounted="$m $mounted"
done

mkdir -p "$root/src/kelvora"
git -C "$source_tree" archive HEAD | tar -x -C "$root/src/kelvora"
if chroot "$root" sh -c 'command -v make' >/dev/null; then
    log "FAILED: make is already in the fresh root"; exit 1
fi

in_root() {
    chroot "$root" env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        HOME=/root LANG=C.UTF-8 CI="${CI:-}" \
        NODE_EXTRA_CA_CERTS=/usr/local/share/ca-certificates/host.crt "$@"
}

log "sh setup.sh test"
in_root sh -c 'cd /src/kelvora && sh setup.sh test' || { log "FAILED: setup.sh test"; exit 1; }

# `run` keeps the program open: it has started when it is still running after a while.
log "sh setup.sh run (under Xvfb)"
status=0
in_root sh -c 'cd /src/kelvora && timeout 30 xvfb-run -a sh setup.sh run' || status=$?
if [ "$status" != 124 ]; then
    log "FAILED: setup.sh run ended with $status instead of running"; exit 1
fi
log "PASSED in $root"
