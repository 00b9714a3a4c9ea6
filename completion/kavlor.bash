# bash completion for kavlor. kavlor takes each option's value in the same argument as its
# letter (-n5, -oFILE, -hTOPIC), so the values are completed so: -o completes file names
# after the letter, and -h the help topics of the kavlor.str in the working folder, the file
# kavlor reads. Installed as share/bash-completion/completions/kavlor.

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
