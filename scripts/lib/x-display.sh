# Sourced: starts Xvfb on a free display with the openbox window manager, where frames, focus
# and mouse clicks behave as on a desktop. Sets $display; the caller's $pids gets both servers,
# for the caller to stop.
start_x_display() {
    display=
    for n in $(seq 90 120); do
        if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then
            display=:$n
            break
        fi
    done
    [[ -n $display ]] || { echo "no free X display" >&2; return 1; }
    Xvfb "$display" -screen 0 "${XVFB_SCREEN:-1280x1024x24}" -nolisten tcp >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 1 600); do
        [[ -e /tmp/.X11-unix/X${display#:} ]] && break
        sleep 0.05
    done
    DISPLAY=$display openbox >/dev/null 2>&1 &
    pids+=($!)
    # The window manager is ready once it has claimed its selection; on a busy machine that
    # may take seconds. Without it, the window tests would fail for a reason of their own.
    for _ in $(seq 1 600); do
        DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' &&
            return 0
        sleep 0.05
    done
    echo "the window manager did not start on $display" >&2
    return 1
}
