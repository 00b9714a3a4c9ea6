# bash completion for kavlor-check: its options, the reference file of --reference=FILE (or
# --reference FILE) and the string file. String files are the *.str files and the folders
# on the way to them; where none begins so, any file. Installed as
# share/bash-completion/completions/kavlor-check.
#
# Whatever a file name holds is only ever data: every list is read into an array a name an
# element (mapfile), every expansion is quoted and every word offered is quoted here, so
# nothing is split, globbed or run.

# Prints, each ended by a NUL, the paths that begin with $1 and hold a line feed, which
# compgen cannot list, as it prints a name a line. They are found by a glob, in a subshell
# that keeps its options to itself, and so only where $1 is typed plainly: where it holds
# nothing that the shell would unquote or expand, it is their start as it stands.
_kavlor_check_line_feed_names() (
    [[ $1 != \~* && $1 != *[\\\'\"\$\`]* ]] || exit 0
    unset GLOBIGNORE
    shopt -s nullglob dotglob
    shopt -u failglob nocaseglob
    set +f
    names=("$1"*$'\n'*)
    ((${#names[@]} == 0)) || printf '%s\0' "${names[@]}"
)

# Adds to COMPREPLY the string files that begin with $2, each after $1, and a / after each
# folder, which then takes no space: the next Tab goes on into it. Where $3 is "file", the
# word is the file argument, which a leading - would make an option: ./ goes before such a
# name. Each word keeps the folders as they were typed, the user's own text, and quotes the
# name after them: bash quotes fully only a word that names a file as it stands, which
# --reference=NAME does not, so it would leave a $ or a ` of a name to run.
_kavlor_check_string_files() {
    local before=$1 start=$2 typed=$2 stands=$3 home='' folders_typed='' name word folder=''
    local -a names kept=()
    local -A folders=()
    # A leading ~ is written out as the home folder, as the shell would expand it only at
    # the start of a word, and not after --reference=. The home of ~user only the shell's
    # own expansion finds, so nothing is offered for it.
    if [[ $start == \~* ]]; then
        [[ $start == \~ || $start == \~/* ]] && [[ -n ${HOME-} ]] || return 0
        [[ $start == \~ ]] && start=\~/ typed=\~/
        printf -v home '%q' "${HOME%/}"
        start=${HOME%/}${start#\~}
    fi
    [[ $typed == */* ]] && folders_typed=${typed%/*}/
    [[ -n $home ]] && folders_typed=$home${folders_typed#\~}
    # compgen finds every name but those that hold a line feed, which it would print in
    # pieces; the glob finds those.
    mapfile -t names < <(compgen -d -X $'*\n*' -- "$start")
    for name in "${names[@]}"; do
        folders[$name]=1
    done
    mapfile -t names < <(compgen -f -X $'*\n*' -- "$start")
    mapfile -t -d '' -O "${#names[@]}" names < <(_kavlor_check_line_feed_names "$start")
    for name in "${names[@]}"; do
        [[ $name == *$'\n'* && -d $name ]] && folders[$name]=1
        [[ $name == *.str || -n ${folders[$name]-} ]] && kept+=("$name")
    done
    ((${#kept[@]})) || kept=("${names[@]}")
    for name in "${kept[@]}"; do
        folder=${folders[$name]-}
        printf -v word '%q' "${name##*/}${folder:+/}"
        [[ $stands == file && -z $folders_typed && $name == -* ]] && word=./$word
        COMPREPLY+=("$before$folders_typed$word")
    done
    [[ ${#COMPREPLY[@]} -eq 1 && -n $folder ]] && compopt -o nospace
    return 0
}

_kavlor_check() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD - 1]}
    local before='' word
    ((COMP_CWORD >= 2)) && before=${COMP_WORDS[COMP_CWORD - 2]}
    COMPREPLY=()
    # Where the word holds a quote that it does not close, bash completes only what follows
    # the quote ($2), inside it: nothing is offered for such a word.
    [[ ${cur%"$2"} == *[\'\"] ]] && return 0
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
        mapfile -t COMPREPLY < <(compgen -W '-h --help --version --reference= --summary --' \
            -- "$cur")
        [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace
    else
        _kavlor_check_string_files '' "$cur" file
    fi
    return 0
}
complete -F _kavlor_check kavlor-check
