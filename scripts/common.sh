# Shared by the quick-start scripts: package installation and the build.
set -euo pipefail

KIV_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
KIV_JOBS="${KIV_JOBS:-$(nproc 2>/dev/null || echo 2)}"

# Everything the build and the tests need, from Debian's archive.
KIV_PACKAGES=(
    g++ cmake make pkg-config clang-format clang-tidy
    juce-modules-source
    libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
    libfreetype-dev libfontconfig1-dev libasound2-dev libcurl4-openssl-dev
    libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    lv2-dev sordi
    fonts-dejavu-core
    fonts-dejavu-extra
)

kiv_as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        echo "Installing packages needs root or sudo: $*" >&2
        return 1
    fi
}

# Installs only what is missing, so a second run costs nothing.
kiv_install_packages() {
    local missing=()
    local pkg
    for pkg in "${KIV_PACKAGES[@]}" "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    if [ "${#missing[@]}" -eq 0 ]; then
        return 0
    fi
    echo "Installing Debian packages: ${missing[*]}"
    kiv_as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    kiv_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# kiv_configure <build dir> [cmake args...]
kiv_configure() {
    local dir="$1"
    shift
    cmake -S "$KIV_ROOT" -B "$dir" "$@"
}

kiv_build() {
    local dir="$1"
    shift
    cmake --build "$dir" -j "$KIV_JOBS" "$@"
}
