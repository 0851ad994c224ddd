# Shared by the packaging scripts (sourced).

die() {
    echo "package: $*" >&2
    exit 1
}

# require_writable_folder FOLDER WHAT: makes sure FOLDER exists and a file can be created in
# it, or stops with the reason ("cannot write to the WHAT FOLDER (Permission denied)").
require_writable_folder() {
    local folder=$1 what=$2 probe err
    err=$(mkdir -p -- "$folder" 2>&1) || die "cannot create the $what $folder (${err##*: })"
    probe="$folder/.okavel-write-test.$$"
    err=$( { : >"$probe"; } 2>&1) || die "cannot write to the $what $folder (${err##*: })"
    rm -f -- "$probe"
}

# The version the project is at: the VERSION file at the top of the source tree.
project_version() {
    tr -d '[:space:]' <"$(dirname "${BASH_SOURCE[0]}")/../../VERSION"
}
