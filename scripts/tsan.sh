#!/usr/bin/env bash
# Builds the network tests with ThreadSanitizer and runs them: the jobs, the engine's cancel
# from other threads and the upload run's reports must show no data race.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/tsan
tests=(tst_ftpsession tst_ftpfacades tst_datasafety tst_uploadrun tst_siteread tst_sitebrowser
       tst_fileops tst_browserfiles tst_updatecheck tst_update tst_secureftp tst_sftp tst_testconnect
       tst_passwords)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRANE_TSAN=ON >/dev/null
cmake --build "$build" --target "${tests[@]}"
# The tests start their servers with fork(): allowed here, the children only exec.
export TSAN_OPTIONS="halt_on_error=1 die_after_fork=0 exitcode=66"
export QT_QPA_PLATFORM=offscreen
status=0
for test in "${tests[@]}"; do
    binary=$(find "$build/tests" -type f -name "$test" | head -n1)
    if "$binary" >"$build/$test.log" 2>&1; then
        echo "$test: no data race"
    else
        echo "$test failed under ThreadSanitizer:" >&2
        tail -n 80 "$build/$test.log" >&2
        status=1
    fi
done
exit $status
