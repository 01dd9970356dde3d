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

demo=$(mktemp -d /tmp/kestrane-demo-XXXXXX)
site="$demo/site"
mkdir -p "$site/images" "$site/css" "$demo/home"
cat > "$site/index.html" <<'HTML'
<!DOCTYPE html>
<html lang="fr"><head><meta charset="utf-8"><title>Site de démonstration</title>
<link rel="stylesheet" href="css/style.css"></head>
<body><h1>Site de démonstration</h1><p>Les fichiers envoyés avec Kestrane arrivent ici.</p></body></html>
HTML
echo 'body { font-family: sans-serif; margin: 2em; }' > "$site/css/style.css"
printf 'Bienvenue sur le site de démonstration.\n' > "$site/lisez-moi.txt"

pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$demo"
}
trap cleanup EXIT

# Waits for a line matching $2 in file $1 and prints its last field.
wait_for_port() {
    for _ in $(seq 1 100); do
        if line=$(grep -m1 -E "$2" "$1" 2>/dev/null); then
            echo "$line" | grep -oE '[0-9]+' | tail -n1
            return 0
        fi
        sleep 0.1
    done
    echo "the demo server did not start; see $1" >&2
    return 1
}

/usr/bin/python3 tests/fixtures/pyftpd_server.py "$site" demo demo > "$demo/ftp.log" 2>&1 &
pids+=($!)
ftp_port=$(wait_for_port "$demo/ftp.log" '^READY ')

/usr/bin/python3 -u -m http.server --bind 127.0.0.1 --directory "$site" 0 > "$demo/http.log" 2>&1 &
pids+=($!)
http_port=$(wait_for_port "$demo/http.log" 'port [0-9]+')

# The password is stored plain here: Kestrane scrambles it the first time it reads the file.
cat > "$demo/home/Kestrane.ini" <<INI
[Profil standard]
Profil=Démo

[Démo]
Serveur=127.0.0.1
PortFTP=$ftp_port
Login="demo"
Password="demo"
Publique=http://localhost:$http_port
Description=Site de démonstration servi depuis cette machine
INI

echo "Site de démonstration : ftp://127.0.0.1:$ftp_port (demo/demo), http://localhost:$http_port"
KESTRANE_HOME="$demo/home" "$build/src/app/kestrane" "$@"
