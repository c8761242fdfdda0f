#!/usr/bin/env bash
# Checks that the C++ lines a change touches are formatted as the
# repository's .clang-format says (clang-format 14, Debian's), and prints the
# diff that would fix them. Lines the change did not touch are left alone.
#
#   scripts/check-format.sh [BASE]
#
# The change is everything from BASE to the working tree. BASE is, first
# found: the argument, $QUORVANE_FORMAT_BASE, the merge base with origin/main
# when that is not HEAD itself (a branch), else HEAD^1 (on main, the last
# commit, often a merge, is the change). To format in place:
#   git clang-format --binary clang-format-14 --extensions c,h,cc,cpp,cxx,hpp,hxx BASE
set -euo pipefail
cd "$(dirname "$0")/.."
# C++ only: git clang-format would also format JSON and other files.
extensions=c,h,cc,cpp,cxx,hpp,hxx

base="${1:-${QUORVANE_FORMAT_BASE:-}}"
if [ -z "$base" ]; then
    merge_base="$(git merge-base HEAD origin/main 2>/dev/null || true)"
    if [ -n "$merge_base" ] && [ "$merge_base" != "$(git rev-parse HEAD)" ]; then
        base="$merge_base"
    elif git rev-parse -q --verify HEAD^1 >/dev/null; then
        base=HEAD^1
    fi
fi

clang_format="$(command -v clang-format-14 || true)"
if [ -z "$clang_format" ]; then
    echo "check-format: clang-format-14 is missing (scripts/bootstrap.sh installs it)" >&2
    exit 1
fi

if [ -z "$base" ]; then
    # No parent to compare with (the first commit, or a shallow clone):
    # every file is the change.
    echo "check-format: HEAD has no parent here; checking every C++ file"
    IFS=, read -ra suffixes <<<"$extensions"
    git ls-files -z "${suffixes[@]/#/*.}" | xargs -0 "$clang_format" --dry-run -Werror
    echo "check-format: every C++ file is formatted"
    exit 0
fi

# git clang-format 14 exits 0 whether or not it found something to change, so its report is
# judged by its text.
report="$(git -c color.ui=never clang-format --binary "$clang_format" \
    --extensions "$extensions" --diff "$base")"
case "$report" in
"no modified files to format" | "clang-format did not modify any files")
    echo "check-format: the lines changed since $(git rev-parse --short "$base") are formatted"
    ;;
*)
    echo "$report"
    echo "check-format: the lines above, changed since $(git rev-parse --short "$base")," \
        "are not formatted; fix them with:" \
        "git clang-format --binary clang-format-14 --extensions $extensions $base" >&2
    exit 1
    ;;
esac
