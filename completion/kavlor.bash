# bash completion for kavlor. kavlor takes each option's value in the same argument as its
# letter (-n5, -oFILE, -hTOPIC), so the values are completed so: -o completes file names
# after the letter, and -h the help topics of the kavlor.str in the working folder, the file
# kavlor reads. Installed as share/bash-completion/completions/kavlor.
#
# Whatever a file name or a key holds is only ever data: every list is read into an array a
# name an element (mapfile), every expansion is quoted and every word offered is quoted
# here, so nothing is split, globbed or run.

# Prints the start of the key of every entry that kavlor loads from ./kavlor.str, one a line:
# its first five bytes at most, which hold its first two characters in any locale. Prints
# an empty line last where kavlor refuses the file for its line breaks.
_kavlor_key_starts() {
    # Only a regular file: reading a FIFO would hang the shell.
    [[ -f kavlor.str && -r kavlor.str ]] || return 0
    # Read as kavlor reads it: every CR and every LF ends a line, and the bytes after the
    # last line break make no line, so the echo ends them with a line break of its own and
    # the last line, those bytes or none, is never examined. Past 298 line breaks kavlor
    # refuses the file, so no more than 299 are read; the 300th line then marks it. A key
    # ends at its second colon, and kavlor looks for that colon no further than a NUL.
    { LC_ALL=C tr '\r' '\n' <kavlor.str | LC_ALL=C head -n 299; echo; } 2>/dev/null |
        LC_ALL=C sed -n '300{z;p;q};$d;s/\x00.*//;/^:[^:]*:/!d;s/^:\([^:]\{1,5\}\)/\1\n/;T;P'
}

# Adds to COMPREPLY, as a -hTOPIC word, each help topic of ./kavlor.str whose start is $1.
# kavlor's help compares the first two bytes of the topic with those of each key, and a key
# of one byte is a topic of its own. A topic is offered in whole characters of the locale,
# as a person reads and types it: the key's first character where that takes two bytes or
# more (é, 日), else its first two. Its bytes begin as the key's do, so the word shows that
# key's entries, and those of every key that begins with the same two bytes.
_kavlor_help_topics() {
    local start=$1 key first byte topic word
    local -a keys
    local -A offered=()
    mapfile -t keys < <(_kavlor_key_starts)
    [[ ${#keys[@]} -gt 0 && -z ${keys[-1]} ]] && return
    for key in "${keys[@]}"; do
        first=${key:0:1}
        # printf counts the precision in bytes: whether the first character is one byte.
        printf -v byte '%.1s' "$first"
        if [[ $byte == "$first" ]]; then
            topic=${key:0:2}
        else
            topic=$first
        fi
        [[ -z ${offered[$topic]-} ]] || continue
        printf -v word '%q' "$topic"
        # What is typed begins the topic; or where it holds a quote, as a Tab before put
        # the start of a word on the line, the word.
        if [[ $topic != "$start"* ]]; then
            [[ $start == *[\\\'\"]* && $word == "$start"* ]] || continue
        fi
        offered[$topic]=1
        COMPREPLY+=("-h$word")
    done
}

# Prints, each ended by a NUL, the paths that begin with $1 and hold a line feed, which
# compgen cannot list, as it prints a name a line. They are found by a glob, in a subshell
# that keeps its options to itself, and so only where $1 is typed plainly: where it holds
# nothing that the shell would unquote or expand, it is their start as it stands.
_kavlor_line_feed_names() (
    [[ $1 != \~* && $1 != *[\\\'\"\$\`]* ]] || exit 0
    unset GLOBIGNORE
    shopt -s nullglob dotglob
    shopt -u failglob nocaseglob
    set +f
    names=("$1"*$'\n'*)
    ((${#names[@]} == 0)) || printf '%s\0' "${names[@]}"
)

# Adds to COMPREPLY the paths that begin with $2, each after $1, and a / after each folder,
# which then takes no space: the next Tab goes on into it. The string file itself is left
# out, whatever names it, as kavlor refuses to write over it. Each word keeps the folders
# as they were typed, the user's own text, and quotes the name after them: bash quotes
# fully only a word that names a file, and -oNAME names none, so it would leave a $ or a `
# of a name to run.
_kavlor_paths_after() {
    local option=$1 start=$2 typed=$2 home='' folders_typed='' name word folder=''
    local -a names
    local -A folders=()
    # The shell expands a leading ~ only at the start of a word, never after -o: the home
    # folder is written out in what is inserted. The home of ~user only the shell's own
    # expansion finds, so nothing is offered for it.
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
    mapfile -t -d '' -O "${#names[@]}" names < <(_kavlor_line_feed_names "$start")
    for name in "${names[@]}"; do
        [[ -e kavlor.str && $name -ef kavlor.str ]] && continue
        folder=${folders[$name]-}
        [[ -z $folder && $name == *$'\n'* && -d $name ]] && folder=1
        printf -v word '%q' "${name##*/}${folder:+/}"
        COMPREPLY+=("$option$folders_typed$word")
    done
    [[ ${#COMPREPLY[@]} -eq 1 && -n $folder ]] && compopt -o nospace
    return 0
}

_kavlor() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    COMPREPLY=()
    # Where the word holds a quote that it does not close, bash completes only what follows
    # the quote ($2), inside it: nothing is offered for such a word.
    [[ ${cur%"$2"} == *[\'\"] ]] && return 0
    case $cur in
        -o*) _kavlor_paths_after -o "${cur#-o}" ;;
        -h*) _kavlor_help_topics "${cur#-h}" ;;
        # Complete as they stand; -n and -u take a number and a code, which nothing completes.
        -s | -w) COMPREPLY=("$cur") ;;
        -?*) ;;
        *)
            mapfile -t COMPREPLY < <(compgen -W '-h -n -o -s -u -w' -- "$cur")
            # The value follows the letter at once.
            [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == -[hnou] ]] && compopt -o nospace
            ;;
    esac
    return 0
}
complete -F _kavlor kavlor
