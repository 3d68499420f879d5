# Shared settings of the build scripts (sourced).
TW_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# ccache hits across checkouts in other folders: paths relative to the source root, and the
# working folder left out of the hash. The cache stays in the default per-user folder.
export CCACHE_BASEDIR="$TW_ROOT"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"
# The program's precompiled Qt headers are cached too.
export CCACHE_SLOPPINESS="pch_defines,time_macros"
JOBS="${TW_JOBS:-$(nproc 2>/dev/null || echo 2)}"

# tw_configure <build-dir> <cmake args...>: configures once, and again only when the arguments
# change; later runs only rebuild.
tw_configure() {
  local dir="$1"; shift
  local args="$*"
  if [ ! -f "$dir/build.ninja" ] || [ "$(cat "$dir/.tw-configure-args" 2>/dev/null)" != "$args" ]; then
    cmake -S "$TW_ROOT" -B "$dir" -G Ninja "$@"
    printf '%s' "$args" > "$dir/.tw-configure-args"
  fi
}
