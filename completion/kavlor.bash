# bash completion for kavlor. kavlor takes each option's value in the same argument as its
# letter (-n5, -oFILE, -hTOPIC), so the values are completed so: -o completes file names
# after the letter, and -h the help topics of the kavlor.str in the working folder, the file
# kavlor reads. Installed as share/bash-completion/completions/kavlor.

# Adds to COMPREPLY each help topic that -h can show from ./kavlor.str whose start is $1, as
# a -hTOPIC word: the first two characters of every key (a key of one character is a topic
# of its own), since help matches no more of a key. Every CR and every LF ends a line there.
_kavlor_help_topics() {
    local start=$1 topic word
    # Only a regular file: reading a FIFO would hang the shell.
    [[ -f kavlor.str && -r kavlor.str ]] || return
    while IFS= read -r topic; do
        [[ $topic == "$start"* ]] || continue
        printf -v word '%q' "$topic"
        COMPREPLY+=("-h$word")
    done < <(LC_ALL=C tr '\r' '\n' <kavlor.str |
        LC_ALL=C sed -n 's/^:\([^:][^:]\{0,1\}\)[^:]*:.*/\1/p' | LC_ALL=C sort -u)
}

# Adds to COMPREPLY the file names that begin with $2, each after $1, and a / after each
# folder, which then takes no space: the next Tab goes on into it.
_kavlor_paths_after() {
    local option=$1 start=$2 name
    local IFS=$'\n'
    compopt -o filenames
    for name in $(compgen -f -- "$start"); do
        [[ -d $name ]] && name+=/
        COMPREPLY+=("$option$name")
    done
    [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == */ ]] && compopt -o nospace
    return 0
}

_kavlor() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    COMPREPLY=()
    case $cur in
        -o*) _kavlor_paths_after -o "${cur#-o}" ;;
        -h*) _kavlor_help_topics "${cur#-h}" ;;
        # Complete as they stand; -n and -u take a number and a code, which nothing completes.
        -s | -w) COMPREPLY=("$cur") ;;
        -?*) ;;
        *)
            COMPREPLY=($(compgen -W '-h -n -o -s -u -w' -- "$cur"))
            # The value follows the letter at once.
            [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == -[hnou] ]] && compopt -o nospace
            ;;
    esac
    return 0
}
complete -F _kavlor kavlor
