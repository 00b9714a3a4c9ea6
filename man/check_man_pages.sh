#!/usr/bin/env bash
# Render each man page given as an argument and fail on any warning.
#
#   man/check_man_pages.sh man/kavlor.1 man/kavlor-check.1 man/kavlor.str.5
#
# For each page it runs
#   groff -man -ww -z PAGE                   (every groff warning on)
#   groff -man -ww -z -Tutf8 -rLL=80n PAGE   (the terminal layout, 80 columns)
#   MANWIDTH=80 man --warnings -l PAGE       (only when man is installed)
# A page fails when any of these exits nonzero or writes anything to
# standard error, when its .TH line gives another section than its file
# name ends in, or when it names a kavlor page, as in .BR kavlor.str (5),
# that is not beside it; the messages are printed. Exit status: 0 when every
# page passes, 1 when any fails, 2 for a usage error or when groff is missing.

set -u

if [ "$#" -eq 0 ]; then
    echo "usage: $0 PAGE..." >&2
    exit 2
fi

if ! command -v groff >/dev/null 2>&1; then
    echo "$0: groff not found (install groff-base)" >&2
    exit 2
fi

have_man=0
if command -v man >/dev/null 2>&1; then
    have_man=1
fi

errors=$(mktemp) || exit 2
trap 'rm -f "$errors"' EXIT

failed=0

# run_check PAGE DESCRIPTION COMMAND...: run COMMAND with its standard output
# discarded; report and count a failure on a nonzero status or any stderr.
run_check() {
    local page=$1 what=$2
    shift 2
    local status=0
    "$@" >/dev/null 2>"$errors" || status=$?
    if [ "$status" -ne 0 ] || [ -s "$errors" ]; then
        echo "FAIL: $page: $what (exit status $status)" >&2
        cat "$errors" >&2
        return 1
    fi
    return 0
}

for page in "$@"; do
    if [ ! -f "$page" ] || [ ! -r "$page" ]; then
        echo "FAIL: $page: not a readable file" >&2
        failed=1
        continue
    fi
    ok=1
    run_check "$page" "groff -man -ww -z" \
        groff -man -ww -z "$page" || ok=0
    run_check "$page" "groff -man -ww -z -Tutf8 -rLL=80n" \
        groff -man -ww -z -Tutf8 -rLL=80n "$page" || ok=0
    if [ "$have_man" -eq 1 ]; then
        # A fixed locale keeps man quiet about an unset or unknown one.
        run_check "$page" "MANWIDTH=80 man --warnings -l" \
            env MANWIDTH=80 LC_ALL=C.UTF-8 MANPAGER=cat PAGER=cat \
            man --warnings -l "$page" || ok=0
    fi
    # The section man files the page under is the one of its name.
    section=$(sed -n 's/^\.TH [^ ]* \([^ ]*\).*/\1/p' "$page" | head -n 1)
    if [ "$section" != "${page##*.}" ]; then
        echo "FAIL: $page: .TH gives section '$section', the file name ${page##*.}" >&2
        ok=0
    fi
    # Every kavlor page it refers to is one a reader can open.
    while read -r name number; do
        if [ ! -f "$(dirname "$page")/$name.$number" ]; then
            echo "FAIL: $page: refers to $name($number), which is not beside it" >&2
            ok=0
        fi
    done < <(sed -n 's/^\.BR \(kavlor[^ ]*\) (\([1-9]\)).*/\1 \2/p' "$page" |
        sed 's/\\-/-/g' | sort -u)
    if [ "$ok" -eq 1 ]; then
        echo "ok: $page"
    else
        failed=1
    fi
done

exit "$failed"
