# Sourced by the scripts: common paths and the embedded engine's lock folder.
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${TARVELA_BUILD_DIR:-$top/build}
build_type=${TARVELA_BUILD_TYPE:-RelWithDebInfo}

# The embedded Firebird engine keeps its lock files in /tmp/firebird; a user
# who is not root (and not in the group firebird) needs a lock folder of their own.
if [ "$(id -u)" -ne 0 ] && [ -z "${FIREBIRD_LOCK:-}" ]; then
    if ! id -nG | tr ' ' '\n' | grep -qx firebird; then
        export FIREBIRD_LOCK="${XDG_RUNTIME_DIR:-/tmp}/tarvela-firebird-$(id -u)"
        mkdir -p "$FIREBIRD_LOCK"
    fi
fi

configure_and_build() {
    cmake -S "$top" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" "$@" >/dev/null
    cmake --build "$build_dir" --parallel
}
