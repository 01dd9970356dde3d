#!/usr/bin/env bash
# A first try without an FTP account: serves a small sample site from 127.0.0.1 (FTP with
# pyftpdlib, and HTTP so that the copied addresses open), then starts Kestrane on a temporary
# data folder holding a ready profile "Démo". Everything stops when Kestrane closes.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRANE_BUILD_TESTS=OFF >/dev/null
cmake --build "$build"

source scripts/lib/demo-servers.sh
begin_demo demo
start_demo_servers "$demo"

echo "Site de démonstration : ftp://127.0.0.1:$ftp_port (demo/demo), http://localhost:$http_port"
KESTRANE_HOME="$demo/home" "$build/src/app/kestrane" "$@"
