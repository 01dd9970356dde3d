#!/usr/bin/env bash
# Installs, as root on Debian 12, every package needed to build, run and test Kestrane.
set -euo pipefail

packages=(
    build-essential cmake ninja-build clang-format
    # the fuzz targets: clang with libFuzzer and the sanitizers' runtime
    clang libclang-rt-14-dev
    qt6-base-dev qt6-qpa-plugins qt6-translations-l10n fonts-dejavu-core
    libcurl4-openssl-dev libssl-dev
    # passwords in the desktop's keyring; the keyring tests run GNOME's in a D-Bus session of
    # their own
    qtkeychain-qt6-dev gnome-keyring dbus-daemon libsecret-tools
    tzdata
    # test FTP servers and the tools the benchmarks compare against
    vsftpd python3-pyftpdlib lftp curl
    # the installed files and the package checked as desktops read them
    desktop-file-utils appstream dpkg-dev
    # SFTP: OpenSSH's sshd for the tests, ssh-keygen for their keys
    openssh-server openssh-client
    # a real X server and a window manager for the window tests
    xvfb openbox x11-utils
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done

if ((${#missing[@]} > 0)); then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
