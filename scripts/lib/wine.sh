# shellcheck shell=bash
# Wine for one architecture: its loader, its prefix, and the virtual display that programs share.
#
# The display is 1920x1080. A run that needs another size sets KORVEL_DISPLAY_SIZE, such as 3840x2160, and gets a
# display of that size with a prefix of its own: the programs of one prefix share a Wine server and its desktop.

QEMU_TREE=$KORVEL_CACHE/qemu
WINESERVER_BINARY=/usr/lib/wine/wineserver64
IDLE_SECONDS=5

# Wine starts each process through the wine-preloader beside its loader and finds its files relative to the loader.
# A private tree whose "preloader" is QEMU therefore emulates every 32-bit process, with no change to the system.
# Debian 12's own QEMU takes most of a minute to start one; the backported one takes under a second.
make_qemu_tree() {
    update_private_lists
    rm -rf "$QEMU_TREE"
    mkdir -p "$QEMU_TREE"/{lib/wine,share,package}
    cd "$QEMU_TREE" || return
    (cd package && private_apt download qemu-user/bookworm-backports && dpkg-deb -x qemu-user_*.deb .)
    mv package/usr/bin/qemu-i386 .
    rm -rf package
    cp /usr/lib/wine/wine lib/wine/wine
    # shellcheck disable=SC2016
    printf '#!/bin/sh\nexec "${0%%/*}/../../qemu-i386" "$@"\n' >lib/wine/wine-preloader
    chmod +x lib/wine/wine-preloader
    ln -s /usr/lib/wine/wineserver lib/wine/wineserver
    ln -s /usr/lib/i386-linux-gnu lib/i386-linux-gnu
    ln -s /usr/share/wine share/wine
    touch .done
}

# select_wine win32|win64: sets Wine's environment, the command WINE, and STATE, which holds the prefix and its locks.
select_wine() {
    STATE=$KORVEL_WINE_DIR/$1
    if [ -n "${KORVEL_DISPLAY_SIZE:-}" ]; then
        [[ $KORVEL_DISPLAY_SIZE =~ ^[1-9][0-9]*x[1-9][0-9]*$ ]] ||
            die "KORVEL_DISPLAY_SIZE is not of the form 3840x2160: $KORVEL_DISPLAY_SIZE"
        STATE=$STATE-$KORVEL_DISPLAY_SIZE
    fi
    mkdir -p "$STATE"
    export WINEARCH=$1 WINEPREFIX=$STATE/prefix WINEDEBUG=${WINEDEBUG:--all} LC_ALL=C.UTF-8
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=;winedbg.exe="
    if [ "$1" = win64 ]; then
        WINE=(/usr/lib/wine/wine64)
    elif kernel_runs_32_bit_code; then
        WINE=(/usr/lib/wine/wine)
    else
        WINE=("$QEMU_TREE/qemu-i386" "$QEMU_TREE/lib/wine/wine")
    fi
}

make_prefix() {
    rm -rf "$WINEPREFIX"
    env -u DISPLAY "${WINE[@]}" wineboot --init
    "$WINESERVER_BINARY" --wait
    # The panel reads this Windows font file, which Wine does not have. Any font with the glyphs will do.
    cp /usr/share/fonts/truetype/wqy/wqy-microhei.ttc "$WINEPREFIX/drive_c/windows/Fonts/simhei.ttf"
    touch "$STATE/prefix.done"
}

ensure_prefix() {
    [ ! -e "$STATE/prefix.done" ] || return 0
    (
        flock 7
        [ -e "$STATE/prefix.done" ] ||
            step "${STATE##*/}-prefix" "making the Wine prefix for ${STATE##*/}" \
                "Check that Wine starts on this machine: ${WINE[*]} --version" make_prefix 7>&-
    ) 7>"$STATE/prefix.lock"
}

# Keeps a virtual display and a booted Wine server until no program has used them for a few seconds. It holds
# keeper.lock all its life; each program holds users.lock shared, so nobody joins a display that is going down.
keep_display() {
    local xvfb
    Xvfb -screen 0 "${KORVEL_DISPLAY_SIZE:-1920x1080}x24" -nolisten tcp -noreset -displayfd 3 \
        3>"$STATE/display.new" 6>&- &
    xvfb=$!
    until [ -s "$STATE/display.new" ]; do
        kill -0 $xvfb || return
        sleep 0.05
    done
    export DISPLAY
    DISPLAY=:$(<"$STATE/display.new")
    "$WINESERVER_BINARY" --persistent 6>&- || true
    "${WINE[@]}" cmd /c exit 6>&- || true
    mv "$STATE/display.new" "$STATE/display"

    exec 9>>"$STATE/users.lock"
    local idle=0
    while [ $idle -lt $IDLE_SECONDS ] || ! flock --nonblock 9; do
        sleep 1
        if [ ! -e "$STATE/used" ] && flock --nonblock 9; then
            flock --unlock 9
            idle=$((idle + 1))
        else
            rm -f "$STATE/used"
            idle=0
        fi
    done
    rm -f "$STATE/display"
    "$WINESERVER_BINARY" --kill 6>&- 9>&- || true
    "$WINESERVER_BINARY" --wait 6>&- 9>&- || true
    kill $xvfb
    exec 6>&-
}

# Sets DISPLAY to the virtual display, which stays up for as long as this shell keeps descriptor 9.
join_virtual_display() {
    exec 9>>"$STATE/users.lock" 8>>"$STATE/join.lock" 6>>"$STATE/keeper.lock"
    flock --shared 9
    flock 8
    touch "$STATE/used"
    if flock --nonblock 6; then
        rm -f "$STATE/display" "$STATE/display.new"
        # shellcheck disable=SC2016
        setsid --fork bash -c 'cd / && . "$1/common.sh" && . "$1/wine.sh" && select_wine "$2" && keep_display' \
            keep-display "$(dirname "${BASH_SOURCE[0]}")" "$WINEARCH" </dev/null >"$STATE/keeper.log" 2>&1 8>&- 9>&-
    fi
    exec 6>&-
    until [ -s "$STATE/display" ]; do
        ! flock --nonblock "$STATE/keeper.lock" true ||
            die "the virtual display did not start" "See $STATE/keeper.log."
        sleep 0.05
    done
    export DISPLAY
    DISPLAY=:$(<"$STATE/display")
    exec 8>&-
}
