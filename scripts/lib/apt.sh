# shellcheck shell=bash
# Debian packages: those that are installed, and those that are only fetched into the cache.

# A package of another architecture is named with it, as in wine32:i386.
missing_packages() {
    local installed package
    installed=$(dpkg-query -W -f='${db:Status-Status} ${Package}:${Architecture}\n' | sed -E 's/:(amd64|all)$//')
    for package; do
        grep -qxF "installed $package" <<<"$installed" || echo "$package"
    done
}

as_root() {
    if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

apt_install() {
    as_root dpkg --add-architecture i386
    as_root apt-get update
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$@"
}

install_packages() {
    local missing
    mapfile -t missing < <(missing_packages "$@")
    [ ${#missing[@]} -gt 0 ] || return 0
    if [ "$(id -u)" != 0 ]; then
        sudo true || die "installing packages needs sudo" "Have these installed, then run again: ${missing[*]}"
    fi
    step packages "installing ${missing[*]}" "This needs Debian 12 on amd64 and a reachable package mirror." \
        apt_install "${missing[@]}"
}

# apt-get over a list and state directory of our own, so that the system's apt set-up stays as it is.
private_apt() {
    local dir=$KORVEL_CACHE/apt
    apt-get -o Dir::Etc::SourceParts="$dir/sources" -o Dir::Etc::SourceList=/dev/null \
        -o Dir::State::Lists="$dir/lists" -o Dir::Cache="$dir/cache" -o APT::Architectures=amd64 \
        -o APT::Sandbox::User="$(id -un)" "$@"
}

# The mirror of the system's own Debian entry.
debian_mirror() {
    # shellcheck disable=SC2016
    apt-get indextargets --no-release-info --format '$(REPO_URI) $(RELEASE)' |
        awk '($2 == "bookworm" || $2 == "oldstable") && $1 ~ /debian\/?$|^mirror/ && !found++ { print $1 }'
}

update_private_lists() {
    local dir=$KORVEL_CACHE/apt mirror key=/usr/share/keyrings/debian-archive-keyring.gpg
    mirror=$(debian_mirror)
    [ -n "$mirror" ] || die "apt has no entry for Debian 12 (bookworm)"
    mkdir -p "$dir/sources" "$dir/lists/partial" "$dir/cache"
    printf '%s\n' "deb-src [signed-by=$key] $mirror bookworm main" \
        "deb [signed-by=$key] $mirror bookworm-backports main" >"$dir/sources/korvel.list"
    private_apt update
}
