# Sourced: the demo site served from 127.0.0.1 (FTP with pyftpdlib, and HTTP so that the copied
# addresses open), and a data folder whose ready profile "Démo" points at it. The caller's $pids
# gets the servers, for the caller to stop.

# begin_demo NAME: a fresh folder in $demo; it and the servers in $pids go when the script ends.
begin_demo() {
    demo=$(mktemp -d "/tmp/kestrane-$1-XXXXXX")
    pids=()
    trap 'for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; rm -rf "$demo"' EXIT
}

# Waits for a line matching $2 in file $1 and prints its last number.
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

# start_demo_servers DEMO_DIR [pyftpd_server.py options...]: the site in DEMO_DIR/site, the
# program's data folder in DEMO_DIR/home.
start_demo_servers() {
    local demo=$1
    shift
    local site="$demo/site"
    mkdir -p "$site/images" "$site/css" "$site/blog" "$demo/home"
    cat > "$site/index.html" <<'HTML'
<!DOCTYPE html>
<html lang="fr"><head><meta charset="utf-8"><title>Site de démonstration</title>
<link rel="stylesheet" href="css/style.css"></head>
<body><h1>Site de démonstration</h1><p>Les fichiers envoyés avec Kestrane arrivent ici.</p></body></html>
HTML
    echo 'body { font-family: sans-serif; margin: 2em; }' > "$site/css/style.css"
    printf 'Bienvenue sur le site de démonstration.\n' > "$site/lisez-moi.txt"
    printf '<h1>Premier billet</h1>\n' > "$site/blog/premier-billet.html"

    /usr/bin/python3 tests/fixtures/pyftpd_server.py "$site" demo demo "$@" > "$demo/ftp.log" 2>&1 &
    pids+=($!)
    ftp_port=$(wait_for_port "$demo/ftp.log" '^READY ')

    /usr/bin/python3 -u -m http.server --bind 127.0.0.1 --directory "$site" 0 \
        > "$demo/http.log" 2>&1 &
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
}
