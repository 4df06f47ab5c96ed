# Sourced by the scripts: common paths and the embedded engine's lock folder.
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${TARVELA_BUILD_DIR:-$top/build}
build_type=${TARVELA_BUILD_TYPE:-RelWithDebInfo}
package_dir=${TARVELA_PACKAGE_BUILD_DIR:-$top/build-package}

# The embedded engine's lock folder, by the same rule as the installed launcher;
# where that rule leaves the engine's default (root, the group firebird), the
# checkout's own folder, so that no other process on the machine can hold up
# an attach of its scripts and tests with a lock of its own.
source "$top/packaging/layout.sh"
tarvela_lock_folder
if [ -z "${FIREBIRD_LOCK:-}" ]; then
    export FIREBIRD_LOCK=$top/.firebird-lock
    mkdir -p -m 700 "$FIREBIRD_LOCK"
fi

# Compiler warnings are errors in every build of the scripts when
# TARVELA_WERROR is ON (scripts/test sets it, so CI builds with it); unset,
# a build folder keeps what it was configured with.
werror_option=(${TARVELA_WERROR:+-DTARVELA_WERROR=$TARVELA_WERROR})

# Configures the build folder and builds the targets named (none: all of them),
# with TARVELA_JOBS compiler processes at once when it is set (the build tool's
# own number otherwise).
# Each step returns on failure itself: a caller may run this where errexit does
# not apply (a stage of scripts/test), and a failed configure must not build
# the old build files.
configure_and_build() {
    cmake -S "$top" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" "${werror_option[@]}" >/dev/null || return
    cmake --build "$build_dir" --parallel ${TARVELA_JOBS:-} ${1:+--target "$@"}
}

# What running the program from the source tree needs: the program and the
# database creator built, and the run folder $1 laid out as the installed
# launcher lays out the user's.
build_and_lay_out() {
    configure_and_build tarvela tarvela-createdb
    tarvela_lay_out "$1" "$top/assets" "$top/db" "$build_dir/src/data/tarvela-createdb"
}
