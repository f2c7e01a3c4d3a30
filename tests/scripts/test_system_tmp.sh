#!/usr/bin/env bash
# The CI script's check of what a run leaves in the system's temporary folder.
#   test_system_tmp.sh SCRIPTS_DIR WORK_DIR   cases in made-up folders under WORK_DIR
#   test_system_tmp.sh SCRIPTS_DIR --fresh-machine
#     a real virtual X server on an empty /tmp of its own, as on a machine where none ran yet
#     (exits 77, skipped, where no private /tmp can be mounted)
set -u
scripts=$1
source "$scripts/system-tmp.sh"

# Makes each name under $system_tmp: a folder where it ends with "/", else a file.
make_entries() {
  local name
  for name in "$@"; do
    case $name in
    */) mkdir -p "$system_tmp/$name" ;;
    *) touch "$system_tmp/$name" ;;
    esac
  done
}

# The names left_in_system_tmp reports, on one line.
reported() { # before
  left_in_system_tmp "$1" | sed "s|^$system_tmp/||" | tr '\n' ' ' | sed 's/ $//'
}

if [ "${2:-}" = --fresh-machine ]; then
  if [ -z "${PRIVATE_TMP:-}" ]; then
    unshare --mount true 2>/dev/null || exit 77
    exec unshare --mount env PRIVATE_TMP=1 bash "$0" "$@"
  fi
  mount -t tmpfs tmpfs /tmp || exit 77
  # the test's own TMPDIR may lie under the /tmp now hidden, as in a clone made by mktemp -d
  export TMPDIR=/tmp
  system_tmp=/tmp
  [ -e /tmp/.X11-unix ] && { echo "the private /tmp is not empty"; exit 1; }
  before=$(list_system_tmp)
  xvfb-run -a true || { echo "xvfb-run failed"; exit 1; }
  [ -d /tmp/.X11-unix ] || { echo "the X server made no /tmp/.X11-unix: nothing was tried"; exit 1; }
  got=$(reported "$before")
  [ -z "$got" ] || { echo "taken for the run's litter after the X server ran: $got"; exit 1; }
  make_entries left-by-a-test.txt
  got=$(reported "$before")
  [ "$got" = left-by-a-test.txt ] || { echo "a file a test left: reported \"$got\""; exit 1; }
  echo "a fresh machine's X server socket folder passes, a file left fails"
  exit 0
fi

work=$2
cases=( # there before | made by the run | reported
  "|                      |"
  "|.X11-unix/            |"
  "|left.txt              |left.txt"
  "|left/                 |left"
  "|.X11-unix/ left.txt   |left.txt"
  "|.X99-lock             |.X99-lock"
  "|.X11-unix-old/        |.X11-unix-old"
  "old.txt .X11-unix/|new.txt |new.txt"
)
status=0
for i in "${!cases[@]}"; do
  IFS='|' read -r there made expected <<<"${cases[$i]}"
  system_tmp=$work/case$i
  rm -rf "$system_tmp" && mkdir -p "$system_tmp"
  # shellcheck disable=SC2086 # the lists split on blanks
  make_entries $there
  before=$(list_system_tmp)
  # shellcheck disable=SC2086
  make_entries $made
  got=$(reported "$before")
  expected=$(echo $expected)
  if [ "$got" != "$expected" ]; then
    echo "there before ($there), made ($(echo $made)): reported \"$got\", not \"$expected\""
    status=1
  fi
done
exit $status
