# bash completion for kavlor-check: its options, the reference file of --reference=FILE (or
# --reference FILE) and the string file. String files are the *.str files and the folders
# on the way to them; where none begins so, any file. Installed as
# share/bash-completion/completions/kavlor-check.

# Adds to COMPREPLY the string files that begin with $2, each after $1, and a / after each
# folder, which then takes no space: the next Tab goes on into it.
_kavlor_check_string_files() {
    local before=$1 start=$2 name
    local IFS=$'\n'
    local names=($(compgen -f -X '!*.str' -- "$start"; compgen -d -- "$start"))
    if [[ ${#names[@]} -eq 0 ]]; then
        names=($(compgen -f -- "$start"))
    fi
    compopt -o filenames
    for name in $(printf '%s\n' "${names[@]}" | LC_ALL=C sort -u); do
        [[ -d $name ]] && name+=/
        COMPREPLY+=("$before$name")
    done
    [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == */ ]] && compopt -o nospace
    return 0
}

_kavlor_check() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD - 1]}
    local before='' word
    ((COMP_CWORD >= 2)) && before=${COMP_WORDS[COMP_CWORD - 2]}
    COMPREPLY=()
    # After --, every word is a file, even one that begins with a dash.
    for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
        if [[ $word == -- ]]; then
            _kavlor_check_string_files '' "$cur"
            return 0
        fi
    done
    # bash ends a word at an = (COMP_WORDBREAKS), so --reference=FILE reaches here as three
    # words, --reference, = and FILE, of which only FILE is replaced; right after the =, the
    # word is the = itself, and nothing of it is replaced.
    if [[ $prev == --reference ]]; then
        _kavlor_check_string_files '' "${cur#=}"
    elif [[ $prev == = && $before == --reference ]]; then
        _kavlor_check_string_files '' "$cur"
    elif [[ $cur == --reference=* ]]; then
        _kavlor_check_string_files --reference= "${cur#--reference=}"
    elif [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '-h --help --version --reference= --summary --' -- "$cur"))
        [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace
    else
        _kavlor_check_string_files '' "$cur"
    fi
    return 0
}
complete -F _kavlor_check kavlor-check
