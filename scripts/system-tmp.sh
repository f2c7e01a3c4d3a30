# Sourced by the CI script (and its test): what a run leaves at the top of the system's temporary
# folder, $system_tmp.

# The entries there owned by this user, one a line, sorted. The X server's socket folder is the
# system's, not the run's: the 3D view's virtual X server makes it where no X server ran before.
# PARDEL_TMP_IGNORE, a regular expression, leaves out the paths it matches (another program of
# the same user writing there meanwhile).
list_system_tmp() {
  find "$system_tmp" -mindepth 1 -maxdepth 1 -user "$(id -u)" 2>/dev/null |
    grep -vxF "$system_tmp/.X11-unix" | grep -Ev "${PARDEL_TMP_IGNORE:-^$}" | sort || true
}

# The entries there now that were not in BEFORE, an earlier list_system_tmp.
left_in_system_tmp() { # before
  comm -13 <(echo "$1") <(list_system_tmp)
}
