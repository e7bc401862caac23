# Shared by scripts/test and scripts/run (sourced, not run): installs the
# Debian packages the build needs when any is missing, and picks how many
# build jobs the machine's cores and memory allow.

VORNEL_PACKAGES=(cmake ninja-build g++ clang pkg-config qt6-base-dev libgl-dev portaudio19-dev
                 libgtest-dev libgmock-dev libbenchmark-dev fonts-liberation fonts-dejavu-core
                 cuetools shntool cdrdao)

# One `apt-get update` and one `apt-get install` of whatever is missing; nothing when all is there.
install_missing_packages() {
    local missing=() p
    for p in "${VORNEL_PACKAGES[@]}"; do
        dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing missing packages: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null; then
            echo "Not root and no sudo: install these packages first: ${missing[*]}" >&2
            return 1
        fi
        sudo=(sudo)
    fi
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update </dev/null &&
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}" </dev/null
}

# Every core, but no more jobs than 2 GiB of available memory each can feed.
build_jobs() {
    local cores mem_kib by_memory
    cores=$(nproc)
    mem_kib=$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo 2>/dev/null)
    by_memory=$(( ${mem_kib:-2097152} / 2097152 ))
    [ "$by_memory" -lt 1 ] && by_memory=1
    echo $(( cores < by_memory ? cores : by_memory ))
}
